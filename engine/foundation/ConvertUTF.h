#pragma once

namespace engine {

// Outcome of a UTF conversion step; the cursors stop on the sequence that caused it.
enum ConversionResult {
    conversionOK = 0,     // every input unit converted
    sourceExhausted = 1,  // a sequence runs past the end of the input
    targetExhausted = 2,  // no room for the next code point
    sourceIllegal = 3,    // a sequence that is not well-formed UTF-8
};

// Only the strict form is offered: ill-formed input is an error, never replaced.
enum ConversionFlags {
    strictConversion = 0,
};

// The reference strict UTF-8 decoder. Converts [*sourceStart, sourceEnd) into
// [*targetStart, targetEnd) and advances both cursors past what was converted.
ConversionResult ConvertUTF8toUTF32(const char** sourceStart, const char* sourceEnd,
                                    char32_t** targetStart, char32_t* targetEnd,
                                    ConversionFlags flags);

// True exactly for the well-formed sequences of the Unicode standard; length is 1 to 4.
bool isLegalUTF8(const char* bytes, int length);

}  // namespace engine

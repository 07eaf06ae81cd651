#include "engine/foundation/ConvertUTF.h"

#include <cstdint>

namespace engine {

namespace {

// Trailing bytes that follow each lead byte. The five- and six-byte forms are listed so their
// lead bytes are measured; isLegalUTF8 then refuses them.
int trailingBytesFor(unsigned char lead)
{
    if (lead < 0xC0) {
        return 0;
    }
    if (lead < 0xE0) {
        return 1;
    }
    if (lead < 0xF0) {
        return 2;
    }
    if (lead < 0xF8) {
        return 3;
    }
    if (lead < 0xFC) {
        return 4;
    }
    return 5;
}

// Sum of the length-marker bits that accumulating a sequence of n + 1 bytes leaves behind.
constexpr uint32_t kOffsetsFromUTF8[6] = {0x00000000u, 0x00003080u, 0x000E2080u,
                                          0x03C82080u, 0xFA082080u, 0x82082080u};

}  // namespace

bool isLegalUTF8(const char* bytes, int length)
{
    if (length < 1 || length > 4) {
        return false;
    }
    const auto* source = reinterpret_cast<const unsigned char*>(bytes);
    // Every trailing byte is 10xxxxxx.
    for (int i = length - 1; i >= 1; --i) {
        if (source[i] < 0x80 || source[i] > 0xBF) {
            return false;
        }
    }
    const unsigned char lead = source[0];
    if (length > 1) {
        const unsigned char second = source[1];
        switch (lead) {
            case 0xE0:  // overlong three-byte form
                if (second < 0xA0) {
                    return false;
                }
                break;
            case 0xED:  // would encode a surrogate
                if (second >= 0xA0) {
                    return false;
                }
                break;
            case 0xF0:  // overlong four-byte form
                if (second < 0x90) {
                    return false;
                }
                break;
            case 0xF4:  // above U+10FFFF
                if (second >= 0x90) {
                    return false;
                }
                break;
            default:
                break;
        }
    }
    // 0x80..0xC1 are trailing bytes or overlong two-byte leads; 0xF5 and up lead past U+10FFFF.
    if (lead >= 0x80 && lead < 0xC2) {
        return false;
    }
    if (lead > 0xF4) {
        return false;
    }
    // A lead byte must announce exactly the length it was given.
    return trailingBytesFor(lead) + 1 == length;
}

ConversionResult ConvertUTF8toUTF32(const char** sourceStart, const char* sourceEnd,
                                    char32_t** targetStart, char32_t* targetEnd,
                                    ConversionFlags /*flags: strict is the only form*/)
{
    ConversionResult result = conversionOK;
    const char* source = *sourceStart;
    char32_t* target = *targetStart;
    while (source < sourceEnd) {
        const int extra = trailingBytesFor(static_cast<unsigned char>(*source));
        if (extra >= sourceEnd - source) {
            result = sourceExhausted;
            break;
        }
        if (!isLegalUTF8(source, extra + 1)) {
            result = sourceIllegal;
            break;
        }
        uint32_t ch = 0;
        for (int i = 0; i <= extra; ++i) {
            ch = (ch << 6) + static_cast<unsigned char>(source[i]);
        }
        ch -= kOffsetsFromUTF8[extra];
        if (target >= targetEnd) {
            result = targetExhausted;
            break;
        }
        *target++ = static_cast<char32_t>(ch);
        source += extra + 1;
    }
    *sourceStart = source;
    *targetStart = target;
    return result;
}

}  // namespace engine

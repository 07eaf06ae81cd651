#pragma once

#include <cstddef>
#include <string>

namespace engine {

// Standard base64 with "=" padding and no line breaks.
std::string base64Encode(const unsigned char* in, size_t length);

// Decodes standard base64 into out, which holds at least length / 4 * 3 + 1 bytes. Characters
// outside the alphabet (line breaks, spaces) are skipped; an unfinished last group without
// "=" is dropped. Returns 0 on success, 1 when a "=" follows a lone character.
int base64Decode(const unsigned char* in, unsigned int length, unsigned char* out,
                 unsigned int* outLength);

// Decodes into a buffer from malloc that the caller frees; returns its length, or 0 with
// *out null on a decoding error or when no memory can be had.
int base64DecodeAlloc(const unsigned char* in, unsigned int length, unsigned char** out);

}  // namespace engine

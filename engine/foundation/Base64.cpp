/*
 * Converts bytes to base64 text and back. Encoding packs each three input bytes into a 24-bit
 * group and emits four 6-bit indexes into kAlphabet, padding a short last group with "=". Decoding
 * builds a reverse table, gathers 6 bits per alphabet character until four are pending, and at the
 * first "=" flushes the bytes the pending characters complete. base64DecodeAlloc sizes a malloc
 * buffer for this and frees it when decoding fails.
 */
#include "engine/foundation/Base64.h"

#include <cstdio>
#include <cstdlib>

namespace engine {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// Marks a byte that is not part of the alphabet.
constexpr unsigned char kNotInAlphabet = 0xFF;
constexpr int kCharsPerGroup = 4;

}  // namespace

std::string base64Encode(const unsigned char* in, size_t length)
{
    std::string out;
    // Each started group of three bytes yields four characters: 4 bytes give (4 + 2) / 3 * 4 = 8.
    out.reserve((length + 2) / 3 * kCharsPerGroup);
    for (size_t i = 0; i < length; i += 3) {
        const size_t left = length - i;
        // A missing second or third byte counts as zero: with one byte 0x4D left, group is
        // 0x4D0000, and the last two characters become "=".
        const unsigned group =
            (in[i] << 16) | (left > 1 ? in[i + 1] << 8 : 0) | (left > 2 ? in[i + 2] : 0);
        out += kAlphabet[(group >> 18) & 0x3F];
        out += kAlphabet[(group >> 12) & 0x3F];
        out += left > 1 ? kAlphabet[(group >> 6) & 0x3F] : '=';
        out += left > 2 ? kAlphabet[group & 0x3F] : '=';
    }
    return out;
}

int base64Decode(const unsigned char* in, unsigned int length, unsigned char* out,
                 unsigned int* outLength)
{
    unsigned char table[256];
    for (unsigned char& entry : table) {
        entry = kNotInAlphabet;
    }
    // Each alphabet character maps back to its index; every other byte keeps kNotInAlphabet.
    for (unsigned char i = 0; kAlphabet[i] != '\0'; ++i) {
        table[static_cast<unsigned char>(kAlphabet[i])] = i;
    }

    unsigned int written = 0;
    unsigned int group = 0;  // the pending characters' bits, most significant first
    int pending = 0;
    unsigned int i = 0;
    // Stopping at the first "=" leaves i below length, which is how padding is told apart from
    // input that simply ran out.
    for (; i < length && in[i] != '='; ++i) {
        const unsigned char bits = table[in[i]];
        if (bits == kNotInAlphabet) {
            continue;
        }
        group = (group << 6) | bits;
        if (++pending == kCharsPerGroup) {
            out[written++] = static_cast<unsigned char>(group >> 16);
            out[written++] = static_cast<unsigned char>(group >> 8);
            out[written++] = static_cast<unsigned char>(group);
            group = 0;
            pending = 0;
        }
    }
    if (i < length) {
        // Padding: the pending characters carry 6 bits each of the last one or two bytes.
        switch (pending) {
            case 1:
                std::fprintf(stderr, "base64Decode: encoding incomplete: at least 2 bits missing");
                *outLength = written;
                return 1;
            // Two characters hold 12 bits, whose top 8 are the one byte; three hold 18 bits, two
            // bytes plus 2 spare bits.
            case 2:
                out[written++] = static_cast<unsigned char>(group >> 4);
                break;
            case 3:
                out[written++] = static_cast<unsigned char>(group >> 10);
                out[written++] = static_cast<unsigned char>(group >> 2);
                break;
            default:
                break;
        }
    }
    *outLength = written;
    return 0;
}

int base64DecodeAlloc(const unsigned char* in, unsigned int length, unsigned char** out)
{
    *out = static_cast<unsigned char*>(std::malloc(length / 4 * 3 + 1));
    if (*out == nullptr) {
        return 0;
    }
    unsigned int outLength = 0;
    if (base64Decode(in, length, *out, &outLength) != 0) {
        std::printf("Base64Utils: error decoding");
        std::free(*out);
        *out = nullptr;
        return 0;
    }
    return static_cast<int>(outLength);
}

}  // namespace engine

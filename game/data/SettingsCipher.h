#pragma once

#include <cstddef>
#include <vector>

// The cipher shared by the encrypted settings files and the cloud statistics file: a 16-byte
// MD5 digest of the plain bytes followed by their AES-256-ECB ciphertext with PKCS#7 padding.
// Keys shorter than 32 bytes are padded with zero bytes, longer ones cut to 32.

enum class CipherOperation { kEncrypt = 0, kDecrypt = 1 };

constexpr size_t kCipherDigestSize = 16;  // bytes of MD5
constexpr size_t kCipherBlockSize = 16;   // bytes of an AES block
constexpr size_t kCipherKeySize = 32;     // bytes of an AES-256 key

// AES-256-ECB with PKCS#7 padding. False (output emptied) for an absent or empty key, for
// ciphertext that is empty, not a whole number of blocks or badly padded. Empty plain text
// encrypts to one block of padding.
bool aesCrypt(CipherOperation operation, const unsigned char* key, size_t keyLength,
              const unsigned char* input, size_t inputLength, std::vector<unsigned char>* output);

// MD5 of plain, then its ciphertext.
bool encryptWithMD5Header(const unsigned char* key, size_t keyLength, const unsigned char* plain,
                          size_t length, std::vector<unsigned char>* output);

// Inverse of encryptWithMD5Header; false when the data is too short, does not decrypt or its
// digest does not match the decrypted bytes.
bool decryptWithMD5Header(const unsigned char* key, size_t keyLength, const unsigned char* data,
                          size_t length, std::vector<unsigned char>* output);

// The 16-byte MD5 digest of the bytes.
std::vector<unsigned char> md5Digest(const unsigned char* bytes, size_t length);

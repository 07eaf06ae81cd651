/*
 * Wraps OpenSSL's EVP interface for the settings cipher. aesCrypt runs AES-256-ECB in either
 * direction with a key cut or zero-padded to 32 bytes, md5Digest hashes bytes, and the two
 * MD5-header functions join them: the digest of the plain bytes, then their ciphertext. Both
 * header functions empty the output first, so a false result always leaves it empty. Contexts are
 * freed by unique_ptr deleters on every return.
 */
#include "game/data/SettingsCipher.h"

#include <openssl/evp.h>

#include <cstring>
#include <memory>

namespace {

struct CipherContextFree {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
struct DigestContextFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

// The key as AES-256 takes it: cut to 32 bytes or padded with zeros.
void makeKey(const unsigned char* key, size_t keyLength, unsigned char (&out)[kCipherKeySize])
{
    std::memset(out, 0, sizeof out);
    // Example: a 4-byte key fills out[0..3] and leaves 28 zero bytes; a 40-byte key loses its last
    // 8.
    std::memcpy(out, key, keyLength < kCipherKeySize ? keyLength : kCipherKeySize);
}

}  // namespace

bool aesCrypt(CipherOperation operation, const unsigned char* key, size_t keyLength,
              const unsigned char* input, size_t inputLength, std::vector<unsigned char>* output)
{
    output->clear();
    const bool encrypt = operation == CipherOperation::kEncrypt;
    if (key == nullptr || keyLength == 0 || (input == nullptr && inputLength != 0)) {
        return false;
    }
    // Ciphertext must be whole blocks: PKCS#7 always adds between 1 and 16 bytes, so even empty
    // plain text gives one block.
    if (!encrypt && (inputLength == 0 || inputLength % kCipherBlockSize != 0)) {
        return false;
    }
    // Keeps the length passed as int to EVP_CipherUpdate, plus the added padding block, within 32
    // bits.
    if (inputLength > static_cast<size_t>(INT32_MAX) - kCipherBlockSize) {
        return false;
    }
    unsigned char fullKey[kCipherKeySize];
    makeKey(key, keyLength, fullKey);

    std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree> context(EVP_CIPHER_CTX_new());
    if (!context || EVP_CipherInit_ex(context.get(), EVP_aes_256_ecb(), nullptr, fullKey,
                                      nullptr, encrypt ? 1 : 0) != 1) {
        OPENSSL_cleanse(fullKey, sizeof fullKey);
        return false;
    }
    // The stack copy of the key is wiped on both paths once the context holds it.
    OPENSSL_cleanse(fullKey, sizeof fullKey);
    // One spare block covers the padding encryption adds: 20 plain bytes give 32 cipher bytes.
    std::vector<unsigned char> result(inputLength + kCipherBlockSize);
    int written = 0;
    int finalWritten = 0;
    static const unsigned char kNothing = 0;
    // EVP needs a non-null pointer even for zero bytes, hence kNothing for empty input.
    if (EVP_CipherUpdate(context.get(), result.data(), &written,
                         input != nullptr ? input : &kNothing,
                         static_cast<int>(inputLength)) != 1 ||
        EVP_CipherFinal_ex(context.get(), result.data() + written, &finalWritten) != 1) {
        return false;
    }
    result.resize(static_cast<size_t>(written) + static_cast<size_t>(finalWritten));
    *output = std::move(result);
    return true;
}

std::vector<unsigned char> md5Digest(const unsigned char* bytes, size_t length)
{
    std::vector<unsigned char> digest(kCipherDigestSize);
    std::unique_ptr<EVP_MD_CTX, DigestContextFree> context(EVP_MD_CTX_new());
    unsigned int size = 0;
    static const unsigned char kNothing = 0;
    if (!context || EVP_DigestInit_ex(context.get(), EVP_md5(), nullptr) != 1 ||
        EVP_DigestUpdate(context.get(), bytes != nullptr ? bytes : &kNothing, length) != 1 ||
        EVP_DigestFinal_ex(context.get(), digest.data(), &size) != 1 ||
        size != kCipherDigestSize) {
        // An empty vector marks failure; callers check its size against kCipherDigestSize.
        return {};
    }
    return digest;
}

bool encryptWithMD5Header(const unsigned char* key, size_t keyLength, const unsigned char* plain,
                          size_t length, std::vector<unsigned char>* output)
{
    output->clear();
    std::vector<unsigned char> digest = md5Digest(plain, length);
    std::vector<unsigned char> cipher;
    if (digest.size() != kCipherDigestSize ||
        !aesCrypt(CipherOperation::kEncrypt, key, keyLength, plain, length, &cipher)) {
        return false;
    }
    output->reserve(digest.size() + cipher.size());
    output->insert(output->end(), digest.begin(), digest.end());
    output->insert(output->end(), cipher.begin(), cipher.end());
    return true;
}

bool decryptWithMD5Header(const unsigned char* key, size_t keyLength, const unsigned char* data,
                          size_t length, std::vector<unsigned char>* output)
{
    output->clear();
    if (data == nullptr || length <= kCipherDigestSize) {
        return false;
    }
    std::vector<unsigned char> plain;
    if (!aesCrypt(CipherOperation::kDecrypt, key, keyLength, data + kCipherDigestSize,
                  length - kCipherDigestSize, &plain)) {
        return false;
    }
    std::vector<unsigned char> digest = md5Digest(plain.data(), plain.size());
    // memcmp compares the stored first 16 bytes with the digest of what decrypted.
    if (digest.size() != kCipherDigestSize ||
        std::memcmp(digest.data(), data, kCipherDigestSize) != 0) {
        return false;
    }
    *output = std::move(plain);
    return true;
}

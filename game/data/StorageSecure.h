#pragma once

#include "engine/foundation/Data.h"

// The wrapping of every stored statistics file: the MD5 digest of the plain bytes, then their
// AES-256-ECB ciphertext under the secure-storage key of the build.
class StorageSecure {
public:
    static constexpr int64_t kMinimumStoredSize = 17;  // digest + at least one cipher byte

    // Null when the bytes cannot be encrypted (empty input among them).
    static engine::Data encodeWithData(const engine::Data& plain);
    // Null for data shorter than kMinimumStoredSize, or that fails to decrypt or its digest.
    static engine::Data decodeWithData(const engine::Data& stored);

    StorageSecure() = delete;
};

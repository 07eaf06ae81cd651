#pragma once

#include <cstdint>

namespace engine {

// An owned byte buffer from malloc: file contents, stored user-default bytes. Null when it
// holds no bytes or a size of 0.
class Data {
public:
    Data() = default;
    Data(const Data& other);
    Data(Data&& other) noexcept;
    ~Data();

    Data& operator=(const Data& other);
    Data& operator=(Data&& other) noexcept;

    // Copies size bytes and returns the size written. A size of 0 or less (or null bytes)
    // empties the buffer and returns 0, so assigning an empty buffer empties this one.
    int64_t copy(const unsigned char* bytes, int64_t size);
    // Takes other's bytes and size; other is left null without freeing anything.
    void move(Data& other);
    // Adopts a malloc'd buffer without copying; bytes held before are freed.
    void fastSet(unsigned char* bytes, int64_t size);
    // Hands the bytes to the caller (who frees them with free) and leaves this buffer null.
    unsigned char* takeBuffer(int64_t* size);
    void clear();

    bool isNull() const { return bytes_ == nullptr || size_ == 0; }
    unsigned char* getBytes() const { return bytes_; }
    int64_t getSize() const { return size_; }

private:
    unsigned char* bytes_ = nullptr;  // owned, from malloc
    int64_t size_ = 0;                // in bytes
};

}  // namespace engine

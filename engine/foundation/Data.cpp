/*
 * Owns one malloc'd block together with its size. Copy construction and assignment go through
 * copy, which fills a new block; moves go through move, which hands the pointer across. fastSet
 * and takeBuffer pass ownership in and out without copying, and clear and the destructor free the
 * block.
 */
#include "engine/foundation/Data.h"

#include <cstdlib>
#include <cstring>

#include "engine/foundation/Log.h"

namespace engine {

Data::Data(const Data& other)
{
    copy(other.bytes_, other.size_);
}

Data::Data(Data&& other) noexcept
{
    move(other);
}

Data::~Data()
{
    clear();
}

Data& Data::operator=(const Data& other)
{
    if (this != &other) {
        // Copying from an empty Data empties this one, because copy treats null bytes as a request
        // to clear.
        copy(other.bytes_, other.size_);
    }
    return *this;
}

Data& Data::operator=(Data&& other) noexcept
{
    if (this != &other) {
        move(other);
    }
    return *this;
}

int64_t Data::copy(const unsigned char* bytes, int64_t size)
{
    if (bytes == nullptr || size <= 0) {
        clear();
        return 0;
    }
    // When the source is the held block, only the size changes. For example, copy(getBytes(), 10)
    // on a 100-byte buffer keeps the block and then reports 10.
    if (bytes == bytes_) {
        size_ = size;
        return size;
    }
    // The new block is filled before the old one is freed, so a source that lies inside this
    // buffer is still readable while it is copied.
    auto* fresh = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(size)));
    // If allocation fails, the old bytes and size are kept unchanged.
    if (fresh == nullptr) {
        log("Data::copy: cannot allocate %lld bytes", static_cast<long long>(size));
        return 0;
    }
    std::memcpy(fresh, bytes, static_cast<size_t>(size));
    std::free(bytes_);
    bytes_ = fresh;
    size_ = size;
    return size;
}

void Data::move(Data& other)
{
    // The block is freed only if other holds a different one; otherwise it would be freed and then
    // adopted.
    if (other.bytes_ != bytes_) {
        std::free(bytes_);
    }
    bytes_ = other.bytes_;
    size_ = other.size_;
    // On a self-move the buffer keeps its bytes rather than being emptied.
    if (&other != this) {
        other.bytes_ = nullptr;
        other.size_ = 0;
    }
}

void Data::fastSet(unsigned char* bytes, int64_t size)
{
    if (bytes != bytes_) {
        std::free(bytes_);
    }
    bytes_ = bytes;
    size_ = size;
}

unsigned char* Data::takeBuffer(int64_t* size)
{
    unsigned char* bytes = bytes_;
    if (size != nullptr) {
        *size = size_;
    }
    // After this the destructor frees nothing: the caller owns the block.
    bytes_ = nullptr;
    size_ = 0;
    return bytes;
}

void Data::clear()
{
    std::free(bytes_);
    bytes_ = nullptr;
    size_ = 0;
}

}  // namespace engine

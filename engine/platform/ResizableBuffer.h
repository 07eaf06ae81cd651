#pragma once

#include "engine/foundation/Data.h"

#include <cstddef>
#include <cstdlib>
#include <new>
#include <string>

namespace engine {

// Where FileUtils::getContents puts a file's bytes: any container that can be sized and
// written through a pointer.
class ResizableBuffer {
public:
    virtual ~ResizableBuffer() = default;
    // False when the buffer could not take that size (it is then left as it was).
    virtual bool resize(size_t size) = 0;
    // The first byte, or null when empty.
    virtual void* buffer() const = 0;
};

template <typename T>
class ResizableBufferAdapter;

// Over a borrowed string: new characters are zero.
template <>
class ResizableBufferAdapter<std::string> : public ResizableBuffer {
public:
    explicit ResizableBufferAdapter(std::string* target) : target_(target) {}
    bool resize(size_t size) override
    {
        try {
            target_->resize(size);
        } catch (const std::exception&) {
            return false;
        }
        return true;
    }
    void* buffer() const override { return target_->empty() ? nullptr : &(*target_)[0]; }

private:
    std::string* target_;  // weak: the caller's string outlives the adapter
};

// Over a borrowed Data: the bytes are reallocated to the new size.
template <>
class ResizableBufferAdapter<Data> : public ResizableBuffer {
public:
    explicit ResizableBufferAdapter(Data* target) : target_(target) {}
    bool resize(size_t size) override
    {
        if (static_cast<int64_t>(size) == target_->getSize()) {
            return true;
        }
        if (size == 0) {
            target_->clear();
            return true;
        }
        int64_t oldSize = 0;
        unsigned char* old = target_->takeBuffer(&oldSize);
        auto* grown = static_cast<unsigned char*>(std::realloc(old, size));
        if (grown == nullptr) {
            target_->fastSet(old, oldSize);
            return false;
        }
        target_->fastSet(grown, static_cast<int64_t>(size));
        return true;
    }
    void* buffer() const override { return target_->getBytes(); }

private:
    Data* target_;  // weak: the caller's Data outlives the adapter
};

}  // namespace engine

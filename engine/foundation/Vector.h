#pragma once

#include "engine/foundation/Assert.h"
#include "engine/foundation/Ref.h"

#include <cstddef>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {

// Ordered container of Ref-derived pointers that holds one reference per slot it fills: it
// retains on insertion and releases on removal and destruction. Elements are never null.
// Main thread only.
template <class T>
class Vector {
public:
    using iterator = typename std::vector<T>::iterator;
    using const_iterator = typename std::vector<T>::const_iterator;

    Vector() = default;
    explicit Vector(std::ptrdiff_t capacity) { reserve(capacity); }
    // Checked where a Vector is destroyed rather than declared, so a class may hold a Vector
    // of a type it only forward-declares.
    ~Vector()
    {
        static_assert(std::is_convertible<T, const Ref*>::value,
                      "Vector holds pointers to Ref-derived objects");
        releaseAll();
    }

    Vector(const Vector& other) : data_(other.data_) { retainAll(); }
    Vector(Vector&& other) noexcept : data_(std::move(other.data_)) { other.data_.clear(); }

    Vector& operator=(const Vector& other)
    {
        if (this != &other) {
            // The new elements are retained before the old ones go, so an element held by
            // both survives.
            Vector copy(other);
            swap(copy);
        }
        return *this;
    }

    Vector& operator=(Vector&& other) noexcept
    {
        if (this != &other) {
            releaseAll();
            data_ = std::move(other.data_);
            other.data_.clear();
        }
        return *this;
    }

    void swap(Vector& other) noexcept { data_.swap(other.data_); }

    void reserve(std::ptrdiff_t capacity)
    {
        if (capacity > 0) {
            data_.reserve(static_cast<size_t>(capacity));
        }
    }
    std::ptrdiff_t capacity() const { return static_cast<std::ptrdiff_t>(data_.capacity()); }
    std::ptrdiff_t size() const { return static_cast<std::ptrdiff_t>(data_.size()); }
    bool empty() const { return data_.empty(); }

    // Null (after logging) for an index outside 0 .. size - 1.
    T at(std::ptrdiff_t index) const
    {
        if (!inRange(index)) {
            assertFailed("index out of range in getObjectAtIndex()");
            return nullptr;
        }
        return data_[static_cast<size_t>(index)];
    }
    // Null when empty.
    T front() const { return data_.empty() ? nullptr : data_.front(); }
    T back() const { return data_.empty() ? nullptr : data_.back(); }

    // The first index holding the object, or -1.
    std::ptrdiff_t getIndex(T object) const
    {
        for (size_t i = 0; i < data_.size(); ++i) {
            if (data_[i] == object) {
                return static_cast<std::ptrdiff_t>(i);
            }
        }
        return -1;
    }
    bool contains(T object) const { return getIndex(object) != -1; }

    // A null object is logged and not appended.
    void pushBack(T object)
    {
        if (object == nullptr) {
            assertFailed("The object should not be nullptr");
            return;
        }
        data_.push_back(object);
        object->retain();
    }

    // Removes one slot, keeping the order of the rest.
    void erase(std::ptrdiff_t index)
    {
        if (!inRange(index)) {
            assertFailed("Vector::erase: index out of range");
            return;
        }
        T object = data_[static_cast<size_t>(index)];
        data_.erase(data_.begin() + index);
        // Released after the slot is gone, so a destructor running now sees a whole vector.
        object->release();
    }
    // Removes the first slot holding the object; nothing when it is not held.
    void eraseObject(T object)
    {
        std::ptrdiff_t index = getIndex(object);
        if (index != -1) {
            erase(index);
        }
    }

    // Stores the object in place of the element at the index.
    void replace(std::ptrdiff_t index, T object)
    {
        if (object == nullptr) {
            assertFailed("The object should not be nullptr");
            return;
        }
        if (!inRange(index)) {
            assertFailed("Vector::replace: index out of range");
            return;
        }
        // Retain first: replacing an element with itself must not free it.
        object->retain();
        T old = data_[static_cast<size_t>(index)];
        data_[static_cast<size_t>(index)] = object;
        old->release();
    }

    // Releases every element, first to last; capacity is kept.
    void clear() { releaseAll(true); }

    iterator begin() { return data_.begin(); }
    iterator end() { return data_.end(); }
    const_iterator begin() const { return data_.begin(); }
    const_iterator end() const { return data_.end(); }

private:
    bool inRange(std::ptrdiff_t index) const { return index >= 0 && index < size(); }

    void retainAll()
    {
        for (T object : data_) {
            object->retain();
        }
    }

    // The elements leave the vector before the first release, so destructors that run meanwhile
    // see it empty.
    void releaseAll(bool keepCapacity = false)
    {
        std::vector<T> released;
        released.swap(data_);
        for (T object : released) {
            object->release();
        }
        // A destructor may have refilled the vector meanwhile; then its storage stays.
        if (keepCapacity && data_.empty()) {
            released.clear();
            data_.swap(released);
        }
    }

    std::vector<T> data_;  // one reference per slot
};

}  // namespace engine

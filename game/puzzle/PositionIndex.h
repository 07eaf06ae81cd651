#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The set of positions a breadth-first search has met, numbered in the order met (so the
// numbers double as the search's queue). Open addressing over a power-of-two table kept at
// most half full. Hash is a function object taking a Key.
template <typename Key, typename Hash>
class PositionIndex {
public:
    explicit PositionIndex(size_t expected = 1024)
    {
        size_t slots = 16;
        while (slots < expected * 2) {
            slots *= 2;
        }
        slots_.assign(slots, 0);
        keys_.reserve(expected);
    }

    size_t size() const { return keys_.size(); }
    const Key& at(size_t index) const { return keys_[index]; }

    // The position's number, adding it when new; `added` says which.
    uint32_t insert(const Key& key, bool* added)
    {
        if ((keys_.size() + 1) * 2 > slots_.size()) {
            grow();
        }
        const size_t mask = slots_.size() - 1;
        for (size_t slot = Hash()(key) & mask;; slot = (slot + 1) & mask) {
            const uint32_t entry = slots_[slot];
            if (entry == 0) {
                keys_.push_back(key);
                slots_[slot] = static_cast<uint32_t>(keys_.size());
                *added = true;
                return static_cast<uint32_t>(keys_.size() - 1);
            }
            if (keys_[entry - 1] == key) {
                *added = false;
                return entry - 1;
            }
        }
    }

    // The position's number, or -1.
    int64_t find(const Key& key) const
    {
        const size_t mask = slots_.size() - 1;
        for (size_t slot = Hash()(key) & mask;; slot = (slot + 1) & mask) {
            const uint32_t entry = slots_[slot];
            if (entry == 0) {
                return -1;
            }
            if (keys_[entry - 1] == key) {
                return entry - 1;
            }
        }
    }

private:
    void grow()
    {
        std::vector<uint32_t> slots(slots_.size() * 2, 0);
        const size_t mask = slots.size() - 1;
        for (size_t i = 0; i < keys_.size(); ++i) {
            size_t slot = Hash()(keys_[i]) & mask;
            while (slots[slot] != 0) {
                slot = (slot + 1) & mask;
            }
            slots[slot] = static_cast<uint32_t>(i + 1);
        }
        slots_.swap(slots);
    }

    std::vector<Key> keys_;
    std::vector<uint32_t> slots_;  // number + 1, 0 when free
};

#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "game/puzzle/PageBlock.h"
#include "game/puzzle/SearchModel.h"

// The positions a search has met: open addressing over a power-of-two table kept at most half
// full, the positions themselves in the slots so that a lookup touches one cache line. The
// table and the spare block it grows into belong to the caller, who keeps them between
// searches.
class SeenPositions {
public:
    SeenPositions(PageBlock* table, PageBlock* spare) : table_(table), spare_(spare) {}

    // Enough for the collection's biggest searches without growing: growing rehashes every
    // position, which costs more than clearing a big table for a small search.
    static constexpr size_t kInitialSlots = size_t(1) << 17;

    // Starts empty with at least `slots` slots (a power of two); false when memory is refused.
    bool init(size_t slots)
    {
        slots = std::max(slots, kInitialSlots);
        if (table_->size() < slots * sizeof(Position) &&
            !table_->allocate(slots * sizeof(Position))) {
            return false;
        }
        use(*table_, slots);
        count_ = 0;
        return true;
    }

    size_t slotCount() const { return slots_.size; }

    // Makes room for `more` positions; false when memory is refused.
    bool reserve(size_t more) { return count_ + more <= slots_.size / 2 || grow(count_ + more); }

    // True when the position was not known (it is now). Room must have been reserved.
    bool insert(Position position)
    {
        for (size_t slot = slotOf(position);; slot = (slot + 1) & slots_.mask) {
            const Position held = slots_.at[slot];
            if (held == position) {
                return false;
            }
            if (held == kFree) {
                slots_.at[slot] = position;
                ++count_;
                return true;
            }
        }
    }

    // Fetches the position's first slot ahead of its insert.
    void prefetch(Position position) const { __builtin_prefetch(&slots_.at[slotOf(position)]); }

private:
    static constexpr Position kFree = ~Position(0);  // never a position: 54 bits at most

    struct Slots {
        Position* at = nullptr;
        size_t size = 0;
        size_t mask = 0;
        int shift = 0;  // 64 minus the bits of a slot number
    };

    size_t slotOf(Position position) const
    {
        // Fibonacci hashing: the product's top bits mix every place.
        return static_cast<size_t>((position * 0x9E3779B97F4A7C15ull) >> slots_.shift);
    }

    void use(const PageBlock& block, size_t size)
    {
        slots_.at = static_cast<Position*>(block.data());
        slots_.size = size;
        slots_.mask = size - 1;
        slots_.shift = 64 - __builtin_ctzll(size);
        std::fill(slots_.at, slots_.at + size, kFree);
    }

    bool grow(size_t needed)
    {
        size_t size = slots_.size;
        while (needed * 2 > size) {
            size *= 2;
        }
        if (spare_->size() < size * sizeof(Position) &&
            !spare_->allocate(size * sizeof(Position))) {
            return false;
        }
        const Slots old = slots_;
        use(*spare_, size);
        for (size_t i = 0; i < old.size; ++i) {
            if (old.at[i] == kFree) {
                continue;
            }
            size_t slot = slotOf(old.at[i]);
            while (slots_.at[slot] != kFree) {
                slot = (slot + 1) & slots_.mask;
            }
            slots_.at[slot] = old.at[i];
        }
        table_->swap(*spare_);
        return true;
    }

    PageBlock* table_;  // weak: the caller's
    PageBlock* spare_;  // weak: the caller's
    Slots slots_;
    size_t count_ = 0;
};

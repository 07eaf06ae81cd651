#pragma once

#include <cstddef>

// A block of zeroed memory straight from the system, asked for in huge pages where the system
// has them: a search's tables are touched all over at once, and on some machines faulting in
// hundreds of small pages costs more than the search itself.
class PageBlock {
public:
    PageBlock() = default;
    ~PageBlock();
    PageBlock(const PageBlock&) = delete;
    PageBlock& operator=(const PageBlock&) = delete;

    // Replaces the block with a zeroed one of at least `bytes`; false (and empty) when the
    // system refuses.
    bool allocate(size_t bytes);
    void release();
    void swap(PageBlock& other);
    // Hands the block's bytes past `keep` (a multiple of the system's page size) to `tail`,
    // which then owns them apart: two blocks that share one huge page.
    void split(size_t keep, PageBlock* tail);

    void* data() const { return data_; }
    size_t size() const { return size_; }

private:
    void* data_ = nullptr;
    size_t size_ = 0;
};

#include "game/puzzle/PageBlock.h"

#include <sys/mman.h>

#include <cstdint>
#include <utility>

namespace {

static constexpr size_t kHugePage = size_t(2) << 20;  // bytes

}  // namespace

PageBlock::~PageBlock()
{
    release();
}

bool PageBlock::allocate(size_t bytes)
{
    release();
    const size_t size = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    // A huge page must start on a boundary of its size: map one more and trim both ends.
    const size_t mapped = size + kHugePage;
    void* map = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (map == MAP_FAILED) {
        return false;
    }
    const uintptr_t start = reinterpret_cast<uintptr_t>(map);
    const uintptr_t aligned = (start + kHugePage - 1) / kHugePage * kHugePage;
    if (aligned > start) {
        munmap(map, aligned - start);
    }
    if (aligned + size < start + mapped) {
        munmap(reinterpret_cast<void*>(aligned + size), start + mapped - aligned - size);
    }
    data_ = reinterpret_cast<void*>(aligned);
    size_ = size;
    // Only advice: without it the block is the same, in small pages.
    madvise(data_, size_, MADV_HUGEPAGE);
    return true;
}

void PageBlock::release()
{
    if (data_ != nullptr) {
        munmap(data_, size_);
    }
    data_ = nullptr;
    size_ = 0;
}

void PageBlock::swap(PageBlock& other)
{
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
}

void PageBlock::split(size_t keep, PageBlock* tail)
{
    tail->release();
    if (keep >= size_) {
        return;
    }
    tail->data_ = static_cast<char*>(data_) + keep;
    tail->size_ = size_ - keep;
    size_ = keep;
}

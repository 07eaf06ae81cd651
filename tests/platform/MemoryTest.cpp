#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

#include "engine/platform/Memory.h"
#include "tests/support/Sanitizers.h"

namespace {

// Resident pages of this process.
long residentPages()
{
    long size = 0;
    long resident = 0;
    std::ifstream statm("/proc/self/statm");
    statm >> size >> resident;
    return resident;
}

}  // namespace

// Freed buffers in the middle of the heap (one still in use above them keeps the heap from
// shrinking by itself) stay resident until their pages are given back.
TEST(GiveBackFreeMemory, FreePagesInsideTheHeapLeaveTheProcess)
{
#if PARVOLUX_TEST_SANITIZED_HEAP
    GTEST_SKIP() << "the sanitizer's allocator keeps its own heap";
#else
    constexpr size_t kChunk = 64 * 1024;  // below the size the C library maps on its own
    constexpr size_t kCount = 640;        // 40 MB
    std::vector<void*> chunks;
    for (size_t i = 0; i < kCount; ++i) {
        void* chunk = std::malloc(kChunk);
        ASSERT_NE(chunk, nullptr);
        std::memset(chunk, 1, kChunk);
        chunks.push_back(chunk);
    }
    void* above = std::malloc(kChunk);
    std::memset(above, 1, kChunk);
    for (void* chunk : chunks) {
        std::free(chunk);
    }
    const long pageKb = sysconf(_SC_PAGESIZE) / 1024;
    const long before = residentPages();
    engine::giveBackFreeMemory();
    const long after = residentPages();
    std::free(above);
    // Most of the 40 MB left (heap bookkeeping keeps a little of each chunk's page).
    EXPECT_GT((before - after) * pageKb, 30 * 1024) << before << " -> " << after << " pages";
#endif
}

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "engine/audio/AudioData.h"
#include "tests/audio/ToolMadeAudio.h"
#include "tests/audio/WaveBuilder.h"
#include "tests/support/Sanitizers.h"

#if PARVOLUX_TEST_SANITIZER_THREAD
#include <sanitizer/allocator_interface.h>
#endif

// What a sound file's header makes the readers allocate: this program counts every allocation
// made through operator new, so it runs on its own. A header's stated length sizes at most what
// the file's bytes could hold, however far it lies.

namespace {

std::atomic<size_t> gLargest{0};  // the largest single allocation since the last reset

void note(size_t size)
{
    size_t largest = gLargest.load();
    while (size > largest && !gLargest.compare_exchange_weak(largest, size)) {
    }
}

}  // namespace

#if PARVOLUX_TEST_SANITIZER_THREAD && defined(__clang__)
// Clang links ThreadSanitizer's runtime into the program whole, with an operator new of its own
// that cannot be replaced; its allocator tells of every allocation instead (malloc's too).
namespace {

void noteAllocation(const volatile void*, size_t size)
{
    note(size);
}

void noteFree(const volatile void*) {}

[[maybe_unused]] const int gHooked =
    __sanitizer_install_malloc_and_free_hooks(noteAllocation, noteFree);

}  // namespace
#else
void* operator new(size_t size)
{
    note(size);
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, size_t) noexcept
{
    std::free(p);
}
#endif

namespace {

using namespace engine::audio;

// The total-samples field of a FLAC file's stream description (36 bits, from the low four bits
// of byte 21) set to its largest value: 68,719,476,735 frames stated for a file of about 1 kB.
std::vector<uint8_t> withLyingLength(std::vector<uint8_t> flac)
{
    const size_t at = 8 + 13;
    flac[at] = static_cast<uint8_t>(flac[at] | 0x0F);
    for (size_t i = 1; i <= 4; ++i) {
        flac[at + i] = 0xFF;
    }
    return flac;
}

TEST(HeaderAllocation, AStatedLengthSizesNoMoreThanTheFileCouldHold)
{
    audiotest::TempDir dir;
    const std::string made = dir.path + "/made.flac";
    ASSERT_TRUE(audiotest::runTool("sox -n -r 8000 -c 2 '" + made + "' synth 0.1 sine 440"));
    const std::vector<uint8_t> flac = audiotest::fileBytes(made);
    ASSERT_GT(flac.size(), 30u);
    ASSERT_EQ(std::string(flac.begin(), flac.begin() + 4), "fLaC");
    const std::string lying = dir.write("lying.flac", withLyingLength(flac));

    for (const std::string& path : {made, lying}) {
        SCOPED_TRACE(path);
        gLargest = 0;
        AudioData data;
        ASSERT_TRUE(readOpenALAudioData(path, data));
        EXPECT_EQ(data.bytes.size(), 800u * 4);
        // The frames decoded, a block read past them, and what the file's bytes could hold.
        EXPECT_LT(gLargest.load(), size_t{256} * 1024);
    }
}

}  // namespace

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <link.h>
#include <pthread.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/callers/Script.h"
#include "fuzz/callers/Seeds.h"
#include "fuzz/callers/World.h"
#include "tests/fuzz/FindingRows.h"
#include "tests/support/RowNames.h"

using callers::Script;

namespace {

// Any bytes are a script; the encoder writes back the bytes of a script made of steps, so the
// seeds and rows written as steps are what the fuzzer reads.
TEST(CallersScript, EncodedSeedsDecodeToTheSameSteps)
{
    for (const auto& [name, script] : callers::seeds::all()) {
        const std::vector<uint8_t> bytes = callers::encode(script);
        const Script decoded = callers::decode(bytes);
        EXPECT_EQ(callers::encode(decoded), bytes) << name;
        EXPECT_EQ(decoded.steps.size(), script.steps.size()) << name;
    }
}

TEST(CallersScript, AnyBytesDecodeWithinTheLimits)
{
    std::vector<uint8_t> bytes;
    uint32_t state = 12345;
    for (int i = 0; i < 4096; ++i) {
        state = state * 1103515245u + 12345u;
        bytes.push_back(static_cast<uint8_t>(state >> 16));
    }
    const Script script = callers::decode(bytes);
    EXPECT_LE(script.steps.size(), static_cast<size_t>(callers::kMaxSteps));
    for (const callers::Step& step : script.steps) {
        EXPECT_NE(step.op, callers::Op::Again) << "a top-level step has nothing to repeat";
        if (step.op == callers::Op::Make) {
            EXPECT_LT(step.named, script.namedCount);
        }
    }
    EXPECT_TRUE(callers::decode(nullptr, 0).steps.empty());
}

TEST(CallersScript, ThePrinterSaysWhatIsMadeAndWhatEachHookDoes)
{
    using namespace callers::seeds;
    const Script script = callers::decode(callers::encode(
        callers::seeds::script({make(callers::Kind::Menu, kScene), frames(1),
                                arm(named(1), callers::Hook::Touch, true, removeSelf()),
                                touch(0, 100, 240)})));
    EXPECT_EQ(callers::print(script),
              "make n1 = Menu into n0 at z 0 (argument 0)\n"
              "draw 1 frame of 1/60 s\n"
              "arm the touch handler of n1, after the base call, for 1 call:\n"
              "    remove self from its parent with cleanup\n"
              "touch began at view (100, 240)\n");
    EXPECT_EQ(callers::hexList({0x00, 0x1f}), "0x00, 0x1f");
}

TEST(CallersScript, ThePrinterSaysWhichLetterComponentCallbackAndListenerAreUsed)
{
    using namespace callers::seeds;
    using callers::Service;
    const Script script = callers::decode(callers::encode(callers::seeds::script(
        {make(callers::Kind::LabelBMFont, kScene), make(callers::Kind::LabelLetter, named(1), 0, 3),
         make(callers::Kind::LayoutComponent, named(1), 0, 5),
         arm(named(1), callers::Hook::RenderCommand, false, removeSelf()),
         arm(named(2), callers::Hook::TextureLoaded, true, step(callers::Op::Set, kSelf, 2, 0)),
         step(callers::Op::Service, named(1), static_cast<int>(Service::LoadImageAsync), 1),
         step(callers::Op::Service, named(2), static_cast<int>(Service::FocusFixed), 1),
         step(callers::Op::Service, named(1), static_cast<int>(Service::RunTween), 0)})));
    EXPECT_EQ(callers::print(script),
              "make n1 = Label (bitmap font) into n0 at z 0 (argument 0)\n"
              "take n2 = letter 3 of the label n1 and hold it\n"
              "make n3 = LayoutComponent into n1 at z 0 (argument 5)\n"
              "arm the render command of n1, before the base call, for 1 call:\n"
              "    remove self from its parent with cleanup\n"
              "arm the asynchronous image load callback of n2, after the base call, for 1 call:\n"
              "    set the visible of self from 0\n"
              "load image file 1 asynchronously, with a callback (n1)\n"
              "listen to focus changes at a fixed priority (ahead of the scene: 1) (n2)\n"
              "run a tween of value v0 on it (n1)\n");
}

// Each seed plays from its bytes, as the fuzzer reads it, through a fresh director with every
// invariant checked after each step; a broken invariant or a sanitizer report ends the test
// program.
class CallersSeed : public ::testing::TestWithParam<std::pair<std::string, Script>> {};

TEST_P(CallersSeed, PlaysWithoutAFinding)
{
    callers::World::playBothWays(callers::decode(callers::encode(GetParam().second)));
}

INSTANTIATE_TEST_SUITE_P(Seeds, CallersSeed, ::testing::ValuesIn(callers::seeds::all()),
                         [](const ::testing::TestParamInfo<CallersSeed::ParamType>& info) {
                             return testsupport::rowName(info.param.first.c_str());
                         });

// The modules whose storage for this thread the dynamic linker took from the heap: modules
// loaded after the start whose storage did not fit the static area, allocated at their first use
// on this thread. Empty when the C library does not tell the static area's size.
std::vector<std::string> threadStorageOnTheHeap()
{
    using StaticInfo = void (*)(std::size_t*, std::size_t*);
    const auto info = reinterpret_cast<StaticInfo>(dlsym(RTLD_DEFAULT, "_dl_get_tls_static_info"));
    if (info == nullptr) {
        return {};
    }
    std::size_t size = 0;
    std::size_t align = 0;
    info(&size, &align);
    // The static area lies beside the thread's control block, which the C library's thread
    // handle points to: below it on x86-64, above it elsewhere.
    struct Scan {
        std::uintptr_t low;
        std::uintptr_t high;
        std::vector<std::string> found;
    };
    const auto block = reinterpret_cast<std::uintptr_t>(pthread_self());
    Scan scan{block - size, block + size, {}};
    dl_iterate_phdr(
        [](dl_phdr_info* module, std::size_t, void* data) {
            auto& scan = *static_cast<Scan*>(data);
            const auto at = reinterpret_cast<std::uintptr_t>(module->dlpi_tls_data);
            if (module->dlpi_tls_modid != 0 && at != 0 && (at < scan.low || at >= scan.high)) {
                scan.found.emplace_back(module->dlpi_name);
            }
            return 0;
        },
        &scan);
    return scan.found;
}

// The leak check reads a heap block of a thread's storage after a guess made for old C
// libraries: one that starts 16 bytes into a page is taken to start at the address in the 8
// bytes before it, which is the allocator's own header, and the check dies reading there. So
// the world draws without such a block: every seed plays, and draws, with none taken.
TEST(CallersWorld, DrawingTakesNoThreadStorageFromTheHeap)
{
    if (std::getenv("GALLIUM_DRIVER") != nullptr) {
        GTEST_SKIP() << "the driver is chosen by whoever runs the test";
    }
    for (const auto& [name, script] : callers::seeds::all()) {
        SCOPED_TRACE(name);
        callers::World::play(script);
        ASSERT_EQ(threadStorageOnTheHeap(), std::vector<std::string>{});
    }
}

// The fuzzer's findings that belong to no one area's table, each a row (FindingRows.h).
using callerstest::FindingRow;

const FindingRow kFindings[] = {
    // The layer's claim of the touch was cancelled for it at the touch's end, while it was out
    // of the tree.
    {"layer that claimed a touch leaves the tree before the touch ends",
     {0x00, 0x02, 0x06, 0x02, 0x01, 0x06, 0x00, 0x00, 0x05, 0x00, 0xa5, 0xa5, 0x07, 0x80, 0x00,
      0x00, 0x02, 0x00, 0x01, 0x07, 0xfe, 0x0c, 0x00, 0x00},
     "make n1 = Layer into n0 at z 0 (argument 1)\n"
     "scheduleUpdate on self\n"
     "run sequence(move by, scale to, function action) on self over 300 ms a part\n"
     "touch began (fingers 0 and 1) at view (0, 0)\n"
     "remove self from its parent without cleanup\n"
     "touch ended at view (15, 0)\n"
     "make n2 = Node into self at z -2 (argument 0)\n"},
    // Char-map and bitmap-font labels hear nothing of a purge of the font caches and keep their
    // atlas: once the cache has let it go, the label's reference must still go back and free it
    // (LeakSanitizer reports it at the program's end otherwise).
    {"char map label kept through a purge of the font caches",
     {0x00, 0x10, 0x95, 0x00, 0x00, 0x95, 0x95},
     "make n1 = Label (char map) into the running scene at z -2 (argument 0)\n"
     "purge the font, sprite-frame and animation caches\n"},
    {"bitmap font label kept through a purge of the font caches",
     {0x00, 0x0f, 0x01, 0x00, 0x00, 0x0d, 0x02},
     "make n1 = Label (bitmap font) into parent at z -2 (argument 0)\n"
     "purge the font, sprite-frame and animation caches\n"},
    // The running scene is also the notification node, so the end tells it of its exit twice;
    // what its cleanup adds in between hangs under the notification node as that is told.
    {"scene that is the notification node adds a node as the end cleans it up",
     {0x0b, 0x03, 0x00, 0x0e, 0x0e, 0x16, 0x04},
     "set the notification node to self\n"
     "arm the cleanup of n0, before the base call, for 1 call:\n"
     "    make Node into self at z -2 (argument 0)\n"},
    // A child's leaving empties the scene, whose emptying makes the child's parent leave twice.
    {"a child leaving empties the scene, whose emptying makes it leave again",
     {0x00, 0x02, 0x06, 0x22, 0x01, 0x00, 0x0b, 0x0e, 0x02, 0x00, 0x0e, 0xb8, 0x02, 0x09, 0x02,
      0x02, 0x02, 0x02},
     "make n1 = Layer into n0 at z 2 (argument 1)\n"
     "make n2 = Sprite into n1 at z 0 (argument 0)\n"
     "arm the onExitTransitionDidStart of self, after the base call, for 2 calls:\n"
     "    remove all children of grandparent with cleanup\n"
     "remove self from its parent with cleanup\n"},
    // The fuzzer's own fault: a child of the notification node, told of its exit at the end,
    // takes itself out of the tree before it tells its own child, which still hangs under the
    // notification node as far as the end is concerned.
    {"notification node's child takes itself out as the end tells it of its exit",
     {0x00, 0x00, 0x02, 0x06, 0x02, 0x0a, 0x78, 0x7a, 0xc1, 0x3e, 0xef, 0x0e, 0x0c, 0x41, 0x0c,
      0x41, 0x0c, 0x02, 0x01, 0x02, 0x00, 0x00, 0x0c},
     "make n1 = Node into grandparent at z -1 (argument 2)\n"
     "use self: what its class offers, operation 122 with 193\n"
     "set the notification node to n1\n"
     "arm the onExit of the first child, before the base call, for 1 call:\n"
     "    remove all children of parent with cleanup\n"
     "make n2 = Node into the first child at z -2 (argument 0)\n"},
    // The fuzzer's own fault: what the end's own hooks take and hold is let go of too.
    {"scene's exit as the director ends takes and holds a label's letter",
     {0x00, 0x0e, 0x00, 0x02, 0x06, 0x02, 0x01, 0x00, 0x0b, 0x0e, 0x02, 0x00, 0x0e, 0x06, 0x02,
      0x00, 0x00, 0x23, 0x0e, 0x02, 0x00, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x04,
      0x16, 0x26, 0x03, 0x77, 0x5a},
     "make n1 = Label (TTF) into self at z 0 (argument 6)\n"
     "remove parent from its parent with cleanup\n"
     "replace the scene with a new scene\n"
     "arm the onExitTransitionDidStart of n0, before the base call, for 1 call:\n"
     "    take letter 0 of the label n1 and hold it\n"
     "make n2 = LayerColor into child 7 of n1 at z -2 (argument 255)\n"
     "make n3 = LayerColor into the first child at z 0 (argument 38)\n"
     "reorderChild of child 2 of n2 to -3\n"},
    // A system-font label's size hook empties the label and reads its size: the update inside
    // the hook lets go of the text sprite the outer update goes on to colour.
    {"system-font label's size hook empties it and reads its size",
     {0x00, 0x11, 0x06, 0x00, 0x00, 0x0e, 0x0e, 0x09, 0x01, 0x0a},
     "make n1 = Label (system font) into n0 at z -2 (argument 0)\n"
     "arm the size change of n1, after the base call, for 1 call:\n"
     "    use self: what its class offers, operation 0 with 0\n"},
};

class CallersFinding : public ::testing::TestWithParam<FindingRow> {};

TEST_P(CallersFinding, PlaysWithoutAFinding)
{
    callerstest::playFinding(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Findings, CallersFinding, ::testing::ValuesIn(kFindings),
                         callerstest::findingName);

}  // namespace

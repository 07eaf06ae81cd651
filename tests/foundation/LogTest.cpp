#include "engine/foundation/Log.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct LengthCase {
    size_t length;
};
const LengthCase kLengths[] = {{0}, {1}, {16381}, {16382}, {16383}, {20000}, {100000}};

TEST(Log, LongMessagesArriveWholeWithOneLineFeed)
{
    for (const LengthCase& c : kLengths) {
        SCOPED_TRACE(c.length);
        testsupport::LogCapture capture;
        std::string text(c.length, 'x');
        engine::log("%s", text.c_str());
        auto lines = capture.lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0], text);
    }
}

TEST(Log, EmbeddedLineFeedIsKept)
{
    testsupport::LogCapture capture;
    engine::log("a\nb %d", 7);
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_EQ(capture.lines()[0], "a\nb 7");
}

TEST(Log, SinkIsRestoredAfterCapture)
{
    testsupport::LogCapture outer;
    {
        testsupport::LogCapture inner;
        engine::log("inner");
        EXPECT_EQ(inner.count("inner"), 1);
    }
    engine::log("outer");
    EXPECT_EQ(outer.count("outer"), 1);
    EXPECT_EQ(outer.count("inner"), 0);
}

}  // namespace

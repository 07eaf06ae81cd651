#include "engine/foundation/LogFile.h"
#include "tests/support/FullDisk.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fulldisk = testsupport::fulldisk;

std::string textOfLogFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Line n of a test log: 101 bytes with the line feed.
std::string numberedLine(int n)
{
    char head[16];
    std::snprintf(head, sizeof head, "line %04d ", n);
    return head + std::string(100 - 10, '.') + "\n";
}

void writeLines(engine::LogFile& file, int first, int last)
{
    for (int n = first; n <= last; ++n) {
        const std::string line = numberedLine(n);
        file.write(line.data(), line.size());
    }
}

std::string linesText(int first, int last)
{
    std::string text;
    for (int n = first; n <= last; ++n) {
        text += numberedLine(n);
    }
    return text;
}

}  // namespace

// The disk fills just as the log rotates, so the new file cannot be made: the log goes on
// holding its lines and, once there is room again, writes every one of them in order, and the
// lines after them too.
TEST(LogFile, LinesAfterAFailedOpenFollowingARotationAreWrittenOnceThereIsRoom)
{
    PARVOLUX_WITH_FULL_DISK(PARVOLUX_TEST_FULL_DISK_SHIM);
    testsupport::TempDir dir;
    const std::string path = dir.file("parvolux.log");
    engine::LogFile file(path, 200 * 101);
    ASSERT_TRUE(file.open());
    writeLines(file, 1, 200);  // the file is at its limit: line 201 rotates

    fulldisk::fill(path);
    writeLines(file, 201, 230);
    EXPECT_GT(fulldisk::failures(), 0);  // the new file could not be made
    EXPECT_FALSE(testsupport::pathExists(path));

    fulldisk::makeRoom();
    // Written by the time the next try comes, at most the longest gap of lines later.
    const int last = 231 + engine::LogFile::kMaxRetryGap;
    writeLines(file, 231, last);
    EXPECT_EQ(linesText(1, 200), textOfLogFile(path + ".1"));
    EXPECT_EQ(linesText(201, last), textOfLogFile(path));
}

// A write that fails with the file open (the disk full under it) keeps the line, and the
// lines after it, until the disk has room; the file is tried again only now and then while it
// is full, not on every line.
TEST(LogFile, FailedWritesAreHeldAndTriedAgainNowAndThen)
{
    PARVOLUX_WITH_FULL_DISK(PARVOLUX_TEST_FULL_DISK_SHIM);
    testsupport::TempDir dir;
    const std::string path = dir.file("parvolux.log");
    engine::LogFile file(path, 1 << 20);
    ASSERT_TRUE(file.open());
    writeLines(file, 1, 3);

    fulldisk::fill(path);
    writeLines(file, 4, 1003);
    EXPECT_LT(fulldisk::points(), 1000 / engine::LogFile::kMaxRetryGap + 16);

    fulldisk::makeRoom();
    writeLines(file, 1004, 1004 + engine::LogFile::kMaxRetryGap);
    EXPECT_EQ(linesText(1, 1004 + engine::LogFile::kMaxRetryGap), textOfLogFile(path));
}

// What is held while the disk is full is bounded: past the bound the oldest lines go, and the
// file says how many were lost before the newest held lines.
TEST(LogFile, HeldLinesAreBoundedAndTheLossIsWritten)
{
    PARVOLUX_WITH_FULL_DISK(PARVOLUX_TEST_FULL_DISK_SHIM);
    testsupport::TempDir dir;
    const std::string path = dir.file("parvolux.log");
    engine::LogFile file(path, 16 << 20);
    ASSERT_TRUE(file.open());
    fulldisk::fill(path);
    const int held = static_cast<int>(engine::LogFile::kHeldLimit / 101);
    writeLines(file, 1, held + 100);
    fulldisk::makeRoom();
    const int last = held + 101 + engine::LogFile::kMaxRetryGap;
    writeLines(file, held + 101, last);
    const std::string text = textOfLogFile(path);
    unsigned long lost = 0;
    ASSERT_EQ(1, std::sscanf(text.c_str(), "(%lu log lines lost: the log file could not be written)",
                             &lost))
        << text.substr(0, 80);
    EXPECT_GE(lost, 100u);
    EXPECT_EQ(linesText(static_cast<int>(lost) + 1, last), text.substr(text.find('\n') + 1));
}

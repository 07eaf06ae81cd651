/*
 * Runs the sheet packer on one good SVG and one bad source at a time, taken from the folder named
 * by PARVOLUX_TEST_DATA. It expects a failing exit, an error line that starts with the bad path
 * and gives the case's reason, and no plist or PNG written.
 */
#include "AssetTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace assettest;

namespace {

struct BadSource {
    const char* file;
    const char* why;  // part of the tool's message
};
// Two cases share the message "not a readable SVG", so only the file name tells them apart.
const BadSource kBadSources[] = {
    {"broken.svg", "not a readable SVG"},
    {"unsized.svg", "absolute width and height"},
    {"missing.svg", "not a readable SVG"},
};

}  // namespace

TEST(SvgFailure, BadSourceStopsThePackerNamingTheFileAndLeavesNoSheet)
{
    const std::string good = std::string(PARVOLUX_TEST_ASSET_SOURCE_DIR) + "/samples/sample_dot.svg";
    for (const BadSource& bad : kBadSources) {
        SCOPED_TRACE(bad.file);
        TempDir dir;
        // The bad sources come from a folder named by an environment variable, not from a build
        // definition.
        const std::string source = std::string(std::getenv("PARVOLUX_TEST_DATA")) + "/" + bad.file;
        const ToolRun run = runTool(PARVOLUX_SHEETPACK, {"--scale", "2", "--max-size", "2048",
                                                         "--out", dir.file("s.plist"), good, source});
        EXPECT_NE(run.exitCode, 0);
        // The error line must take the form "error: <path>: " before the reason.
        EXPECT_NE(run.errors.find("error: " + source + ": "), std::string::npos) << run.errors;
        EXPECT_NE(run.errors.find(bad.why), std::string::npos) << run.errors;
        EXPECT_FALSE(std::filesystem::exists(dir.file("s.plist")));
        EXPECT_FALSE(std::filesystem::exists(dir.file("s.png")));
    }
}

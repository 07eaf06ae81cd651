/*
 * Runs each asset tool twice, into two separate temporary folders, and requires both runs to
 * succeed and to leave identical file trees. toolCases lists the programs and their arguments,
 * withOutput replaces the @OUT prefix with a run's folder, and readTree collects file names and
 * bytes for the comparison.
 */
#include "AssetTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace assettest;

namespace {

const std::string kSources = PARVOLUX_TEST_ASSET_SOURCE_DIR;

struct ToolCase {
    const char* name;
    std::string program;
    // Arguments, with "@OUT" standing for the run's output folder.
    std::vector<std::string> args;
};

std::vector<ToolCase> toolCases()
{
    return {
        {"sheetpack", PARVOLUX_SHEETPACK,
         {"--scale", "4", "--max-size", "4096", "--out", "@OUT/s.plist",
          kSources + "/samples/sample_block.svg", kSources + "/samples/sample_star.svg",
          kSources + "/samples/sample_dot.svg", kSources + "/samples/sample_arrow.svg"}},
        {"soundsynth", PARVOLUX_SOUNDSYNTH, {"solved", "@OUT/solved.wav"}},
        {"stringtool", PARVOLUX_STRINGTOOL,
         {"compile", kSources + "/strings/languages.txt", "@OUT", "localize"}},
        {"bmfont", PARVOLUX_BMFONT,
         {"--font", "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf", "--size",
          "32", "--max-size", "2048", "--out", "@OUT/f.fnt"}},
        {"builtinimages", PARVOLUX_BUILTINIMAGES,
         {"--font", "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf", "--png-dir", "@OUT",
          "--header", "@OUT/B.h", "--source", "@OUT/B.cpp"}},
    };
}

std::vector<std::string> withOutput(const std::vector<std::string>& args, const std::string& out)
{
    std::vector<std::string> resolved;
    for (std::string arg : args) {
        // Only a leading @OUT is replaced. For example, "@OUT/s.plist" with out set to "dir"
        // becomes "dir/s.plist".
        if (arg.rfind("@OUT", 0) == 0) {
            arg = out + arg.substr(4);
        }
        resolved.push_back(arg);
    }
    return resolved;
}

}  // namespace

TEST(Determinism, EveryToolWritesIdenticalBytesTwice)
{
    for (const ToolCase& c : toolCases()) {
        SCOPED_TRACE(c.name);
        TempDir first;
        TempDir second;
        // Both runs get the same arguments apart from the output folder, so any byte difference
        // comes from the tool itself.
        const ToolRun a = runTool(c.program, withOutput(c.args, first.path()));
        const ToolRun b = runTool(c.program, withOutput(c.args, second.path()));
        ASSERT_EQ(a.exitCode, 0) << a.errors;
        ASSERT_EQ(b.exitCode, 0) << b.errors;
        const auto filesA = readTree(first.path());
        const auto filesB = readTree(second.path());
        // An empty first tree would make the equality hold trivially, so the tool must have
        // written something.
        ASSERT_FALSE(filesA.empty());
        EXPECT_TRUE(filesA == filesB);
    }
}

/*
 * Checks that LaunchOptions::parse turns a command line into a frame, target platform, content
 * scale, switches and absolute folders, or refuses it with a one-line error. A successful parse
 * replaces every field; a refused one leaves the options untouched.
 */
#include "engine/platform/LaunchOptions.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace engine;

namespace {

// args is taken by value, so inserting the program name as argv[0] leaves the caller's list
// unchanged.
bool parse(std::vector<const char*> args, LaunchOptions* options, std::string* error = nullptr)
{
    args.insert(args.begin(), "parvolux");
    return LaunchOptions::parse(static_cast<int>(args.size()), args.data(), options, error);
}

}  // namespace

TEST(LaunchOptions, DevicesAndSizesGiveFrames)
{
    struct Case {
        std::vector<const char*> args;
        int width;
        int height;
        int platform;
        float scale;
    };
    // No switches gives the 640x960 default. An explicit size also replaces the device's platform
    // and scale: tablet with 750x1334 reports 4 and 2.0, not 5 and 4.0.
    const Case cases[] = {
        {{}, 640, 960, 4, 2.0f},
        {{"--device", "phone"}, 640, 960, 4, 2.0f},
        {{"--device", "tablet"}, 1536, 2048, 5, 4.0f},
        {{"--size", "640x1136"}, 640, 1136, 4, 2.0f},
        {{"--device", "tablet", "--size", "750x1334"}, 750, 1334, 4, 2.0f},
    };
    for (const Case& c : cases) {
        LaunchOptions options;
        ASSERT_TRUE(parse(c.args, &options));
        EXPECT_EQ(c.width, options.frameWidth);
        EXPECT_EQ(c.height, options.frameHeight);
        EXPECT_EQ(c.platform, options.targetPlatform());
        EXPECT_EQ(c.scale, options.contentScale());
    }
}

TEST(LaunchOptions, AutomationSwitches)
{
    testsupport::TempDir dir;
    const std::string script = dir.file("s.txt");
    // The script must exist on disk, since parse refuses a missing script path.
    std::ofstream(script) << "wait 1\n";
    LaunchOptions options;
    ASSERT_TRUE(parse({"--headless", "--frames", "12", "--screenshot", "/tmp/a.png", "--script",
                       script.c_str(), "--bundle", "/b", "--data-dir", "/d", "--verbose",
                       "--real-time"},
                      &options));
    EXPECT_TRUE(options.headless);
    EXPECT_TRUE(options.realTime);
    EXPECT_EQ(12, options.frames);
    EXPECT_EQ("/tmp/a.png", options.screenshot);
    EXPECT_EQ(script, options.script);
    EXPECT_EQ("/b", options.bundle);
    EXPECT_EQ("/d", options.dataDir);
    EXPECT_TRUE(options.verbose);
    EXPECT_FALSE(options.help || options.version);
    // The same object is parsed again, and verbose, headless and realTime come back false, so
    // parse does not merge into earlier values.
    ASSERT_TRUE(parse({"--help", "--version"}, &options));
    EXPECT_TRUE(options.help && options.version);
    EXPECT_FALSE(options.verbose || options.headless || options.realTime);
}

// The bundle and the data folder are found again from anywhere: a relative one is taken from
// the working folder at launch (the screenshot stays as given).
TEST(LaunchOptions, RelativeFoldersAreMadeAbsolute)
{
    const std::string here = std::filesystem::current_path().string();
    struct Case {
        const char* given;
        std::string expected;
    };
    // A relative path is prefixed with the working folder and a slash and is not normalised, so
    // "./a/b/" keeps its dot and trailing slash.
    const Case cases[] = {{"data", here + "/data"},
                          {"./a/b/", here + "/./a/b/"},
                          {"/abs/data", "/abs/data"}};
    for (const Case& c : cases) {
        LaunchOptions options;
        ASSERT_TRUE(parse({"--bundle", c.given, "--data-dir", c.given, "--screenshot", c.given},
                          &options));
        EXPECT_EQ(c.expected, options.bundle);
        EXPECT_EQ(c.expected, options.dataDir);
        EXPECT_EQ(c.given, options.screenshot);
    }
}

// The error names what was given, so the one line the terminal shows is enough to fix it.
TEST(LaunchOptions, MalformedValuesAreRefusedAndLeaveTheOptions)
{
    struct Case {
        std::vector<const char*> args;
        const char* named;
    };
    // Only the long help form is accepted, so "-h" is refused; for a stray word the error names
    // just the word.
    const Case cases[] = {
        {{"--device", "watch"}, "--device watch"},
        {{"--size", "640"}, "--size 640"},
        {{"--size", "0x0"}, "--size 0x0"},
        {{"--size", "ax9"}, "--size ax9"},
        {{"--frames", "0"}, "--frames 0"},
        {{"--frames", "-3"}, "--frames -3"},
        {{"--frames", "12x"}, "--frames 12x"},
        {{"--frames"}, "--frames"},
        {{"--script"}, "--script"},
        {{"--script", "/nonexistent/steps.txt"}, "--script /nonexistent/steps.txt"},
        {{"--fullscreen"}, "--fullscreen"},
        {{"-h"}, "-h"},
        {{"--headless", "stray"}, "stray"},
    };
    for (const Case& c : cases) {
        LaunchOptions options;
        options.frames = 7;
        std::string error;
        EXPECT_FALSE(parse(c.args, &options, &error)) << c.named;
        // rfind from position 0 matches only at the start, so this checks that the error begins
        // with the given text followed by ": ".
        EXPECT_EQ(0u, error.rfind(std::string(c.named) + ": ", 0)) << error;
        EXPECT_EQ(7, options.frames);
    }
}

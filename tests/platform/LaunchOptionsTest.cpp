#include "engine/platform/LaunchOptions.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace engine;

namespace {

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
    LaunchOptions options;
    ASSERT_TRUE(parse({"--headless", "--frames", "12", "--screenshot", "/tmp/a.png", "--script",
                       "s.txt", "--bundle", "/b", "--data-dir", "/d", "--unrelated"},
                      &options));
    EXPECT_TRUE(options.headless);
    EXPECT_EQ(12, options.frames);
    EXPECT_EQ("/tmp/a.png", options.screenshot);
    EXPECT_EQ("s.txt", options.script);
    EXPECT_EQ("/b", options.bundle);
    EXPECT_EQ("/d", options.dataDir);
}

// The bundle and the data folder are found again from anywhere: a relative one is taken from
// the working folder at launch (the script and the screenshot stay as given).
TEST(LaunchOptions, RelativeFoldersAreMadeAbsolute)
{
    const std::string here = std::filesystem::current_path().string();
    struct Case {
        const char* given;
        std::string expected;
    };
    const Case cases[] = {{"data", here + "/data"},
                          {"./a/b/", here + "/./a/b/"},
                          {"/abs/data", "/abs/data"}};
    for (const Case& c : cases) {
        LaunchOptions options;
        ASSERT_TRUE(parse({"--bundle", c.given, "--data-dir", c.given, "--script", c.given},
                          &options));
        EXPECT_EQ(c.expected, options.bundle);
        EXPECT_EQ(c.expected, options.dataDir);
        EXPECT_EQ(c.given, options.script);
    }
}

TEST(LaunchOptions, MalformedValuesAreRefusedAndLeaveTheOptions)
{
    const std::vector<std::vector<const char*>> bad = {
        {"--device", "watch"}, {"--size", "640"},   {"--size", "0x960"}, {"--size", "ax9"},
        {"--frames", "0"},     {"--frames", "12x"}, {"--frames"},        {"--script"},
    };
    for (const auto& args : bad) {
        LaunchOptions options;
        options.frames = 7;
        std::string error;
        EXPECT_FALSE(parse(args, &options, &error)) << args[0];
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(7, options.frames);
    }
}

/*
 * Validates the theme configuration of the generated bundle: the themes.plist index, each theme
 * file it lists, and the THEMES list in RemoteConfigDefaults.plist. Every file is read through
 * ArtBundle's readBundlePlist and themeFiles, so keys are checked as the engine's parser sees
 * them. Theme names are compared case-insensitively through lower, and numeric fields must be
 * digit-only text before atoi is trusted.
 */
#include "ArtBundle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>

using namespace arttest;

namespace {

std::string lower(std::string s)
{
    // The unsigned char parameter keeps bytes above 127 within tolower's allowed range.
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

bool isIntegerText(const std::string& s)
{
    // Digits only and non-empty: "" and "-1" fail, "07" passes.
    return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
}

}  // namespace

TEST(ArtThemes, ListNamesItsFolderAndNewIds)
{
    const engine::Value index = readBundlePlist("themes.plist");
    ASSERT_EQ(index.getType(), engine::Value::Type::MAP);
    const engine::ValueMap& map = index.asValueMap();
    EXPECT_FALSE(text(map, "Path").empty());
    ASSERT_EQ(map.count("Themes"), 1u);
    ASSERT_EQ(map.count("NewThemesIDs"), 1u);
    std::set<std::string> ids;
    for (const auto& theme : themeFiles()) {
        ids.insert(text(theme, "ID"));
    }
    for (const engine::Value& id : map.at("NewThemesIDs").asValueVector()) {
        EXPECT_TRUE(isIntegerText(id.asString())) << id.asString();
        // Matched as text against the theme ID strings, so "07" would not match a theme whose ID
        // is "7".
        EXPECT_EQ(ids.count(id.asString()), 1u) << "new theme " << id.asString() << " does not exist";
    }
}

TEST(ArtThemes, EveryThemeFileHasTheKeysItsIdNeeds)
{
    const auto themes = themeFiles();
    std::set<int> ids;
    std::set<std::string> names;
    for (const auto& theme : themes) {
        const std::string id = text(theme, "ID");
        SCOPED_TRACE("theme " + id);
        ASSERT_TRUE(isIntegerText(id));
        const int number = std::atoi(id.c_str());
        EXPECT_TRUE(ids.insert(number).second) << "two themes share this id";
        // Names are unique ignoring case, so "Wood" and "wood" count as the same.
        EXPECT_TRUE(names.insert(lower(text(theme, "Name"))).second) << "two themes share a name";
        for (const char* key : {"Name", "GameBG", "ChallengeUI", "Icon", "Title", "DefaultTitle",
                                "Description", "DefaultDescription"}) {
            EXPECT_FALSE(text(theme, key).empty()) << key;
        }
        // The title keys follow the string table's theme_01 ... theme_20.
        char title[32];
        // The string table counts from 1: id 0 expects theme_01 and id 15 expects theme_16.
        std::snprintf(title, sizeof title, "theme_%02d", number + 1);
        EXPECT_EQ(text(theme, "Title"), title);
        std::snprintf(title, sizeof title, "theme_des_%02d", number + 1);
        EXPECT_EQ(text(theme, "Description"), title);
        // Colour as three integer texts, each a byte.
        ASSERT_EQ(theme.count("Color"), 1u);
        const auto& colour = theme.at("Color").asValueVector();
        ASSERT_EQ(colour.size(), 3u);
        for (const engine::Value& part : colour) {
            ASSERT_TRUE(isIntegerText(part.asString())) << part.asString();
            // Digit-only text already excludes negatives, so this bounds each part to 0..255.
            EXPECT_LE(std::atoi(part.asString().c_str()), 255);
        }
        // Its sheets exist at both scales.
        ASSERT_EQ(theme.count("Resources"), 1u);
        const auto& resources = theme.at("Resources").asValueVector();
        EXPECT_FALSE(resources.empty());
        for (const engine::Value& sheet : resources) {
            for (const Scale& scale : kScales) {
                EXPECT_TRUE(std::filesystem::exists(kBundle + "/" + scale.folder + "/" +
                                                    sheet.asString()))
                    << sheet.asString() << " in " << scale.folder;
            }
        }
        // The same id threshold at which themeFrameNames adds these four frames.
        if (number >= 6) {
            for (const char* key : {"right_n", "right_f", "left_n", "left_f"}) {
                EXPECT_FALSE(text(theme, key).empty()) << key;
            }
        }
    }
    // The eight looks of the game's art note, and the default.
    for (const int required : {0, 1, 2, 3, 4, 5, 6, 8, 15}) {
        EXPECT_EQ(ids.count(required), 1u) << "no theme with id " << required;
    }
}

TEST(ArtThemes, RemoteDefaultsOfferEveryThemeOnce)
{
    const engine::Value defaults = readBundlePlist("RemoteConfigDefaults.plist");
    ASSERT_EQ(defaults.getType(), engine::Value::Type::MAP);
    const std::string list = text(defaults.asValueMap(), "THEMES");
    ASSERT_FALSE(list.empty());
    std::set<std::string> offered;
    size_t start = 0;
    // Splits on commas with no trimming. "Wood, Stone" yields " stone", and a trailing comma
    // yields an empty piece; both then fail the comparison with the names.
    while (true) {
        const size_t comma = list.find(',', start);
        const std::string name = list.substr(start, comma == std::string::npos ? std::string::npos
                                                                                : comma - start);
        EXPECT_TRUE(offered.insert(lower(name)).second) << name << " is offered twice";
        if (comma == std::string::npos) {
            break;
        }
        start = comma + 1;
    }
    std::set<std::string> names;
    for (const auto& theme : themeFiles()) {
        names.insert(lower(text(theme, "Name")));
    }
    // Both sides are lowercased, so case is ignored but spelling and spaces are not.
    EXPECT_EQ(offered, names) << "THEMES must name each theme, exactly as spelt (no spaces)";
    // The default theme comes first in the menu.
    EXPECT_EQ(lower(list.substr(0, list.find(','))), lower(text(themeFiles().front(), "Name")));
}

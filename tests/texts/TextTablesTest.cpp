// The shipped string tables: every language complete, checked, and really translated.
#include "tests/assets/AssetTestSupport.h"
#include "tests/texts/GameTextKeys.h"
#include "tests/texts/ShippedTexts.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace textstest;

namespace {

const ShippedLanguage* english()
{
    return shippedLanguage("en");
}

}  // namespace

TEST(TextTables, CheckerAcceptsEveryShippedLanguage)
{
    const assettest::ToolRun run =
        assettest::runTool(PARVOLUX_STRINGTOOL, {"check", assetSourceDir() + "/strings/languages.txt"});
    EXPECT_EQ(run.exitCode, 0) << run.errors;
}

TEST(TextTables, LanguageListNamesEachLanguageOnceWithEnglishAsLanguageZero)
{
    const std::vector<ShippedLanguage>& languages = shippedLanguages();
    ASSERT_FALSE(languages.empty()) << "no language list in " << bundleDir();
    std::set<int> ids;
    std::set<std::string> suffixes;
    std::set<std::string> names;
    for (const ShippedLanguage& language : languages) {
        SCOPED_TRACE(language.fileName);
        EXPECT_TRUE(ids.insert(language.id).second) << "id " << language.id << " twice";
        EXPECT_TRUE(suffixes.insert(language.suffix).second) << language.suffix << " twice";
        EXPECT_TRUE(names.insert(language.name).second) << language.name << " twice";
        EXPECT_FALSE(language.name.empty());
        EXPECT_FALSE(language.texts.empty()) << "table missing";
    }
    ASSERT_NE(english(), nullptr);
    EXPECT_EQ(english()->id, 0) << "English is the fallback language, id 0";
    EXPECT_EQ(english()->name, "English");
}

TEST(TextTables, EveryLanguageHoldsEveryGameKeyWithText)
{
    std::set<std::string> gameKeys;
    for (const GameTextKey& key : kGameTextKeys) {
        gameKeys.insert(key.key);
    }
    ASSERT_EQ(gameKeys.size(), 217u);
    for (const ShippedLanguage& language : shippedLanguages()) {
        SCOPED_TRACE(language.fileName);
        for (const std::string& key : gameKeys) {
            const auto found = language.texts.find(key);
            ASSERT_NE(found, language.texts.end()) << "missing " << key;
            EXPECT_FALSE(found->second.empty()) << key << " is empty";
            EXPECT_EQ(found->second.find("STR_"), std::string::npos) << key << " is a placeholder";
        }
        for (const auto& [key, text] : language.texts) {
            EXPECT_EQ(gameKeys.count(key), 1u) << key << " is not a key of the game";
        }
    }
}

// Names, numbers and words that many languages share ("OK", "Parvolux", "Neon") may equal
// the English text; a table where many texts do was copied, not translated.
TEST(TextTables, NoLanguageIsACopyOfEnglish)
{
    ASSERT_NE(english(), nullptr);
    for (const ShippedLanguage& language : shippedLanguages()) {
        if (&language == english()) {
            continue;
        }
        SCOPED_TRACE(language.fileName);
        std::vector<std::string> same;
        for (const auto& [key, text] : english()->texts) {
            const auto found = language.texts.find(key);
            if (found != language.texts.end() && found->second == text) {
                same.push_back(key);
            }
        }
        std::string list;
        for (const std::string& key : same) {
            list += key + " ";
        }
        EXPECT_LT(same.size(), english()->texts.size() / 10) << "texts equal to English: " << list;
    }
}

// The game's name is Parvolux wherever a text names it.
TEST(TextTables, TextsNameTheGameParvolux)
{
    for (const ShippedLanguage& language : shippedLanguages()) {
        SCOPED_TRACE(language.fileName);
        for (const auto& [key, text] : language.texts) {
            const std::size_t at = text.find("Parvol");
            if (at != std::string::npos) {
                EXPECT_EQ(text.compare(at, 8, "Parvolux"), 0) << key << ": " << text;
            }
        }
    }
}

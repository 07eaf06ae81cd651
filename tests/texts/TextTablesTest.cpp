// The shipped string tables: every language complete, checked, and really translated.
#include "engine/platform/FileUtils.h"
#include "engine/platform/LaunchOptions.h"
#include "engine/platform/UserDefault.h"
#include "engine/platform/linux/SimulatedDevice.h"
#include "game/data/LocalizeKeys.h"
#include "game/data/LocalizeManager.h"
#include "game/data/PluralRules.h"
#include "game/play/Achievements.h"
#include "tests/assets/AssetTestSupport.h"
#include "tests/support/TempDir.h"
#include "tests/texts/GameLocalisation.h"
#include "tests/texts/ShippedTexts.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

using namespace textstest;

namespace {

const ShippedLanguage* english()
{
    return shippedLanguage("en");
}

// Every key the game looks a text up by: those of the string ids and those named in the code.
std::set<std::string> gameKeys()
{
    std::set<std::string> keys;
    for (int id = 0; id < kStringIdCount; ++id) {
        const std::string key = LocalizeManager::getKey(id);
        if (!key.empty()) {
            keys.insert(key);
        }
    }
    keys.insert(std::begin(localizekeys::kNamedKeys), std::end(localizekeys::kNamedKeys));
    for (int a = 0; a < achievements::kCount; ++a) {
        keys.insert(achievements::titleKey(static_cast<achievements::Achievement>(a)));
        keys.insert(achievements::descriptionKey(static_cast<achievements::Achievement>(a)));
    }
    return keys;
}

// Every key the game's sources look a text up by: a literal handed to a lookup with its
// fallback (`getString("key", ...)`, `text("key", ...)`), or a constant holding one
// (`kName = "key"`) that such a lookup or a tip bubble is handed, followed by the fallback.
std::set<std::string> keysLookedUpInTheSources()
{
    std::vector<std::string> files;
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(PARVOLUX_TEST_GAME_SOURCE_DIR)) {
        const std::string extension = entry.path().extension().string();
        if (entry.is_regular_file() && (extension == ".cpp" || extension == ".h")) {
            std::ifstream in(entry.path());
            files.emplace_back(std::istreambuf_iterator<char>(in),
                               std::istreambuf_iterator<char>());
        }
    }
    std::set<std::string> keys;
    std::map<std::string, std::string> constants;  // name -> the key-shaped text it holds
    const std::regex literal(R"re(\b(?:getString|text)\(\s*"([a-z][a-z0-9_]*)"\s*,)re");
    const std::regex constant(R"re(const char\*\s+(k[A-Z]\w*)\s*=\s*"([a-z][a-z0-9_]*)")re");
    for (const std::string& text : files) {
        for (std::sregex_iterator it(text.begin(), text.end(), literal), end; it != end; ++it) {
            keys.insert((*it)[1]);
        }
        for (std::sregex_iterator it(text.begin(), text.end(), constant), end; it != end; ++it) {
            constants[(*it)[1]] = (*it)[2];
        }
    }
    auto isNameChar = [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
    };
    for (const auto& [name, key] : constants) {
        for (const std::string& text : files) {
            for (size_t at = text.find(name); at != std::string::npos;
                 at = text.find(name, at + 1)) {
                const size_t after = text.find_first_not_of(" \n", at + name.size());
                if ((at > 0 && isNameChar(text[at - 1])) || after == std::string::npos ||
                    text[after] != ',') {
                    continue;
                }
                const size_t statement = text.find_last_of(";{}", at);
                const std::string before =
                    text.substr(statement == std::string::npos ? 0 : statement + 1,
                                at - (statement == std::string::npos ? 0 : statement + 1));
                for (const char* call : {"getString(", "text(", "showTooltip("}) {
                    if (before.find(call) != std::string::npos) {
                        keys.insert(key);
                    }
                }
            }
        }
    }
    return keys;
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
    const std::set<std::string> keys = gameKeys();
    ASSERT_EQ(keys.size(), 281u);
    for (const ShippedLanguage& language : shippedLanguages()) {
        SCOPED_TRACE(language.fileName);
        for (const std::string& key : keys) {
            const auto found = language.texts.find(key);
            ASSERT_NE(found, language.texts.end()) << "missing " << key;
            EXPECT_FALSE(found->second.empty()) << key << " is empty";
            EXPECT_EQ(found->second.find("STR_"), std::string::npos) << key << " is a placeholder";
        }
        // A counted text holds the forms of its language's plural rule.
        std::set<std::string> counted;
        for (const char* base : localizekeys::kCountedKeys) {
            for (pluralrules::Category form : pluralrules::categoriesUsed(language.suffix)) {
                const std::string key = pluralrules::countedKey(base, form);
                counted.insert(key);
                const auto found = language.texts.find(key);
                ASSERT_NE(found, language.texts.end()) << "missing " << key;
                EXPECT_FALSE(found->second.empty()) << key << " is empty";
            }
        }
        for (const auto& [key, text] : language.texts) {
            EXPECT_EQ(keys.count(key) + counted.count(key), 1u) << key << " is not a key of the game";
        }
    }
}

// A key the code looks up that no table holds shows its English fallback in every language.
TEST(TextTables, EveryKeyTheSourcesLookUpIsInEveryLanguage)
{
    const std::set<std::string> keys = keysLookedUpInTheSources();
    // Keys looked up by a literal and through a constant: the scan still finds both kinds.
    for (const char* known :
         {"game_record", "dlg_hint_no_move", "tooltip_settings", "text_stat1"}) {
        EXPECT_EQ(keys.count(known), 1u) << known << " not found by the scan";
    }
    ASSERT_GE(keys.size(), 40u);
    for (const ShippedLanguage& language : shippedLanguages()) {
        SCOPED_TRACE(language.fileName);
        for (const std::string& key : keys) {
            const auto found = language.texts.find(key);
            EXPECT_TRUE(found != language.texts.end() && !found->second.empty()) << key;
        }
    }
}

// The game finds every language through its list and shows each language's own text for
// every key, not the English one it falls back to.
TEST_F(GameLocalisation, GameShowsEachLanguagesOwnTexts)
{
    LocalizeManager* manager = LocalizeManager::getInstance();
    const std::vector<LanguageRecord> records = manager->getLanguages();
    ASSERT_EQ(records.size(), shippedLanguages().size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        const ShippedLanguage& shipped = shippedLanguages()[i];
        SCOPED_TRACE(shipped.fileName);
        EXPECT_EQ(records[i].id, shipped.id);
        EXPECT_EQ(records[i].name, shipped.name);
        EXPECT_EQ(records[i].suffix, shipped.suffix);
        manager->setLanguage(shipped.id);
        ASSERT_EQ(manager->getCurrentLanguageId(), shipped.id);
        for (const std::string& key : gameKeys()) {
            EXPECT_EQ(manager->getString(key.c_str(), "(fallback)"), shipped.texts.at(key)) << key;
        }
    }
}

// The achievements screen and banner read each achievement's title and description through
// the game's own lookup: in every language both are that language's texts, and distinct.
TEST_F(GameLocalisation, EveryAchievementHasATitleAndDescriptionInEveryLanguage)
{
    LocalizeManager* manager = LocalizeManager::getInstance();
    for (const ShippedLanguage& shipped : shippedLanguages()) {
        SCOPED_TRACE(shipped.fileName);
        manager->setLanguage(shipped.id);
        std::set<std::string> titles;
        for (int a = 0; a < achievements::kCount; ++a) {
            const auto achievement = static_cast<achievements::Achievement>(a);
            const std::string title = achievements::title(achievement);
            EXPECT_EQ(title, shipped.texts.at(achievements::titleKey(achievement)));
            EXPECT_EQ(achievements::description(achievement),
                      shipped.texts.at(achievements::descriptionKey(achievement)));
            EXPECT_NE(title, achievements::description(achievement));
            EXPECT_TRUE(titles.insert(title).second) << title << " names two achievements";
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

// The language menu lists these ids, row by row; a row whose id the list lacks would show
// English instead, so the list holds exactly these, in this order.
TEST(TextTables, LanguageListFollowsTheLanguageMenuRows)
{
    const std::vector<int> menuRows{0, 2, 3, 6, 7, 4, 18, 5, 10, 9, 12, 15, 8, 11, 13, 17};
    std::vector<int> ids;
    for (const ShippedLanguage& language : shippedLanguages()) {
        ids.push_back(language.id);
    }
    EXPECT_EQ(ids, menuRows);
}

// The Thai font is chosen by the suffix "th"; the language it belongs to is written in Thai.
TEST(TextTables, ThaiIsTheLanguageWithTheThaiSuffix)
{
    const ShippedLanguage* thai = shippedLanguage("th");
    ASSERT_NE(thai, nullptr);
    for (char32_t c : codePoints(thai->name)) {
        EXPECT_TRUE(c >= 0x0E00 && c <= 0x0E7F) << "U+" << std::hex << static_cast<unsigned>(c);
    }
    for (const auto& [key, text] : thai->texts) {
        bool thaiScript = false;
        for (char32_t c : codePoints(text)) {
            thaiScript = thaiScript || (c >= 0x0E00 && c <= 0x0E7F);
        }
        const bool nameOnly = text.find_first_not_of("Parvolux") == std::string::npos;
        EXPECT_TRUE(thaiScript || nameOnly) << key << ": " << text;
    }
}

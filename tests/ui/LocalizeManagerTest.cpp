/*
 * Tests for the localization singleton and the label that reads it. They cover the language list
 * loaded from the fixture data, the order of tables a key's text is looked up in, the table of
 * numbered string ids and their keys, and how the chosen language is saved in user defaults and
 * read back. The label tests check that a label takes its text from its string id, switches
 * between the Thai TTF face and the system font as the language changes, and shrinks to fit a set
 * height. Every test reaches the manager through getInstance, and one test destroys it to get a
 * fresh instance.
 */
#include "game/data/LocalizeManager.h"
#include "game/ui/LocalizeLabel.h"

#include "engine/platform/FileUtils.h"
#include "engine/platform/LaunchOptions.h"
#include "engine/platform/UserDefault.h"
#include "engine/platform/linux/SimulatedDevice.h"
#include "engine/scene/Scene.h"
#include "tests/support/LogCapture.h"
#include "tests/ui/UiTestSupport.h"

#include <gtest/gtest.h>

using namespace engine;
using namespace uitest;

namespace {

// Language ids from the fixture list. They also match each language's position in the list, which
// is why indexOfLanguage(kJapanese) is 2.
constexpr int kEnglish = 0;
constexpr int kThai = 1;
constexpr int kJapanese = 2;

class LocalizeTest : public UiFixture {
protected:
    // Calls getInstance each time, so after destroyInstance the next call builds a new manager,
    // which reads the saved language again.
    LocalizeManager* manager() { return LocalizeManager::getInstance(); }
};

// The fixture lists English twice and one entry that is not a dictionary.
TEST_F(LocalizeTest, ListKeepsFirstOfEachIdAndSkipsNonDictionaries)
{
    const std::vector<LanguageRecord> languages = manager()->getLanguages();
    // Three entries, because the second English entry and the entry that is not a dictionary are
    // dropped.
    ASSERT_EQ(languages.size(), 3u);
    EXPECT_EQ(languages[0].name, "English");
    EXPECT_EQ(languages[1].suffix, "th");
    EXPECT_EQ(languages[2].localizeFileName, "japanese");
    EXPECT_EQ(manager()->getPath(), "strings");
    EXPECT_EQ(manager()->indexOfLanguage(kJapanese), 2);
    // An id missing from the list maps to position 0, and getLanguageById gives the first record,
    // English.
    EXPECT_EQ(manager()->indexOfLanguage(99), 0);
    EXPECT_EQ(manager()->getLanguageById(99).id, kEnglish);
}

// One row of the lookup table: the language to switch to, the key, the caller's fallback text and
// the text getString must return.
struct LookupCase {
    int language;
    const char* key;
    const char* fallback;
    const char* expected;
};

// Platform table, generic table, the first language's tables, then the caller's text.
const LookupCase kLookups[] = {
    {kEnglish, "menu_play", "x", "Play now"},           // platform table first
    {kEnglish, "menu_settings", "x", "Settings"},       // generic table
    {kThai, "menu_play", "x", "เล่น"},
    {kThai, "credits_line1", "x", "Only in English"},   // only in the first language
    {kJapanese, "credits_line1", "x", "Only in English"},
    {kJapanese, "menu_sound", "Sound", "Sound"},        // an empty text gives nothing
    {kThai, "menu_help", "Help", "Help"},                // missing everywhere
    {kThai, "", "Empty key", "Empty key"},
    {kJapanese, "text_stat1", "x", "%d 問解きました"},  // same conversions: kept
    {kThai, "text_stat1", "x", "%d puzzles solved"},    // %s for %d: the English text
};

TEST_F(LocalizeTest, LookupFallsThroughTheTables)
{
    for (const LookupCase& c : kLookups) {
        SCOPED_TRACE(std::string(c.key) + " in " + std::to_string(c.language));
        // Each row sets its own language, so it does not depend on the language left by the row
        // before it.
        manager()->setLanguage(c.language);
        EXPECT_EQ(manager()->getString(c.key, c.fallback), c.expected);
    }
    // A null key with a null fallback gives an empty string.
    EXPECT_EQ(manager()->getString(nullptr, nullptr), "");
}

TEST_F(LocalizeTest, MismatchedConversionsAreLogged)
{
    manager()->setLanguage(kThai);
    // The capture starts after setLanguage, so the count covers the lookup alone.
    testsupport::LogCapture log;
    // Thai's text for this key uses %s where English uses %d. The lookup therefore returns the
    // English text rather than the caller's fallback, and it logs the key once.
    EXPECT_EQ(manager()->getString(kTextStat1, "%d solved"), "%d puzzles solved");
    EXPECT_EQ(log.count("text_stat1"), 1);
}

TEST_F(LocalizeTest, StringIdsAndKeys)
{
    EXPECT_STREQ(LocalizeManager::getKey(kGameTapContinue), "game_tap_continue");
    // Id 203 gives the same key as kGameTapContinue, while 0 is reserved and -1, 244 and 100000
    // give an empty key.
    EXPECT_STREQ(LocalizeManager::getKey(203), "game_tap_continue");
    EXPECT_STREQ(LocalizeManager::getKey(242), "push_notification");
    EXPECT_STREQ(LocalizeManager::getKey(0), "");  // reserved
    EXPECT_STREQ(LocalizeManager::getKey(-1), "");
    EXPECT_STREQ(LocalizeManager::getKey(244), "");
    EXPECT_STREQ(LocalizeManager::getKey(100000), "");
    EXPECT_EQ(LocalizeManager::indexOfKey("menu_play"), 16);
    // For an empty or unknown key, indexOfKey returns kStringIdCount, one past the last id the
    // loop below visits.
    EXPECT_EQ(LocalizeManager::indexOfKey(""), kStringIdCount);
    EXPECT_EQ(LocalizeManager::indexOfKey("no_such_key"), kStringIdCount);
    // Id 300 has no key, so the caller's text comes back.
    EXPECT_EQ(manager()->getString(300, "Fallback"), "Fallback");
    int named = 0;
    // Counts the ids below kStringIdCount whose key is not empty.
    for (int id = 0; id < kStringIdCount; ++id) {
        named += LocalizeManager::getKey(id)[0] != '\0' ? 1 : 0;
    }
    EXPECT_EQ(named, 217);
}

TEST_F(LocalizeTest, LanguageIsRememberedAcrossLaunches)
{
    EXPECT_EQ(manager()->getCurrentLanguageId(), kEnglish);
    manager()->setLanguage(kJapanese);
    // setLanguage stores the id under CURRENT_LANG at once.
    EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey("CURRENT_LANG"), kJapanese);
    // After destroyInstance, manager() builds a new instance. That instance takes Japanese from
    // CURRENT_LANG and loads its table.
    LocalizeManager::destroyInstance();
    EXPECT_EQ(manager()->getCurrentLanguageId(), kJapanese);
    EXPECT_EQ(manager()->getString("menu_play", ""), "プレイ");
}

TEST_F(LocalizeTest, UnknownOrCurrentIdWritesNothing)
{
    manager()->setLanguage(kThai);
    UserDefault::getInstance()->setIntegerForKey("CURRENT_LANG", 77);
    // Setting the language that is already current writes nothing, so the 77 stored by hand stays.
    manager()->setLanguage(kThai);
    EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey("CURRENT_LANG"), 77);
    // An unknown id returns the first record, English, but leaves the current language and the
    // stored value as they were.
    const LanguageRecord record = manager()->setLanguage(42);
    EXPECT_EQ(record.id, kEnglish);
    EXPECT_EQ(manager()->getCurrentLanguageId(), kThai);
    EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey("CURRENT_LANG"), 77);
}

TEST_F(LocalizeTest, RestoreReadsTheSavedLanguageOnce)
{
    // The manager is created before CURRENT_LANG is written, so it has already read the saved
    // value. restoreLanguage then returns false and the language stays English.
    manager();
    UserDefault::getInstance()->setIntegerForKey("CURRENT_LANG", kThai);
    EXPECT_FALSE(manager()->restoreLanguage());
    EXPECT_EQ(manager()->getCurrentLanguageId(), kEnglish);
}

// A saved id the list no longer has leaves the first language's texts.
TEST_F(LocalizeTest, SavedIdNoLongerListed)
{
    // Id 15 is not in the list, so the manager uses the first language and its texts.
    UserDefault::getInstance()->setIntegerForKey("CURRENT_LANG", 15);
    EXPECT_EQ(manager()->getCurrentLanguageId(), kEnglish);
    EXPECT_EQ(manager()->getString("menu_settings", ""), "Settings");
}

TEST_F(LocalizeTest, WithoutLanguageListEveryTextIsTheFallback)
{
    LaunchOptions options;
    // The bundle and data folder point at an empty folder, and FileUtils is dropped so the next
    // file reads use these options.
    options.bundle = data.path();  // an empty folder
    options.dataDir = data.path();
    SimulatedDevice::setOptions(options);
    FileUtils::destroyInstance();
    // The capture starts before the manager is first used, so it sees the message naming the
    // missing localizes.plist.
    testsupport::LogCapture log;
    EXPECT_TRUE(manager()->getLanguages().empty());
    EXPECT_TRUE(log.contains("localizes.plist"));
    EXPECT_EQ(manager()->getString("menu_play", "Play"), "Play");
    // With no list loaded, setLanguage returns a record whose id is -1.
    EXPECT_EQ(manager()->setLanguage(3).id, -1);
    EXPECT_FALSE(manager()->isCurrentSuffix("th"));
    // With no table loaded, a label with a string id still shows its own text.
    LocalizeLabel* label = LocalizeLabel::create("Play", true, Size(), 0, 0, 18);
    label->setStringIndex(kMenuPlay);
    EXPECT_EQ(label->getString(), "Play");
}

// A label follows a language switch on its next entry, to Thai's font and back.
TEST_F(LocalizeTest, LiveLabelFollowsLanguageAndThaiFont)
{
    LocalizeLabel* label = LocalizeLabel::create("Settings", false, Size(), 0, 0, 18);
    label->setStringIndex(kMenuSettings);
    Scene* scene = runLayer(label);
    EXPECT_EQ(label->getString(), "Settings");
    // In English the label draws with the system font at 16, although 18 was passed to create.
    EXPECT_EQ(label->getLabelType(), Label::LabelType::STRING_TEXTURE);
    EXPECT_FLOAT_EQ(label->getSystemFontSize(), 16);

    manager()->setLanguage(kThai);
    // Removing the label and adding it back makes it enter the scene again, which is when it reads
    // the new language. The retain keeps it alive while it is out of the tree.
    label->retain();
    scene->removeChild(label);
    scene->addChild(label);
    label->release();
    EXPECT_EQ(label->getString(), "การตั้งค่า");
    EXPECT_TRUE(label->isUsingThaiFont());
    EXPECT_EQ(label->getLabelType(), Label::LabelType::TTF);
    EXPECT_EQ(label->getTTFConfig().fontFilePath, LocalizeLabel::kThaiFontFile);
    // The Thai TTF size is the system size plus three, so 19 against 16.
    EXPECT_FLOAT_EQ(label->getTTFConfig().fontSize, 19);

    manager()->setLanguage(kJapanese);
    // refresh applies the new language without the label leaving the scene.
    label->refresh();
    EXPECT_EQ(label->getString(), "設定");
    EXPECT_FALSE(label->isUsingThaiFont());
    EXPECT_EQ(label->getLabelType(), Label::LabelType::STRING_TEXTURE);
    EXPECT_EQ(label->getSystemFontName(), "Helvetica");
    EXPECT_FLOAT_EQ(label->getSystemFontSize(), 16);
}

// A label made in a language is measured in that language's face from the start: its size
// before it enters the scene is the size it draws at afterwards (Thai's face is larger).
TEST_F(LocalizeTest, NewLabelMeasuresInItsLanguageFontBeforeEnteringTheScene)
{
    struct Case {
        int language;
        const char* text;
        bool thaiFont;
    };
    // For both languages, the size measured before runLayer must equal the size after it, so the
    // face has to be chosen at creation.
    for (const Case& c : {Case{kThai, "การตั้งค่า", true}, Case{kJapanese, "設定", false}}) {
        SCOPED_TRACE(c.text);
        manager()->setLanguage(c.language);
        LocalizeLabel* label = LocalizeLabel::create(c.text, true, Size(), 0, 0, 18);
        EXPECT_EQ(label->isUsingThaiFont(), c.thaiFont);
        const Size before = label->getContentSize();
        runLayer(label);
        EXPECT_EQ(label->isUsingThaiFont(), c.thaiFont);
        EXPECT_FLOAT_EQ(label->getContentSize().width, before.width);
        EXPECT_FLOAT_EQ(label->getContentSize().height, before.height);
    }
}

// A label with a fit height draws a language's taller lines smaller, and the next language
// starts again from the full size.
TEST_F(LocalizeTest, FitHeightShrinksTallScriptsAndGrowsBack)
{
    constexpr float kRoom = 20;
    LocalizeLabel* label = LocalizeLabel::create("Settings", false, Size(200, kRoom), 0, 0, 18);
    label->setStringIndex(kMenuSettings);
    label->setFitHeight(kRoom);
    // Clears the box height for a moment to measure how tall the lines really are, then restores
    // it. The check is then on the text, not on the fixed box.
    auto heightOf = [label] {
        const Size box = label->getDimensions();
        label->setDimensions(box.width, 0);
        const float height = label->getContentSize().height;
        label->setDimensions(box.width, box.height);
        return height;
    };
    EXPECT_FLOAT_EQ(label->getSystemFontSize(), 16);
    EXPECT_LE(heightOf(), kRoom);

    manager()->setLanguage(kThai);
    label->refresh();
    EXPECT_EQ(label->getString(), "การตั้งค่า");
    ASSERT_TRUE(label->isUsingThaiFont());
    // Thai would start at 19, but here it must come out smaller while staying three above the
    // system size.
    EXPECT_LT(label->getTTFConfig().fontSize, 19);
    EXPECT_FLOAT_EQ(label->getTTFConfig().fontSize, label->getSystemFontSize() + 3);
    EXPECT_LE(heightOf(), kRoom);
    // The box keeps its set height, and only the font shrinks.
    EXPECT_FLOAT_EQ(label->getDimensions().height, kRoom);

    manager()->setLanguage(kEnglish);
    label->refresh();
    EXPECT_EQ(label->getString(), "Settings");
    EXPECT_FALSE(label->isUsingThaiFont());
    // Back in English the system size is 16 again, not the shrunk value.
    EXPECT_FLOAT_EQ(label->getSystemFontSize(), 16);
}

// A label without a string id keeps its text; an empty lookup keeps the text too.
TEST_F(LocalizeTest, LabelKeepsItsTextWithoutALookup)
{
    manager()->setLanguage(kJapanese);
    LocalizeLabel* plain = LocalizeLabel::create("Plain", true, Size(40, 20),
                                                 TextHAlignment::CENTER, TextVAlignment::TOP, 12);
    LocalizeLabel* empty = LocalizeLabel::create("Sound", true, Size(), 0, 0, 12);
    empty->setStringIndex(kMenuSound);
    // A label with no string id keeps its text and its alignment through refresh.
    plain->refresh();
    EXPECT_EQ(plain->getString(), "Plain");
    EXPECT_EQ(plain->getHorizontalAlignment(), TextHAlignment::CENTER);
    // The Japanese text for menu_sound is empty, so the label keeps Sound.
    EXPECT_EQ(empty->getString(), "Sound");
}

}  // namespace

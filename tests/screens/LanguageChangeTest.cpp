#include "engine/scene/Label.h"
#include "engine/widgets/TableViewCell.h"
#include "game/data/AppGlobals.h"
#include "game/data/Config.h"
#include "game/data/LocalizeKeys.h"
#include "game/data/LocalizeManager.h"
#include "game/data/LocalizeStringId.h"
#include "game/data/SecureConfig.h"
#include "game/screens/LanguageMenu.h"
#include "game/screens/MenuIndex.h"
#include "game/screens/MenuScene.h"
#include "game/ui/ArrowTableView.h"
#include "game/ui/MenuLayer.h"
#include "tests/screens/MenuTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace engine;
using namespace engine::extension;

namespace {

// Every text a label under the node shows: the label and all its parents visible.
void collectShownTexts(Node* node, std::set<std::string>* texts)
{
    if (node == nullptr || !node->isVisible()) {
        return;
    }
    if (auto* label = dynamic_cast<Label*>(node)) {
        if (!label->getString().empty()) {
            texts->insert(label->getString());
        }
    }
    for (Node* child : node->getChildren()) {
        collectShownTexts(child, texts);
    }
}

bool isLatinLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The words of a text without the numbers and punctuation that screens join to it ("Puzzle 9"
// reads as "Puzzle").
std::string wordsOf(const std::string& text)
{
    std::string words;
    for (char c : text) {
        if (isLatinLetter(c) || (static_cast<unsigned char>(c) & 0x80) != 0) {
            words += c;
        }
    }
    return words;
}

// Every key the game shows a text of.
std::vector<const char*> gameKeys()
{
    std::vector<const char*> keys(std::begin(localizekeys::kNamedKeys),
                                  std::end(localizekeys::kNamedKeys));
    for (int id = 0; id < kStringIdCount; ++id) {
        if (*LocalizeManager::getKey(id) != '\0') {
            keys.push_back(LocalizeManager::getKey(id));
        }
    }
    return keys;
}

class LanguageChange : public menutest::MenuFixture {
protected:
    // The texts the screen shows once the multiplexer has switched to it.
    std::set<std::string> shownTexts(int index)
    {
        MultiplexMenu* menus = scene->getMultiplex();
        menus->switchTo(index);
        advance(0.1f);
        std::set<std::string> texts;
        collectShownTexts(menus->getMenu(index), &texts);
        return texts;
    }

    // The player's way: the language menu's row of the language.
    void chooseInTheLanguageMenu(int language)
    {
        scene->getMultiplex()->switchTo(kScreenLanguage);
        advance(0.1f);
        auto* menu = dynamic_cast<LanguageMenu*>(screen(kScreenLanguage));
        ASSERT_NE(menu, nullptr);
        ArrowTableView* table = menu->getTableView();
        const int row = LanguageMenu::rowOfLanguage(language);
        menu->scrollToRow(row);
        TableViewCell* cell = table->cellAtIndex(row);
        ASSERT_NE(cell, nullptr);
        menu->tableCellTouched(table, cell);
        ASSERT_EQ(language, LocalizeManager::getInstance()->getCurrentLanguageId());
    }
};

// The screens are built once, in the language of the moment; after the player picks another
// language in the language menu, every text on every screen is in that language: a text that
// still reads as it did in English must be one the language writes the same way (a name, "OK").
TEST_F(LanguageChange, EveryScreenFollowsTheLanguageMenu)
{
    // The first visits after the policy: both tip bubbles are up, and the statistics show the
    // time of the last cloud save.
    showTipBubbles();
    Config* config = AppGlobals::getInstance()->config;
    ASSERT_NE(config->userDefaults, nullptr);
    config->userDefaults->setStringAt(Config::kLastCloudSaveTime, "2026-12-14 14:48:09");

    LocalizeManager* texts = LocalizeManager::getInstance();
    ASSERT_EQ(0, texts->getCurrentLanguageId());
    openMenus(kScreenMain);
    ASSERT_NE(scene, nullptr);
    std::map<int, std::set<std::string>> english;
    for (int index = 0; index < kScreenCount; ++index) {
        english[index] = shownTexts(index);
    }
    std::map<std::string, std::string> englishOf;
    for (const char* key : gameKeys()) {
        englishOf[key] = texts->getString(key, "");
    }
    // The bubble and the last-saved line were among them, in English.
    EXPECT_EQ(1u, english[kScreenMain].count(englishOf[localizekeys::kSettingsTooltip]));
    EXPECT_EQ(1u, english[kScreenSettings].count(englishOf[localizekeys::kThemesTooltip]));
    // The menus' own cloud save may have written its time over the one set here.
    EXPECT_EQ(1, std::count_if(english[kScreenStatistics].begin(), english[kScreenStatistics].end(),
                               [](const std::string& text) {
                                   return text.rfind("Last game data saved: 20", 0) == 0;
                               }));

    for (const LanguageRecord& language : texts->getLanguages()) {
        if (language.id == 0) {
            continue;
        }
        SCOPED_TRACE(language.suffix);
        chooseInTheLanguageMenu(language.id);
        std::set<std::string> shared;  // the words of texts this language writes as English does
        for (const LanguageRecord& listed : texts->getLanguages()) {
            shared.insert(wordsOf(listed.name));
        }
        for (const auto& [key, text] : englishOf) {
            if (texts->getString(key.c_str(), "") == text) {
                shared.insert(wordsOf(text));
            }
        }
        for (int index = 0; index < kScreenCount; ++index) {
            for (const std::string& text : shownTexts(index)) {
                const std::string words = wordsOf(text);
                if (english[index].count(text) != 0 && !words.empty() && shared.count(words) == 0) {
                    ADD_FAILURE() << "screen " << index << " still shows \"" << text << "\"";
                }
            }
        }
    }
    chooseInTheLanguageMenu(0);
}

}  // namespace

// Each text fits the box the game draws it in, at the size it draws it, in every language.
#include "engine/platform/linux/TextRenderer.h"
#include "game/data/PluralRules.h"
#include "game/play/Achievements.h"
#include "game/screens/MainMenu.h"
#include "tests/texts/ShippedTexts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

using namespace textstest;

namespace {

// Panel and button art the boxes below derive from (points).
constexpr float kDialogW = 280, kDialogH = 200;        // "dialog_result"
constexpr float kLargePanelW = 300, kLargePanelH = 380;  // "dialog_daily_reward"
constexpr float kWoodButtonW = 160;                      // "btn_lightwood"
constexpr float kNewBadgeW = 40;                         // "new_puzzle_pack"
constexpr float kAcceptButtonW = 200;                    // "btn_accept_continue"
constexpr float kDailyButtonW = 160;                     // "btn_daily"
constexpr float kSmallButtonW = 120;                     // "btn_stat_reset"
constexpr float kRewardPitch = 0.9f * 50 + kLargePanelW / 25 - 4;  // "icon_hintspack" apart
constexpr float kCheckIconW = 24;                        // "check_box_on"
constexpr float kScreenW = 320;
constexpr float kAlertW = kDialogW - 20, kAlertH = kDialogH - 30;  // an alert's message box

// Every language whose labels switch to the Thai font at the system size + 3.
constexpr const char* kThaiSuffix = "th";
// The language whose policy, rate and thanks dialogs use 19 pt instead of 18 pt.
constexpr int kLargerDialogFontLanguage = 13;

struct Box {
    const char* where;
    std::vector<std::string> parts;  // "@key" is the key's text, anything else is literal
    float size;                      // the size the caller gives the label
    float width;                     // points
    float height;                    // points; 0: one line, no wrapping
    bool systemSize = true;          // false: a plain label, drawn at the size as given
    float largerSize = 0;            // the size in the language with larger dialog fonts
    float largerHeight = 0;
};

// Boxes of the phone layout (the tablet's fonts are smaller or its boxes the same).
std::vector<Box> boxes()
{
    const float alertW = kAlertW, alertH = kAlertH;
    const float popupW = kDialogW - 30, popupH = kDialogH - 92;
    // The policy text hangs from 0.31 of its height under the panel's middle and must end
    // above the link row (0.35 of the panel, 0.32 in the larger-font language).
    const float policyBox = kLargePanelH - 30;
    const float policyTop = kLargePanelH / 2 - 0.31f * policyBox + policyBox / 2;
    const float policyH = policyTop - 0.35f * kLargePanelH - 12;
    const float policyLargerH = policyTop - 0.32f * kLargePanelH - 12;
    std::vector<Box> list = {
        {"alert button", {"@dlg_yes"}, 18, 60, 40},
        {"alert button", {"@dlg_no"}, 18, 60, 40},
        {"alert button", {"@dlg_ok"}, 18, 60, 40},
        {"alert message", {"@dlg_update_desc"}, 18, alertW, alertH},
        {"alert message", {"@dlg_hint_confirm_text"}, 18, alertW, alertH},
        {"alert message", {"@dlg_hint_disable_confirm"}, 18, alertW, alertH},
        {"alert message", {"@dlg_hint_undo_confirm"}, 18, alertW, alertH},
        {"alert message", {"@dlg_puzzle_progress_confirm"}, 18, alertW, alertH},
        {"alert message", {"@dlg_reset_stats_confirm"}, 18, alertW, alertH},
        {"alert message", {"@dlg_save_stats_error"}, 18, alertW, alertH},
        {"alert message", {"@dlg_save_stats_on_confirm"}, 18, alertW, alertH},
        {"alert message", {"@dlg_save_stats_off_confirm"}, 18, alertW, alertH},
        {"alert message", {"@dlg_hint_no_move"}, 18, alertW, alertH},
        {"alert message", {"@dlg_hint_not_used"}, 18, alertW, alertH},
        // Between the title and the check box row of the restart question.
        {"restart message", {"@game_reset_des"}, 18, alertW, 64},
        {"restart message", {"@game_reset_confirm"}, 18, alertW, 64},
        {"check box caption", {"@dlg_never"}, 16, kDialogW - 2 * kCheckIconW - 10, 0},
        {"popup message", {"@tutorial_congrats1"}, 16, popupW, popupH},
        {"popup message", {"@tutorial_congrats2"}, 16, popupW, popupH},
        {"introduction", {"@tutorial_welcome"}, 18, popupW, popupH},
        {"introduction", {"@tutorial_hint_des"}, 18, popupW, popupH},
        {"tutorial complete", {"@tutorial_completed_des"}, 18, popupW, popupH},
        {"continue hint", {"@game_tap_continue"}, 14, kDialogW - 20, 0},
        {"lesson page", {"@tutorial_goal_des1"}, 12, 300, 46},
        {"lesson page", {"@tutorial_goal_des2"}, 12, 300, 46},
        {"lesson page", {"@tutorial_horizontal"}, 12, 300, 46},
        {"lesson page", {"@tutorial_vertical"}, 12, 300, 46},
        {"lesson page", {"@tutorial_challenge"}, 12, 300, 46},
        {"lesson page", {"@tutorial_solve_des"}, 12, 300, 46},
        {"lesson page", {"@tutorial_hint_button_des"}, 12, 300, 46},
        {"untitled page", {"@game_hint_tutorial1"}, 12, 300, 58},
        {"untitled page", {"@game_hint_tutorial2"}, 12, 300, 58},
        {"untitled page", {"@game_hint_tutorial3"}, 12, 300, 58},
        {"untitled page", {"@game_undo_tutorial"}, 12, 300, 58},
        {"mode title", {"@menu_relax_mode"}, 18, 215, 22},
        {"mode title", {"@menu_challenge_mode"}, 18, 215, 22},
        {"mode title", {"@menu_daily_puzzle_mode"}, 18, 215, 22},
        {"mode description", {"@menu_relax_desc"}, 14, 215, 38},
        {"mode description", {"@menu_challenge_desc"}, 14, 215, 38},
        {"mode description", {"@menu_daily_puzzle_desc"}, 14, 215, 38},
        {"daily reward", {"@menu_daily_reward_des"}, 16, kDialogW - 20, kDialogH / 3},
        {"daily reward", {"@menu_daily_reward_des_complete"}, 16, kDialogW - 20, kDialogH / 3},
        {"daily button", {"@menu_daily_reward_claim_hint"}, 18, kDailyButtonW - 12, 0},
        // Under the day icons, drawn at 0.9 of the size, keeping 4 pt from their neighbours.
        {"reward day", {"@daily_reward_day"}, 14, kRewardPitch / 0.9f, 0},
        {"reward day", {"@daily_reward_hints"}, 14, kRewardPitch / 0.9f, 0},
        {"policy text", {"@policy_text1"}, 18, kLargePanelW - 20, policyH, true, 19, policyLargerH},
        {"policy title", {"@policy_title"}, 18, kLargePanelW - 20, 0, true, 19},
        {"policy button", {"@policy_accept"}, 18, kAcceptButtonW - 16, 0, true, 19},
        {"result line", {"@game_best_solution"}, 14, kDialogW - 10, 0},
        // The longest counts of moves, in each form a language gives them.
        {"result line", {"@game_solved_puzzle_in", " ", "#game_moves_count:9999"}, 14, kDialogW - 10, 0},
        {"result line", {"@game_solved_puzzle_in", " ", "#game_moves_count:9991"}, 14, kDialogW - 10, 0},
        {"result line", {"@game_solved_puzzle_in", " ", "#game_moves_count:9992"}, 14, kDialogW - 10, 0},
        {"result caption", {"@game_perfect"}, 14, kDialogW / 2, 0},
        {"result caption", {"@game_previous_record"}, 14, kDialogW / 2, 0},
        {"result caption", {"@game_hint_awarded"}, 14, kDialogW / 2, 0},
        {"result value", {" ", "#game_moves_count:9999"}, 14, kDialogW / 2, 0},
        {"result value", {" ", "#game_moves_count:9991"}, 14, kDialogW / 2, 0},
        {"result value", {" ", "#game_moves_count:9992"}, 14, kDialogW / 2, 0},
        {"puzzle row", {"@game_your_record", " 12 / ", "@game_perfect", " 10"}, 14, 240, 0},
        {"play caption", {"@game_moves"}, 18, 120, 0},
        {"play caption", {"@game_puzzle", " 100"}, 18, 120, 0},
        {"play record", {"@game_record", " 10/12"}, 18, 140, 0},
        // The statistics screen's reset button.
        {"small button", {"@menu_reset_stats"}, 18, kSmallButtonW - 16, 0},
        {"option check box", {"@confirmation_dialog"}, 14, kWoodButtonW - 1.7f * kCheckIconW, 0},
        // The notification opt-in's message, between the title and the icon under it.
        {"opt-in message", {"@dlg_notify_option"}, 14, 0.92f * kDialogW, 50},
        // The rating prompt's title, and its message between the art and the star buttons;
        // the thanks above its OK button.
        {"rating title", {"@dlg_rate_title"}, 18, kLargePanelW - 40, 0, true, 19},
        {"rating message", {"@dlg_rate_message"}, 16, kLargePanelW - 20, 63, true, 17, 63},
        {"thanks message", {"@dlg_thanks_message"}, 16, kLargePanelW - 20, 100, true, 17, 100},
        {"option check box", {"@push_notification"}, 14, kWoodButtonW - 1.7f * kCheckIconW, 0},
    };
    for (const char* key :
         {"dlg_update", "dlg_save_stats", "dlg_hint_confirm", "dlg_hint_progress", "reset",
          "menu_daily_reward", "dlg_notification", "game_well_done", "game_good",
          "game_puzzle_master", "game_puzzle_solved", "menu_help", "menu_tutorial",
          "tutorial_completed", "game_menu", "dlg_save_failed_title",
          "dlg_stats_save_failed_title", "dlg_settings_save_failed_title"}) {
        list.push_back({"dialog title", {std::string("@") + key}, 18, kDialogW - 40, 0});
    }
    for (const char* key : {"instructions_goal", "instructions_horizontal", "instructions_vertical",
                            "tutorial_solve", "tutorial_hint_button"}) {
        list.push_back({"lesson title", {std::string("@") + key}, 14, 300, 0});
    }
    // The bar's title sits between the back button and the right edge's icons.
    for (const char* key :
         {"menu_language", "menu_settings", "advanced_settings", "menu_select_mode",
          "menu_puzzle_packs", "menu_select_theme", "menu_statistics", "menu_tutorial",
          "menu_credits", "pack_name_dailypuzzle", "menu_achievements"}) {
        list.push_back({"navigation title", {std::string("@") + key}, 18, kScreenW - 2 * 52, 0});
    }
    for (const char* key : {"menu_play", "menu_puzzles", "menu_statistics", "menu_tutorial",
                            "advanced_settings", "game_menu_resume", "game_menu_restart",
                            "game_main_menu"}) {
        list.push_back({"wood button", {std::string("@") + key}, 18, kWoodButtonW - 16, 0});
    }
    // The main menu's Play and Puzzles buttons carry a "new" badge (40 pt wide, its body 1 pt
    // in from its left edge) at their right end, over the caption's upper half: the centred
    // caption must end before it.
    const float badgeLeft = 0.95f * kWoodButtonW - kNewBadgeW + 1;
    for (const char* key : {"menu_play", "menu_puzzles"}) {
        list.push_back({"badged button", {std::string("@") + key}, 18,
                        2 * (badgeLeft - kWoodButtonW / 2), 0});
    }
    for (const char* key : {"pack_name_starter_pack", "pack_name_beginner",
                            "pack_name_intermediate", "pack_name_advanced", "pack_name_expert",
                            "pack_name_original_free", "subpack_name_beginner",
                            "subpack_name_intermediate", "subpack_name_original",
                            "subpack_name_free", "subpack_name_bonus",
                            "subpack_name_expansion_15"}) {
        list.push_back({"pack row", {std::string("@") + key}, 18, 240, 0});
    }
    // The achievements screen's rows (the title and the description leave room for the earned
    // check mark; the description has what the title and the bar leave of an 80-point row) and
    // the banner that drops in when one is earned.
    list.push_back({"banner caption", {"@achievement_unlocked"}, 12, 230, 0});
    for (int a = 0; a < achievements::kCount; ++a) {
        const auto achievement = static_cast<achievements::Achievement>(a);
        const std::string title = "@" + achievements::titleKey(achievement);
        list.push_back({"achievement title", {title}, 16, 200, 0});
        list.push_back({"banner title", {title}, 17, 230, 0});
        const std::string description = "@" + achievements::descriptionKey(achievement);
        list.push_back({"achievement description", {description}, 13, 200, 39});
    }
    char key[32];
    for (int theme = 1; theme <= 20; ++theme) {
        std::snprintf(key, sizeof key, "@theme_%02d", theme);
        list.push_back({"theme title", {key}, 18, 0.59f * 300, 0});
        std::snprintf(key, sizeof key, "@theme_des_%02d", theme);
        list.push_back({"theme description", {key}, 14, 0.59f * 300, 96});
    }
    return list;
}

constexpr float kPixelsPerPoint = 2.0f;  // the phone's art scale
constexpr float kSlack = 1.0f;           // pixels

struct Measure {
    float width = 0;
    float height = 0;
};

Measure measure(const std::string& text, const std::string& font, float pixels, float wrapWidth)
{
    engine::TextStyle style;
    style.fontName = font;
    style.fontSize = pixels;
    style.width = static_cast<unsigned>(wrapWidth);
    engine::TextBitmap bitmap;
    if (!engine::TextRenderer::render(text.c_str(), style, &bitmap)) {
        return {};
    }
    return {static_cast<float>(bitmap.width), static_cast<float>(bitmap.height)};
}

// Where the system font's renderer may break a line: around ideographs.
bool breaksAround(char32_t c)
{
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFF00 && c <= 0xFFEF);
}

// The pieces a line can never be broken inside.
std::vector<std::string> unbreakable(const std::string& text, bool breakIdeographs)
{
    std::vector<std::string> pieces(1);
    for (char32_t c : codePoints(text)) {
        if (c == ' ' || c == '\n' || c == 0x200B) {
            pieces.emplace_back();
        } else if (breakIdeographs && breaksAround(c)) {
            pieces.push_back(utf8(c));
            pieces.emplace_back();
        } else {
            pieces.back() += utf8(c);
        }
    }
    return pieces;
}

std::string compose(const Box& box, const ShippedLanguage& language)
{
    std::string text;
    for (const std::string& part : box.parts) {
        if (part[0] == '#') {
            // "#base:N": the counted text of N, in the form the language's rule gives it.
            const size_t colon = part.find(':');
            const std::string number = part.substr(colon + 1);
            std::string counted = language.texts.at(pluralrules::countedKey(
                part.substr(1, colon - 1),
                pluralrules::categoryOf(language.suffix, std::stoll(number))));
            counted.replace(counted.find("%d"), 2, number);
            text += counted;
            continue;
        }
        text += part[0] == '@' ? language.texts.at(part.substr(1)) : part;
    }
    if (text.find('%') != std::string::npos) {
        // The daily reward's days left and its plural ending, empty outside English.
        char formatted[512];
        std::snprintf(formatted, sizeof formatted, text.c_str(), 4,
                      language.suffix == "en" ? "s" : "");
        text = formatted;
    }
    return text;
}

// The complaint about a text that does not fit, or "". With wholeLines, a box with a height
// must hold the text's lines at the script's own line height: a label cuts whatever runs past
// its box's foot.
std::string checkFit(const Box& box, const ShippedLanguage& language, bool wholeLines = false)
{
    const std::string text = compose(box, language);
    const bool larger = language.id == kLargerDialogFontLanguage && box.largerSize > 0;
    float size = larger ? box.largerSize : box.size;
    const float height = larger && box.largerHeight > 0 ? box.largerHeight : box.height;
    std::string font = "Helvetica-Bold";
    const bool thai = language.suffix == kThaiSuffix && box.systemSize;
    if (box.systemSize) {
        size -= 2;
    }
    if (thai) {
        font = "font/ThaiBold.ttf";
        size += 3;
    }
    const float pixels = size * kPixelsPerPoint;
    const float width = box.width * kPixelsPerPoint;
    for (const std::string& piece : unbreakable(text, !thai)) {
        const Measure m = measure(piece, font, pixels, 0);
        if (m.width > width + kSlack) {
            return "\"" + piece + "\" is wider than the box";
        }
    }
    if (box.height == 0) {
        const Measure m = measure(text, font, pixels, 0);
        if (text.find('\n') != std::string::npos || m.width > width + kSlack) {
            return "does not fit on one line of " + std::to_string(box.width) + " pt: " +
                   std::to_string(m.width / kPixelsPerPoint);
        }
        return "";
    }
    // The boxes are as tall as a number of Latin lines; scripts with taller lines (CJK, the
    // Thai face) may take as many lines, their extra leading overhanging the box.
    const float latinLine = measure("Ag", "Helvetica-Bold", pixels, 0).height;
    std::string oneLine = text;
    std::replace(oneLine.begin(), oneLine.end(), '\n', ' ');
    const float ownLine = measure(oneLine, font, pixels, 0).height;
    const int allowed = std::max(1, static_cast<int>((height * kPixelsPerPoint + kSlack) / latinLine));
    const float drawn = measure(text, font, pixels, width).height;
    const int lines = static_cast<int>(std::lround(drawn / ownLine));
    if (lines > allowed) {
        return "needs " + std::to_string(lines) + " lines where " + std::to_string(allowed) +
               " fit";
    }
    if (wholeLines && drawn > height * kPixelsPerPoint + kSlack) {
        return "is " + std::to_string(drawn / kPixelsPerPoint) + " pt tall in a box of " +
               std::to_string(height) + " pt";
    }
    return "";
}

class TextFit : public ::testing::Test {
protected:
    void SetUp() override { engine::TextRenderer::setFontDirectory(bundleDir() + "/font"); }
    void TearDown() override { engine::TextRenderer::setFontDirectory(""); }
};

}  // namespace

TEST_F(TextFit, EveryTextFitsItsBoxInEveryLanguage)
{
    ASSERT_FALSE(shippedLanguages().empty());
    for (const ShippedLanguage& language : shippedLanguages()) {
        for (const Box& box : boxes()) {
            const std::string complaint = checkFit(box, language);
            EXPECT_EQ(complaint, "") << language.fileName << ", " << box.where << " "
                                     << box.parts[0] << ": " << compose(box, language);
        }
    }
}

// Kana, kanji and the Thai face draw taller lines than Latin: their texts must still end
// inside the box, or the label cuts the last line. (The mode chooser's labels draw a taller
// text smaller by themselves, and the statistics screen its texts.)
TEST_F(TextFit, TallScriptsEndInsideTheirBox)
{
    for (const ShippedLanguage& language : shippedLanguages()) {
        for (const Box& box : boxes()) {
            // An achievement's description is drawn smaller where a script's taller lines
            // would overrun the room its title and bar leave (the Thai face needs that).
            const std::string where = box.where;
            if (box.height == 0 || where.rfind("mode ", 0) == 0 ||
                where == "achievement description") {
                continue;
            }
            const std::string complaint = checkFit(box, language, true);
            EXPECT_EQ(complaint, "") << language.fileName << ", " << box.where << " "
                                     << box.parts[0] << ": " << compose(box, language);
        }
    }
}

// The exit question is composed from a text and the game's name: in every language it names
// the game once, as one question (no "really quit: Parvolux?"), and fits the alert -- also
// with the extra space the question gets when it comes from the privacy notice.
TEST_F(TextFit, ExitQuestionNamesTheGameOnceAndFits)
{
    const std::string name = "Parvolux";
    for (const ShippedLanguage& language : shippedLanguages()) {
        for (const std::string separator : {"", " "}) {
            const std::string question =
                MainMenu::exitQuestion(language.texts.at("dlg_exit_confirm"), separator);
            SCOPED_TRACE(language.fileName + ": " + question);
            const std::size_t at = question.find(name);
            ASSERT_NE(at, std::string::npos);
            EXPECT_EQ(question.find(name, at + 1), std::string::npos) << "named twice";
            const std::u32string before = codePoints(question.substr(0, at));
            std::u32string trimmed = before;
            while (!trimmed.empty() && trimmed.back() == U' ') {
                trimmed.pop_back();
            }
            EXPECT_TRUE(trimmed.empty() || (trimmed.back() != U':' && trimmed.back() != U'\uFF1A'))
                << "the name follows a colon";
            const std::u32string all = codePoints(question);
            EXPECT_TRUE(all.back() == U'?' || all.back() == U'\uFF1F') << "not a question";
            EXPECT_EQ(std::count(all.begin(), all.end(), U'?') +
                          std::count(all.begin(), all.end(), U'\uFF1F'),
                      1)
                << "more than one question";
            const Box box{"exit question", {question}, 18, kAlertW, kAlertH};
            EXPECT_EQ(checkFit(box, language), "");
            EXPECT_EQ(checkFit(box, language, true), "");
        }
    }
}

// The notices that progress, statistics or settings cannot be saved name the folder, which
// the game lets break after each "/": with a long folder of a desktop's data, each fits the
// alert in every language.
TEST_F(TextFit, SaveNoticeWithItsFolderFitsTheAlert)
{
    const std::string folder = "/home/a-player-with-a-long-name/.local/share/parvolux/Documents/";
    std::string breakable;
    for (char c : folder) {
        breakable += c;
        if (c == '/') {
            breakable += "\u200B";
        }
    }
    for (const ShippedLanguage& language : shippedLanguages()) {
        for (const char* key :
             {"dlg_save_failed", "dlg_stats_save_failed", "dlg_settings_save_failed"}) {
            std::string text = language.texts.at(key);
            const std::size_t at = text.find("%s");
            ASSERT_NE(at, std::string::npos) << language.fileName << " " << key;
            text.replace(at, 2, breakable);
            const Box box{"save notice", {text}, 18, kAlertW, kAlertH};
            EXPECT_EQ(checkFit(box, language), "") << language.fileName << ": " << text;
            EXPECT_EQ(checkFit(box, language, true), "") << language.fileName << ": " << text;
        }
    }
}

// The language menu's names are plain 18 pt labels, centred in a 300 pt row with the check
// mark at its right end.
TEST_F(TextFit, EveryLanguageNameFitsItsRow)
{
    for (const ShippedLanguage& language : shippedLanguages()) {
        Box row{"language row", {language.name}, 18, 300 - 2 * 40, 0, false};
        EXPECT_EQ(checkFit(row, language), "") << language.name;
    }
}

// The tip bubbles' captions are unwrapped labels of two lines, each of which must stay inside
// the 200 pt bubble (5 pt of its rim on either side) at 11 pt.
TEST_F(TextFit, TipBubbleCaptionsFitTheBubble)
{
    constexpr float kBubbleW = 200, kRim = 5;
    for (const ShippedLanguage& language : shippedLanguages()) {
        for (const char* key : {"tooltip_settings", "tooltip_themes"}) {
            const std::string& text = language.texts.at(key);
            SCOPED_TRACE(language.fileName + ", " + key + ": " + text);
            const std::size_t split = text.find('\n');
            ASSERT_NE(split, std::string::npos) << "one line where the bubble holds two";
            EXPECT_EQ(text.find('\n', split + 1), std::string::npos) << "more than two lines";
            for (const std::string& line : {text.substr(0, split), text.substr(split + 1)}) {
                Box box{"tip bubble line", {line}, 11, kBubbleW - 2 * kRim, 0};
                EXPECT_EQ(checkFit(box, language), "") << line;
            }
        }
    }
}

// The statistics texts are filled with the largest counts a player can reach and drawn in
// their 220 x 90 pt box at 12 pt.
TEST_F(TextFit, StatisticsFitTheirBox)
{
    for (const ShippedLanguage& language : shippedLanguages()) {
        SCOPED_TRACE(language.fileName);
        const bool english = language.suffix == "en";
        char totals[512];
        std::snprintf(totals, sizeof totals, language.texts.at("text_stat1").c_str(), 1234,
                      english ? "s" : "", 123456, english ? "s" : "", 1234, english ? "s" : "");
        char packs[512];
        // Starter, intermediate, advanced, expert, original and beginner packs at their sizes.
        std::snprintf(packs, sizeof packs, language.texts.at("text_stat2").c_str(), 60, 60,
                      2000, 2000, 1000, 1000, 800, 800, 1000, 1000, 4000, 4000);
        char fixedBlock[512];
        std::snprintf(fixedBlock, sizeof fixedBlock, language.texts.at("text_stat3").c_str(), 600,
                      600);
        for (const std::string& text :
             {std::string(totals), std::string(packs), std::string(fixedBlock)}) {
            Box box{"statistics", {text}, 12, 220, 90};
            EXPECT_EQ(checkFit(box, language), "") << text;
            // Each line stays one line. A line of two packs (where six lines of the script
            // would be too tall) may make the screen draw the text smaller instead; the
            // statistics screen's own test measures that.
            std::size_t lines = 0;
            std::size_t start = 0;
            while (start <= text.size()) {
                const std::size_t end = std::min(text.find('\n', start), text.size());
                const std::string one = text.substr(start, end - start);
                Box line{"statistics line", {one}, 12, 220, 0};
                if (std::count(one.begin(), one.end(), '/') < 2) {
                    EXPECT_EQ(checkFit(line, language), "") << one;
                }
                start = end + 1;
                ++lines;
            }
            EXPECT_LE(lines, 6u);
        }
    }
}

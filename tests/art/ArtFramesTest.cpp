/*
 * Checks the generated bundle against the frame names and geometry the game relies on, using the
 * cached sheets and decoded pages from ArtBundle. Frame names come from a fixed list and from each
 * theme file, expanded the way the play screen builds them. Each name must exist at both scales,
 * lie in a sheet that is loaded with the theme, and have the same size in points. Further tests
 * check block cell sizes, page limits against the decoded PNGs, paired full-screen images, the
 * loading bar's two halves, background board placement and the contrast of text against the art
 * behind it.
 */
#include "ArtBundle.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace arttest;

namespace {

// Every frame the game asks for by a fixed name, whatever the theme.
const char* const kFixedFrames[] = {
    "achievement_banner", "achievement_earned", "achievement_locked", "alert", "arrow_horz",
    "arrow_vert", "btn_4star", "btn_4star_selected", "btn_5star", "btn_5star_selected",
    "btn_accept_continue", "btn_accept_continue_selected", "btn_achivement",
    "btn_achivement_selected", "btn_close", "btn_close_selected", "btn_cloudsave",
    "btn_cloudsave_disabled", "btn_cloudsave_selected", "btn_daily", "btn_daily_disabled",
    "btn_daily_selected", "btn_fb", "btn_fb_selected", "btn_guide", "btn_lightwood",
    "btn_lightwood_disabled", "btn_lightwood_selected", "btn_moregame", "btn_moregame_selected",
    "btn_navback", "btn_navback_selected", "btn_option", "btn_option_selected", "btn_result_next",
    "btn_result_next_selected", "btn_result_puzzle", "btn_result_puzzle_selected",
    "btn_result_retry", "btn_result_retry_selected", "btn_skip", "btn_skip_selected",
    "btn_sound_off", "btn_sound_on", "btn_sound_selected", "btn_start", "btn_start_selected",
    "btn_stat_reset", "btn_stat_reset_disabled", "btn_stat_reset_selected", "btn_support",
    "btn_support_selected", "btn_theme", "btn_theme_selected", "cell_arrow_down", "cell_arrow_up",
    "cellstar1", "cellstar2", "cellstar3", "challenge_guide", "check_box_off", "check_box_on",
    "checkmark", "cleared", "dialog_daily_reward", "dialog_daily_reward_line", "dialog_menu",
    "dialog_menu_header", "dialog_preview_bottomcell", "dialog_preview_midcell",
    "dialog_preview_topcell", "dialog_result", "dialog_tutorial", "fx_ray", "hintguide_down",
    "hintguide_horz_red", "hintguide_left", "hintguide_right", "hintguide_up", "ico_hint",
    "icon_challenge", "icon_daily_reward", "icon_daily_reward_selected", "icon_dailypuzzle",
    "icon_disconnect", "icon_hintspack", "icon_language", "icon_language_selected", "icon_profile",
    "icon_relax", "lightbar", "line_horz", "line_vert", "mark_white", "new_puzzle_pack", "rateus",
    "star1", "star2", "star3", "table_bottomcell", "table_bottomcell70",
    "table_bottomcell70_selected", "table_challengeicon", "table_midcell", "table_midcell70",
    "table_midcell70_selected", "table_relaxicon", "table_separator70", "table_topcell",
    "table_topcell70", "table_topcell70_selected", "theme_bottomcell", "theme_midcell",
    "theme_selected", "theme_topcell", "theme_unselected", "title", "titlebg", "tooltip", "topbar",
    "topbar_long", "touch", "waiting_alert",
    // The plain forms a theme may replace: the fallback of every theme, and daily mode's marks.
    "btn_hint", "btn_hint_disabled", "btn_hint_selected", "btn_navleft", "btn_navleft_selected",
    "btn_navright", "btn_navright_selected", "btn_pause", "btn_pause_selected", "btn_reset",
    "btn_reset_disabled", "btn_reset_selected", "btn_undo", "btn_undo_disabled",
    "btn_undo_selected", "challengeui", "exit", "hintguide_horz", "hintguide_vert"};

// Sheets loaded whatever the theme is. A frame in one of them passes the loaded check for every
// theme.
const char* const kCommonSheets[] = {"common-0.plist", "common-1.plist", "common-2.plist",
                                     "common-3.plist", "common-4.plist", "common-5.plist",
                                     "common-6.plist"};

// Exact file-name comparison against kCommonSheets, e.g. common-3.plist matches while
// common-7.plist does not.
bool isCommon(const std::string& sheet)
{
    for (const char* common : kCommonSheets) {
        if (sheet == common) {
            return true;
        }
    }
    return false;
}

// The frame, found in one of the sheets loaded while the theme is current, has the same size
// in points at both scales.
void expectFrameForTheme(const std::string& name, const std::vector<std::string>& resources)
{
    // Width and height in points, indexed by scale in kScales order.
    double points[2][2] = {};
    for (int s = 0; s < 2; ++s) {
        const Scale& scale = kScales[s];
        const ScaleArt& art = scaleArt(scale);
        const auto frame = art.frames.find(name);
        // ASSERT_NE returns only from this helper, so the calling loop goes on with its next name.
        ASSERT_NE(frame, art.frames.end()) << name << " is missing in " << scale.folder;
        // A theme-specific sheet counts as loaded only if the theme's Resources list names it. An
        // empty list leaves only the common sheets.
        const bool loaded = isCommon(frame->second.sheet) ||
                            std::find(resources.begin(), resources.end(), frame->second.sheet) !=
                                resources.end();
        EXPECT_TRUE(loaded) << name << " lies in " << frame->second.sheet
                            << ", which is not loaded with the theme";
        // Pixels over the scale's factor: a 100-pixel-wide frame at hd (factor 2) is 50 points, so
        // ipad (factor 4) needs 200 pixels. Dividing a whole number by 2 or 4 is exact in double,
        // so the exact EXPECT_EQ below is sound.
        points[s][0] = static_cast<double>(frame->second.width) / scale.factor;
        points[s][1] = static_cast<double>(frame->second.height) / scale.factor;
    }
    EXPECT_EQ(points[0][0], points[1][0]) << name << " width differs between the scales";
    EXPECT_EQ(points[0][1], points[1][1]) << name << " height differs between the scales";
}

std::vector<std::string> resourcesOf(const engine::ValueMap& theme)
{
    std::vector<std::string> sheets;
    // A theme without Resources gets an empty list, so only common sheets count as loaded for it.
    const auto it = theme.find("Resources");
    if (it != theme.end()) {
        for (const engine::Value& v : it->second.asValueVector()) {
            sheets.push_back(v.asString());
        }
    }
    return sheets;
}

// The names the play screen asks for under a theme, expanded as the theme manager does.
std::vector<std::string> themeFrameNames(const engine::ValueMap& theme)
{
    // atoi gives 0 for an absent or non-numeric ID, so such a theme is expanded with id 0.
    const int id = std::atoi(text(theme, "ID").c_str());
    std::vector<std::string> names;
    // Block names are "b", the id, then four digits: for id 3 these run from b31000 to b33010.
    for (const char* block : {"1000", "1010", "2000", "2010", "2100", "2110", "3000", "3010"}) {
        names.push_back("b" + std::to_string(id) + block);
    }
    const std::string nav = text(theme, "NavigateButton");
    for (const char* base : {"btn_navleft", "btn_navleft_selected", "btn_navright",
                             "btn_navright_selected"}) {
        // An empty NavigateButton keeps the plain name. Otherwise the value is a prefix joined
        // with a dash, so "wood" gives wood-btn_navleft.
        names.push_back(nav.empty() ? base : nav + "-" + base);
    }
    const std::string game = text(theme, "GameButton");
    for (const char* base : {"btn_pause", "btn_pause_selected", "btn_undo", "btn_undo_selected",
                             "btn_undo_disabled", "btn_reset", "btn_reset_selected",
                             "btn_reset_disabled", "btn_hint", "btn_hint_selected",
                             "btn_hint_disabled"}) {
        names.push_back(game.empty() ? base : game + "-" + base);
    }
    const std::string overlay = text(theme, "GameButtonOverlay");
    if (!overlay.empty()) {
        for (const char* base : {"pause", "hint", "undo", "reset"}) {
            // The overlay is a prefix joined with an underscore and has no plain fallback: "x"
            // adds x_pause, x_hint, x_undo and x_reset.
            names.push_back(overlay + "_" + base);
        }
    }
    const std::string hint = text(theme, "HintGuide");
    for (const char* base : {"hintguide_horz", "hintguide_vert"}) {
        // HintGuide is a suffix rather than a prefix: "red" gives hintguide_horz_red.
        names.push_back(hint.empty() ? base : std::string(base) + "_" + hint);
    }
    const std::string challenge = text(theme, "ChallengeUI");
    names.push_back(challenge.empty() ? "challengeui" : challenge);
    // Ids 6 and up add the four frames named by these keys. An absent key adds "", which the
    // caller's ASSERT_FALSE stops.
    if (id >= 6) {
        for (const char* key : {"right_n", "right_f", "left_n", "left_f"}) {
            names.push_back(text(theme, key));
        }
    }
    if (id == 15) {
        names.push_back("goboard_pattern");
    }
    return names;
}

}  // namespace

TEST(ArtFrames, FixedNamesAreInTheCommonSheetsAtBothScales)
{
    for (const char* name : kFixedFrames) {
        SCOPED_TRACE(name);
        // With no resources given, each fixed name must lie in a common sheet.
        expectFrameForTheme(name, {});
    }
}

TEST(ArtFrames, EveryThemeFindsItsPlayFramesWhenCurrent)
{
    const auto themes = themeFiles();
    ASSERT_FALSE(themes.empty());
    for (const auto& theme : themes) {
        SCOPED_TRACE("theme " + text(theme, "ID"));
        const auto resources = resourcesOf(theme);
        for (const std::string& name : themeFrameNames(theme)) {
            ASSERT_FALSE(name.empty());
            expectFrameForTheme(name, resources);
        }
        // Icons of every theme are drawn at once in the themes menu, so they are common.
        const std::string icon = text(theme, "Icon");
        // An Icon containing .png is a separate file, checked at both scale folders. Any other
        // Icon is a frame name and must lie in a common sheet.
        if (icon.find(".png") == std::string::npos) {
            expectFrameForTheme(icon, {});
        } else {
            for (const Scale& scale : kScales) {
                EXPECT_TRUE(std::filesystem::exists(kBundle + "/" + scale.folder + "/" + icon));
            }
        }
    }
}

TEST(ArtFrames, BlockFramesAreWholeFiftyPointCells)
{
    for (const auto& theme : themeFiles()) {
        const std::string prefix = "b" + text(theme, "ID");
        for (const Scale& scale : kScales) {
            for (const auto& entry : scaleArt(scale).frames) {
                // The filter below keeps only names of prefix length plus four. This separates
                // themes whose prefixes overlap: for id 1, b12010 (prefix b1) is kept, while id
                // 12's b121000 is one character longer and skipped.
                const std::string& name = entry.first;
                // Only this theme's blocks: "b" + id + four digits, the last one 0.
                if (name.size() != prefix.size() + 4 || name.compare(0, prefix.size(), prefix) != 0 ||
                    name.find_first_not_of("0123456789", 1) != std::string::npos) {
                    continue;
                }
                SCOPED_TRACE(name + " in " + scale.folder);
                // The first digit is the length in cells and the third gives the direction. With
                // prefix b3, b32010 has length 2 and is horizontal, so at hd (cell 100 pixels) it
                // must be 200 × 100.
                const int length = name[prefix.size()] - '0';
                const bool horizontal = name[prefix.size() + 2] == '1';
                EXPECT_EQ(name.back(), '0');
                const int cell = 50 * scale.factor;
                EXPECT_EQ(entry.second.width, horizontal ? length * cell : cell);
                EXPECT_EQ(entry.second.height, horizontal ? cell : length * cell);
            }
        }
    }
}

TEST(ArtFrames, SheetsStayWithinPageLimitsAndNamesAreUnique)
{
    for (const Scale& scale : kScales) {
        SCOPED_TRACE(scale.folder);
        const ScaleArt& art = scaleArt(scale);
        // The message, and so front(), is evaluated only when the expectation fails, that is when
        // duplicates is non-empty.
        EXPECT_TRUE(art.duplicates.empty()) << art.duplicates.front();
        for (const char* common : kCommonSheets) {
            EXPECT_EQ(art.sheets.count(common), 1u) << common;
        }
        for (const auto& entry : art.sheets) {
            SCOPED_TRACE(entry.first);
            const Sheet& sheet = entry.second;
            // maxPage is 2048 at hd and 4096 at ipad, both taken from kScales.
            EXPECT_LE(sheet.pageWidth, scale.maxPage);
            EXPECT_LE(sheet.pageHeight, scale.maxPage);
            // The decoded page must match the metadata size, so the frame bounds below are checked
            // against the real image.
            const tools::Image& page = bundleImage(std::string(scale.folder) + "/" + sheet.texture);
            EXPECT_EQ(page.width, sheet.pageWidth);
            EXPECT_EQ(page.height, sheet.pageHeight);
            for (const std::string& name : sheet.frames) {
                const Frame& f = art.frames.at(name);
                // A frame may end exactly on the edge: x 1948 plus width 100 fits a 2048-pixel
                // page.
                EXPECT_LE(f.x + f.width, page.width) << name;
                EXPECT_LE(f.y + f.height, page.height) << name;
            }
        }
    }
}

TEST(ArtImages, FilesExistAtBothScalesWithOnePointSize)
{
    // The fixed images plus each theme's GameBG. An empty GameBG falls back to gamebg.png.
    std::vector<std::string> files = {"loading_bar.png", "morvantic.png", "gamebg.png"};
    for (const auto& theme : themeFiles()) {
        files.push_back(text(theme, "GameBG").empty() ? "gamebg.png" : text(theme, "GameBG"));
    }
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        const tools::Image& hd = bundleImage("images/hd/" + file);
        const tools::Image& ipad = bundleImage("images/ipad/" + file);
        ASSERT_GT(hd.width, 0);
        // ipad's factor 4 is twice hd's 2, so each side must double.
        EXPECT_EQ(hd.width * 2, ipad.width);
        EXPECT_EQ(hd.height * 2, ipad.height);
    }
}

TEST(ArtImages, LoadingBarHoldsAnEmptyAndAFullState)
{
    for (const Scale& scale : kScales) {
        const tools::Image& bar = bundleImage(std::string(scale.folder) + "/loading_bar.png");
        // Each half must be whole points: a 40-pixel bar at hd gives 40 % 4 = 0, with halves of 20
        // pixels, or 10 points.
        ASSERT_EQ(bar.height % (2 * scale.factor), 0) << "half the height must be whole points";
        // The full state (lower half) is the filled one: more saturated than the empty track.
        const int x = bar.width / 2;
        const std::uint8_t* empty = bar.pixel(x, bar.height / 4);
        const std::uint8_t* full = bar.pixel(x, 3 * bar.height / 4);
        // The gap between the largest and smallest channel stands for saturation: grey 128,128,128
        // gives 0, and 255,160,0 gives 255.
        const int emptySpread = std::max({empty[0], empty[1], empty[2]}) -
                                std::min({empty[0], empty[1], empty[2]});
        const int fullSpread =
            std::max({full[0], full[1], full[2]}) - std::min({full[0], full[1], full[2]});
        EXPECT_GT(fullSpread, emptySpread + 60) << scale.folder;
        EXPECT_EQ(empty[3], 255);
        EXPECT_EQ(full[3], 255);
    }
}

TEST(ArtImages, BackgroundsCoverEveryWindowWithTheBoardInPlace)
{
    for (const auto& theme : themeFiles()) {
        const std::string file = text(theme, "GameBG");
        SCOPED_TRACE(file);
        for (const Scale& scale : kScales) {
            const tools::Image& bg = bundleImage(std::string(scale.folder) + "/" + file);
            // A 320-wide phone up to 19.5:9 (693 points) and a 4:3 tablet (360 x 480).
            EXPECT_GE(bg.width, 360 * scale.factor);
            EXPECT_GE(bg.height, 694 * scale.factor);
            // An even number of points per side puts width / 2 on a whole point.
            EXPECT_EQ(bg.width % (2 * scale.factor), 0) << "the centre must fall on a whole point";
            EXPECT_EQ(bg.height % (2 * scale.factor), 0);
            // Board cells at centre + (-150..150, -182..118) points (y up): an empty board
            // shows the same cell colour in the middle of two cells of one row, and the
            // grooves between cells differ from it.
            const int cx = bg.width / 2;
            const int cy = bg.height / 2;
            const int f = scale.factor;
            // Converts a point offset from the centre into pixels. y counts up, so it is
            // subtracted from the row: at hd, (0, 160) lies 320 pixels above cy.
            auto at = [&](int xPoints, int yPointsUp) { return bg.pixel(cx + xPoints * f, cy - yPointsUp * f); };
            // With 50-point cells, (-125, 93) is the middle of the left column's top cell (x
            // -150..-100, y 68..118). (125, -157) is the middle of the right column's bottom cell
            // (y -182..-132).
            const std::uint8_t* a = at(-125, 93);
            const std::uint8_t* b = at(125, -157);
            for (int c = 0; c < 3; ++c) {
                EXPECT_NEAR(a[c], b[c], 24) << "cells of the board differ";
            }
            // x -100 is the boundary between the first and second columns, on the same row as a.
            const std::uint8_t* groove = at(-100, 93);
            int diff = 0;
            for (int c = 0; c < 3; ++c) {
                diff += std::abs(groove[c] - a[c]);
            }
            EXPECT_GT(diff, 12) << "no groove between cells at x = -100";
            // (0, 160) lies above the board's top edge at y 118.
            const std::uint8_t* outside = at(0, 160);
            diff = 0;
            for (int c = 0; c < 3; ++c) {
                diff += std::abs(outside[c] - a[c]);
            }
            EXPECT_GT(diff, 12) << "the board does not stand out of its background";
        }
    }
}

TEST(ArtLook, TextsReadOnTheArtTheyAreDrawnOn)
{
    // Three bytes each, which is all contrastRatio reads.
    const std::uint8_t white[3] = {255, 255, 255};
    const std::uint8_t black[3] = {0, 0, 0};
    const std::uint8_t grey[3] = {136, 135, 135};
    const std::uint8_t yellow[3] = {255, 255, 0};
    struct Pair {
        const char* frame;
        const std::uint8_t* text;
    };
    const Pair pairs[] = {{"dialog_result", white},     {"dialog_daily_reward", white},
                          {"dialog_tutorial", white},   {"dialog_tutorial", yellow},
                          {"dialog_menu", white},       {"waiting_alert", white},
                          {"btn_lightwood", white},     {"btn_lightwood_selected", white},
                          {"btn_stat_reset", white},    {"btn_daily", white},
                          {"btn_accept_continue", white}, {"table_midcell", white},
                          {"table_midcell70", white},   {"btn_hint", black},
                          {"btn_hint_selected", black}, {"tooltip", grey}};
    for (const Pair& pair : pairs) {
        for (const Scale& scale : kScales) {
            SCOPED_TRACE(std::string(pair.frame) + " in " + scale.folder);
            const tools::Image face = framePixels(scale, pair.frame);
            ASSERT_GT(face.width, 0);
            // The middle of the face, where the code centres its text.
            const std::uint8_t* centre = face.pixel(face.width / 2, face.height / 2);
            // 4.5 is the smallest ratio accepted. White on mid grey 128 gives about 3.9 and fails.
            EXPECT_GE(contrastRatio(pair.text, centre), 4.5);
        }
    }
}

TEST(ArtLook, ThemeLabelsReadOnTheirBackground)
{
    for (const auto& theme : themeFiles()) {
        SCOPED_TRACE(text(theme, "Name"));
        const auto colour = theme.find("Color");
        ASSERT_NE(colour, theme.end());
        const auto& parts = colour->second.asValueVector();
        ASSERT_EQ(parts.size(), 3u);
        // Each part is parsed with atoi and cast to a byte.
        const std::uint8_t label[3] = {static_cast<std::uint8_t>(std::atoi(parts[0].asString().c_str())),
                                       static_cast<std::uint8_t>(std::atoi(parts[1].asString().c_str())),
                                       static_cast<std::uint8_t>(std::atoi(parts[2].asString().c_str()))};
        // Only the hd background is sampled, so the point offsets below are doubled.
        const tools::Image& bg = bundleImage("images/hd/" + text(theme, "GameBG"));
        // The play labels' rows (y up from the centre) in relax, where nothing lies behind them.
        for (const int y : {202, 172, 138}) {
            for (const int x : {-60, 0, 60}) {
                // hd's factor 2 applied by hand: a label at (60, 202) points is sampled 120 pixels
                // right of the centre and 404 above it.
                const std::uint8_t* under = bg.pixel(bg.width / 2 + 2 * x, bg.height / 2 - 2 * y);
                EXPECT_GE(contrastRatio(label, under), 4.5) << "at " << x << "," << y;
            }
        }
    }
}

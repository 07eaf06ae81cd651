/*
 * Runs the string tool's check and compile commands on small tables written to a temporary folder,
 * and calls printfSpecifiers directly. English is the reference: every other table must have the
 * same keys, and for each key the same printf conversions in the same order. compile must write
 * its plists only when every table passes. The counted-text test adds Russian and Japanese tables
 * to see the tool demand exactly the plural forms each language's rule produces.
 */
#include "AssetTestSupport.h"

#include "tools/stringtool/StringTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace assettest;

namespace {

// The reference table holds a comment line, one plain text, one text with %d before %s, and one
// with literal %% around a %.1f.
const char kEnglish[] =
    "# reference\n"
    "menu_play = Play\n"
    "game_puzzle = Puzzle %d of %s\n"
    "game_rate = 100%% sure, %.1f%%\n";

// One variant of the French table and the outcome the check must report for it.
struct TableCase {
    const char* name;
    const char* other;   // the second language's table
    bool accepted;
    const char* message; // part of the complaint when refused
};

// Only the French table changes from case to case, and English stays kEnglish. Messages are
// matched as substrings of the error output. In the lone percent case, "100%," has no valid
// conversion after the percent sign.
const TableCase kCases[] = {
    {"matching", "menu_play = Jouer\ngame_puzzle = Puzzle %d sur %s\ngame_rate = 100%% sûr, %.1f%%\n",
     true, ""},
    {"missing key", "menu_play = Jouer\ngame_rate = 100%% sûr, %.1f%%\n", false,
     "missing key game_puzzle"},
    {"swapped specifiers",
     "menu_play = Jouer\ngame_puzzle = %s : puzzle %d\ngame_rate = 100%% sûr, %.1f%%\n", false,
     "key game_puzzle has specifiers %s %d where the reference has %d %s"},
    {"lost specifier", "menu_play = Jouer\ngame_puzzle = Puzzle %d\ngame_rate = 100%% sûr, %.1f%%\n",
     false, "key game_puzzle has specifiers %d where"},
    {"lone percent", "menu_play = Jouer\ngame_puzzle = Puzzle %d sur %s\ngame_rate = 100%, sûr %.1f%%\n",
     false, "malformed printf specifier"},
    {"extra key",
     "menu_play = Jouer\ngame_puzzle = Puzzle %d sur %s\ngame_rate = 100%% sûr, %.1f%%\nmenu_x = X\n",
     false, "key menu_x is not in the reference"},
    {"key twice",
     "menu_play = Jouer\nmenu_play = Jouer\ngame_puzzle = Puzzle %d sur %s\ngame_rate = 100%% sûr, %.1f%%\n",
     false, "already given on line 1"},
    {"no equals sign", "menu_play Jouer\n", false, "expected: key = text"},
    {"short character code", "menu_play = Jou\\u00e\n", false, "four hexadecimal digits"},
    {"surrogate character code", "menu_play = Jou\\ud800r\n", false, "is not a character"},
    {"invalid UTF-8", "menu_play = Jou\xff\ngame_puzzle = Puzzle %d sur %s\ngame_rate = 100%% sûr, %.1f%%\n",
     false, "not valid UTF-8"},
};

// Each list line gives an id, a suffix, a file stem and a display name. The ids 0 and 3 show that
// ids need not be consecutive.
const char kTwoLanguages[] = "# list\n0 en english English\n3 fr french Français\n";

// Lays out a language list with an English and a French table and runs the tool on it.
ToolRun runOnTables(const TempDir& dir, const std::string& english, const std::string& french,
                    const std::vector<std::string>& commandAndArgs)
{
    writeText(dir.file("languages.txt"), kTwoLanguages);
    writeText(dir.file("english.strings"), english);
    writeText(dir.file("french.strings"), french);
    // The command word comes first, then the list path, then the command's other arguments, so
    // {"compile", out, "loc"} becomes compile languages.txt out loc. commandAndArgs must not be
    // empty.
    std::vector<std::string> args{commandAndArgs.front(), dir.file("languages.txt")};
    args.insert(args.end(), commandAndArgs.begin() + 1, commandAndArgs.end());
    return runTool(PARVOLUX_STRINGTOOL, args);
}

}  // namespace

TEST(StringTable, CheckerComparesEveryLanguageWithEnglish)
{
    for (const TableCase& c : kCases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const ToolRun run = runOnTables(dir, kEnglish, c.other, {"check"});
        // The exit code is reduced to pass or fail and compared with the expected outcome.
        EXPECT_EQ(run.exitCode == 0, c.accepted) << run.errors;
        if (!c.accepted) {
            // The complaint must name the French table's full path.
            EXPECT_NE(run.errors.find(dir.file("french.strings")), std::string::npos) << run.errors;
            EXPECT_NE(run.errors.find(c.message), std::string::npos) << run.errors;
        }
    }
}

TEST(StringTable, CompiledTablesHoldTheTextsAndTheLanguageList)
{
    TempDir dir;
    const ToolRun run = runOnTables(
        dir, "a_b = Tom & Jerry <3\\nsecond line\nback = C:\\\\dir\nask = Quit\\u0020\n",
        "a_b = Tom & Jerry <3\\nseconde ligne\nback = C:\\\\dossier\nask = \\u00c0 quitter\\u200B\\u0020\n",
        {"compile", dir.file("out"), "loc"});
    ASSERT_EQ(run.exitCode, 0) << run.errors;

    // Languages appear in list order, so index 1 is French.
    const PlistNode list = readPlist(dir.file("out/localizes.plist"));
    EXPECT_EQ(list.at("Path").text, "loc");
    const auto& languages = list.at("Localizes").elements;
    ASSERT_EQ(languages.size(), 2u);
    EXPECT_EQ(languages[1].at("ID").text, "3");
    EXPECT_EQ(languages[1].at("Name").text, "Français");
    EXPECT_EQ(languages[1].at("Suffix").text, "fr");
    EXPECT_EQ(languages[1].at("LocalizeFileName").text, "french");

    const PlistNode french = readPlist(dir.file("out/loc/french.plist"));
    // The \n escape becomes a real newline and the doubled backslash becomes one backslash.
    EXPECT_EQ(french.at("a_b").text, "Tom & Jerry <3\nseconde ligne");
    EXPECT_EQ(french.at("back").text, "C:\\dossier");
    // A coded space survives the trimming; codes of any plane become UTF-8.
    EXPECT_EQ(french.at("ask").text, "\u00c0 quitter\u200b ");
    EXPECT_EQ(readPlist(dir.file("out/loc/english.plist")).at("ask").text, "Quit ");
}

TEST(StringTable, CompileWritesNothingWhenATableIsWrong)
{
    TempDir dir;
    const ToolRun run =
        runOnTables(dir, "n = %d moves\n", "n = %s coups\n", {"compile", dir.file("out"), "loc"});
    EXPECT_NE(run.exitCode, 0);
    // A bad French table stops compile before the language list is written.
    EXPECT_TRUE(readTree(dir.path()).count("out/localizes.plist") == 0);
}

TEST(StringTable, SpecifiersAreReadAsPrintfReadsThem)
{
    struct Case {
        const char* text;
        std::vector<std::string> specifiers;
    };
    // %% yields nothing. Flags, width, precision, length modifiers and a positional 1$ stay part
    // of the conversion, and %@ is accepted.
    const Case cases[] = {
        {"no conversions", {}},
        {"100%% done", {}},
        {"%d/%s", {"%d", "%s"}},
        {"%-5.2f then %lu then %1$s then %lld", {"%-5.2f", "%lu", "%1$s", "%lld"}},
        {"%@ and %c", {"%@", "%c"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<std::string> found;
        std::string error;
        ASSERT_TRUE(tools::printfSpecifiers(c.text, &found, &error)) << error;
        EXPECT_EQ(found, c.specifiers);
    }
    std::vector<std::string> found;
    std::string error;
    // A trailing lone percent sign and an unknown conversion letter are both refused.
    EXPECT_FALSE(tools::printfSpecifiers("ends with %", &found, &error));
    EXPECT_FALSE(tools::printfSpecifiers("%y", &found, &error));
    // A space is a printf flag, so "50% off" holds the conversion "% o".
    ASSERT_TRUE(tools::printfSpecifiers("50% off", &found, &error));
    EXPECT_EQ(found, std::vector<std::string>{"% o"});
}

TEST(StringTable, ShippedTablesPassTheCheck)
{
    // Checks the real language list and tables under the asset source folder.
    const ToolRun run = runTool(PARVOLUX_STRINGTOOL,
                                {"check", std::string(PARVOLUX_TEST_ASSET_SOURCE_DIR) + "/strings/languages.txt"});
    EXPECT_EQ(run.exitCode, 0) << run.errors;
}

// A counted text is a family of keys, one per form the language's plural rule gives whole
// numbers: the tool wants exactly those forms in each table (English's own included), each
// with the reference's specifiers.
TEST(StringTable, CountedTextsHoldTheFormsOfEachLanguagesRule)
{
    // English has one plain key and the two forms its rule needs, one and other.
    const std::string english =
        "title = Moves\nmoves_one = %d move\nmoves_other = %d moves\n";
    // Russian needs four forms: one, few, many and other.
    const std::string russianForms =
        "moves_one = %d ход\nmoves_few = %d хода\nmoves_many = %d ходов\nmoves_other = %d хода\n";
    struct Case {
        const char* name;
        std::string english;
        std::string russian;
        std::string japanese;
        const char* file;     // the table complained about, or "" when accepted
        const char* message;  // part of the complaint
    };
    // Japanese needs only the other form, so giving it a one form is refused. Each form's
    // specifiers are compared with the reference's, and English must supply its own one form as
    // well.
    const Case cases[] = {
        {"every form its rule needs", english, "title = Ходы\n" + russianForms,
         "title = 手数\nmoves_other = %d手\n", "", ""},
        {"a Russian form missing", english,
         "title = Ходы\nmoves_one = %d ход\nmoves_many = %d ходов\nmoves_other = %d хода\n",
         "title = 手数\nmoves_other = %d手\n", "russian.strings",
         "missing key moves_few: the counted text moves needs the form \"few\" in ru"},
        {"a form the rule never gives", english, "title = Ходы\n" + russianForms,
         "title = 手数\nmoves_one = %d手\nmoves_other = %d手\n", "japanese.strings",
         "key moves_one: the plural rule of ja gives no number this form of moves"},
        {"a form with other specifiers", english,
         "title = Ходы\nmoves_one = %d ход\nmoves_few = %s хода\nmoves_many = %d ходов\n"
         "moves_other = %d хода\n",
         "title = 手数\nmoves_other = %d手\n", "russian.strings",
         "key moves_few has specifiers %s where the reference has %d"},
        {"English without its singular", "title = Moves\nmoves_other = %d moves\n",
         "title = Ходы\n" + russianForms, "title = 手数\nmoves_other = %d手\n", "english.strings",
         "missing key moves_one"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        // Russian and Japanese get ids 9 and 8, listed out of numeric order.
        writeText(dir.file("languages.txt"),
                  "# list\n0 en english English\n9 ru russian Русский\n8 ja japanese 日本語\n");
        writeText(dir.file("english.strings"), c.english);
        writeText(dir.file("russian.strings"), c.russian);
        writeText(dir.file("japanese.strings"), c.japanese);
        const ToolRun run = runTool(PARVOLUX_STRINGTOOL, {"check", dir.file("languages.txt")});
        // An empty file name marks a case that must pass the check.
        const bool accepted = std::string(c.file).empty();
        EXPECT_EQ(run.exitCode == 0, accepted) << run.errors;
        if (!accepted) {
            EXPECT_NE(run.errors.find(dir.file(c.file)), std::string::npos) << run.errors;
            EXPECT_NE(run.errors.find(c.message), std::string::npos) << run.errors;
        }
    }
}

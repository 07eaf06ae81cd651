/*
 * Tests the analytics helpers that turn names, numbers and durations into JSON members with banded
 * values, and the manager that writes events to a file named by an environment variable. valueOf
 * wraps a member in braces and reads it back through parseParameters. AnalyticsFile points the
 * variable at a temporary file for as long as it lives. linesOf reads that file back one line per
 * event.
 */
#include "game/services/AnalyticsManager.h"

#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

std::string valueOf(const std::string& member)
{
    std::map<std::string, std::string> parsed;
    EXPECT_TRUE(AnalyticsManager::parseParameters(("{" + member + "}").c_str(), &parsed));
    // Gives an empty string when parsing found nothing; a parse failure has already marked the
    // test failed.
    return parsed.empty() ? std::string() : parsed.begin()->second;
}

std::vector<std::string> linesOf(const std::string& path)
{
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// Events go to a temporary file while it lives.
class AnalyticsFile {
public:
    // dir_ is declared before path_, so it is built first; swapping the two fields would call file
    // on an unbuilt directory.
    AnalyticsFile() : path_(dir_.file("events.jsonl"))
    {
        setenv(AnalyticsManager::kFileVariable, path_.c_str(), 1);
    }
    // Clearing the variable keeps later tests from writing into a file whose directory is about to
    // be removed.
    ~AnalyticsFile() { unsetenv(AnalyticsManager::kFileVariable); }
    const std::string& path() const { return path_; }

private:
    testsupport::TempDir dir_;
    std::string path_;
};

}  // namespace

TEST(AnalyticsManager, PercentBands)
{
    // 95 falls in "91-95" and 96 in "95+", so each band includes its upper bound. Values of 50 and
    // below, negatives included, come back unbanded.
    const std::pair<int, const char*> cases[] = {{100, "95+"},  {96, "95+"},   {95, "91-95"},
                                                 {91, "91-95"}, {90, "86-90"}, {55, "51-55"},
                                                 {51, "51-55"}, {50, "50"},    {0, "0"},
                                                 {-3, "-3"}};
    for (const auto& [percent, band] : cases) {
        EXPECT_EQ(band, valueOf(makeEventParameterPercent("P", percent))) << percent;
    }
}

TEST(AnalyticsManager, DurationBands)
{
    // Inputs are milliseconds, and each band starts 100 ms past its minute mark. For example,
    // 30099 is still "0.0-0.5", 30100 is "0.5-1.0", and 600100 (ten minutes plus 100 ms) is
    // "10-11".
    const std::pair<long, const char*> cases[] = {
        {-5, "0"},           {99, "0"},           {100, "0.0-0.5"},    {30099, "0.0-0.5"},
        {30100, "0.5-1.0"},  {60100, "1.0-1.5"},  {600099, "9.5-10"},  {600100, "10-11"},
        {960099, "15-16"},   {960100, "16-18"},   {1200100, "20-22"},  {1800099, "28-30"},
        {1800100, "31-40"},  {2400099, "31-40"},  {2400100, "41-50"},  {3000100, "51-60"},
        {3600099, "51-60"},  {3600100, "60+"}};
    for (const auto& [ms, band] : cases) {
        EXPECT_EQ(band, valueOf(makeEventParameterDuration("T", ms))) << ms;
    }
}

TEST(AnalyticsManager, MembersAreEscapedAndWithoutSpaces)
{
    EXPECT_EQ("\"Button_Name\":\"Pagination_Left\"",
              makeEventParameter("Button Name", "Pagination Left"));
    EXPECT_EQ("\"Level\":\"12\"", makeEventParameterInt("Level", 12));
    std::map<std::string, std::string> parsed;
    const std::string text = "{" + makeEventParameter("Say", "a \"quoted\" \\ word") + "}";
    ASSERT_TRUE(AnalyticsManager::parseParameters(text.c_str(), &parsed));
    // Spaces become underscores in the value too, while quotes and the backslash survive the
    // escape and the parse back.
    EXPECT_EQ("a_\"quoted\"_\\_word", parsed["Say"]);
    const std::string hour = valueOf(makeEventParameterHour("Hour"));
    ASSERT_EQ(2u, hour.size());
    EXPECT_LT(std::stoi(hour), 24);
}

TEST(AnalyticsManager, EventsAreAppendedAsJsonLines)
{
    AnalyticsFile file;
    testsupport::LogCapture capture;
    AnalyticsManager* analytics = AnalyticsManager::getInstance();
    const std::string parameters = "{" + makeEventParameter("Button Name", "Say \"hi\"") + "," +
                                   makeEventParameterInt("Count", 3) + "}";
    analytics->logEvent("Puzzle Select Button", parameters.c_str());
    // The event with unparsable parameters is still written, without them, as the second line
    // shows.
    analytics->logEvent("Broken Parameters", "{not json");
    analytics->logEventWithoutParameters("Main Menu Screen");
    analytics->setUserProperty("Total Played", "12 games");
    // The log line carries the parameters exactly as passed, before any escaping.
    EXPECT_TRUE(capture.contains("LogEvent [Puzzle Select Button]:" + parameters));

    const std::vector<std::string> lines = linesOf(file.path());
    ASSERT_EQ(4u, lines.size());
    EXPECT_EQ("{\"event\":\"Puzzle_Select_Button\",\"parameters\":{\"Button_Name\":"
              "\"Say_\\\"hi\\\"\",\"Count\":\"3\"}}",
              lines[0]);
    EXPECT_EQ("{\"event\":\"Broken_Parameters\"}", lines[1]);
    EXPECT_EQ("{\"event\":\"Main_Menu_Screen\"}", lines[2]);
    EXPECT_EQ("{\"userProperty\":\"Total_Played\",\"value\":\"12_games\"}", lines[3]);

    // Python's own JSON reader agrees with every line.
    const std::string check = PARVOLUX_TEST_PYTHON " -c 'import json,sys\n"
                              "for l in open(sys.argv[1]): json.loads(l)' '" +
                              file.path() + "'";
    // std::system returns zero only if the interpreter exits cleanly, which needs every json.loads
    // to succeed.
    EXPECT_EQ(0, std::system(check.c_str()));
}

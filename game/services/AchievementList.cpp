/*
 * Splits the newline-separated achievement file into a set and joins one back, so duplicates
 * vanish and lines come out sorted.
 */
#include "game/services/AchievementList.h"

namespace achievementlist {

std::set<std::string> parse(const std::string& text)
{
    std::set<std::string> identifiers;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        // Empty lines are skipped: "a\n\nb" gives {a, b}.
        if (end > start) {
            identifiers.insert(text.substr(start, end - start));
        }
        start = end + 1;
    }
    return identifiers;
}

std::string format(const std::set<std::string>& identifiers)
{
    std::string text;
    for (const std::string& identifier : identifiers) {
        // Every line, the last included, ends in a break.
        text += identifier + "\n";
    }
    return text;
}

}  // namespace achievementlist

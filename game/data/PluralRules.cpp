#include "game/data/PluralRules.h"

namespace pluralrules {

namespace {

// The language part of a code: "zh-Hant" -> "zh", "pt_BR" -> "pt".
std::string language(const std::string& code)
{
    const size_t end = code.find_first_of("-_");
    return end == std::string::npos ? code : code.substr(0, end);
}

// "i" of the rules is the whole number, "v" (visible fraction digits) and "e" (the compact
// exponent) are 0 for the counts the game prints.
Category wholeNumber(const std::string& lang, unsigned long long i)
{
    const unsigned long long mod10 = i % 10;
    const unsigned long long mod100 = i % 100;
    // "many" of the Romance rules: a round million and more takes "de"/"di" ("1000000 de coups").
    const bool roundMillion = i != 0 && i % 1000000 == 0;
    if (lang == "en" || lang == "de" || lang == "nl" || lang == "tr") {
        return i == 1 ? Category::kOne : Category::kOther;
    }
    if (lang == "es" || lang == "it") {
        if (i == 1) {
            return Category::kOne;
        }
        return roundMillion ? Category::kMany : Category::kOther;
    }
    if (lang == "fr" || lang == "pt") {
        if (i == 0 || i == 1) {
            return Category::kOne;
        }
        return roundMillion ? Category::kMany : Category::kOther;
    }
    if (lang == "ru") {
        if (mod10 == 1 && mod100 != 11) {
            return Category::kOne;
        }
        if (mod10 >= 2 && mod10 <= 4 && (mod100 < 12 || mod100 > 14)) {
            return Category::kFew;
        }
        return Category::kMany;
    }
    // id, vi, th, ja, ko, zh: one form for every number (a counter word, no inflection).
    return Category::kOther;
}

}  // namespace

const char* name(Category category)
{
    switch (category) {
        case Category::kZero:
            return "zero";
        case Category::kOne:
            return "one";
        case Category::kTwo:
            return "two";
        case Category::kFew:
            return "few";
        case Category::kMany:
            return "many";
        case Category::kOther:
            break;
    }
    return "other";
}

Category categoryOf(const std::string& languageCode, long long count)
{
    const unsigned long long size = count < 0 ? 0ULL - static_cast<unsigned long long>(count)
                                              : static_cast<unsigned long long>(count);
    return wholeNumber(language(languageCode), size);
}

std::vector<Category> categoriesUsed(const std::string& languageCode)
{
    // Numbers that between them reach every category a rule above gives a whole number.
    static const unsigned long long kProbes[] = {0, 1, 2, 5, 11, 21, 1000000};
    const std::string lang = language(languageCode);
    bool reached[static_cast<int>(Category::kOther) + 1] = {};
    reached[static_cast<int>(Category::kOther)] = true;
    for (unsigned long long probe : kProbes) {
        reached[static_cast<int>(wholeNumber(lang, probe))] = true;
    }
    std::vector<Category> used;
    for (int c = 0; c <= static_cast<int>(Category::kOther); ++c) {
        if (reached[c]) {
            used.push_back(static_cast<Category>(c));
        }
    }
    return used;
}

std::string countedKey(const std::string& base, Category category)
{
    return base + "_" + name(category);
}

}  // namespace pluralrules

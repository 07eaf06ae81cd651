// The forms whole numbers take in each language the game ships, as the Unicode plural rules
// (CLDR) list them, and the shipped tables hold each form their language's rule needs.
#include "game/data/LocalizeKeys.h"
#include "game/data/PluralRules.h"
#include "tests/texts/ShippedTexts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace pluralrules;

namespace {

struct Numbers {
    Category category;
    std::vector<long long> counts;
};

struct LanguageRule {
    const char* code;
    std::vector<Numbers> numbers;
};

// Sample numbers of each category, from the rules' own examples.
const std::vector<LanguageRule>& rules()
{
    static const std::vector<LanguageRule> kRules = {
        {"en", {{Category::kOne, {1}}, {Category::kOther, {0, 2, 11, 21, 1000000}}}},
        {"de", {{Category::kOne, {1}}, {Category::kOther, {0, 2, 21, 101, 1000000}}}},
        {"nl", {{Category::kOne, {1}}, {Category::kOther, {0, 2, 21, 1000000}}}},
        {"tr", {{Category::kOne, {1}}, {Category::kOther, {0, 2, 21, 1000000}}}},
        {"es",
         {{Category::kOne, {1}},
          {Category::kMany, {1000000, 2000000, 89000000}},
          {Category::kOther, {0, 2, 21, 999999, 1000001, 89000001}}}},
        {"it",
         {{Category::kOne, {1}},
          {Category::kMany, {1000000, 5000000}},
          {Category::kOther, {0, 2, 11, 1000100}}}},
        {"fr",
         {{Category::kOne, {0, 1}},
          {Category::kMany, {1000000, 3000000}},
          {Category::kOther, {2, 11, 21, 100, 1000002}}}},
        {"pt",
         {{Category::kOne, {0, 1}},
          {Category::kMany, {1000000, 7000000}},
          {Category::kOther, {2, 21, 1001}}}},
        {"ru",
         {{Category::kOne, {1, 21, 31, 101, 1001, 9991}},
          {Category::kFew, {2, 3, 4, 22, 24, 102, 1003}},
          {Category::kMany, {0, 5, 9, 10, 11, 12, 14, 19, 100, 111, 112, 9999, 1000000}}}},
        {"id", {{Category::kOther, {0, 1, 2, 21, 1000000}}}},
        {"vi", {{Category::kOther, {0, 1, 2, 21, 1000000}}}},
        {"th", {{Category::kOther, {0, 1, 2, 21, 1000000}}}},
        {"ja", {{Category::kOther, {0, 1, 2, 21, 1000000}}}},
        {"ko", {{Category::kOther, {0, 1, 2, 21, 1000000}}}},
        {"zh-Hant", {{Category::kOther, {0, 1, 2, 21, 1000000}}}},
        {"zh-Hans", {{Category::kOther, {0, 1, 2, 21, 1000000}}}},
    };
    return kRules;
}

}  // namespace

TEST(PluralRules, EachNumberTakesTheFormOfItsLanguagesRule)
{
    for (const LanguageRule& rule : rules()) {
        SCOPED_TRACE(rule.code);
        std::vector<Category> used;
        for (const Numbers& numbers : rule.numbers) {
            used.push_back(numbers.category);
            for (long long count : numbers.counts) {
                EXPECT_EQ(name(categoryOf(rule.code, count)), std::string(name(numbers.category)))
                    << count;
            }
        }
        // "other" is always kept: a table's stand-in for any form it lacks.
        if (used.back() != Category::kOther) {
            used.push_back(Category::kOther);
        }
        EXPECT_EQ(categoriesUsed(rule.code), used);
    }
    // A region or a script after the language does not change its rule.
    EXPECT_EQ(categoryOf("pt-BR", 0), Category::kOne);
    EXPECT_EQ(categoryOf("ru_RU", 3), Category::kFew);
    EXPECT_EQ(categoryOf("xx", 1), Category::kOther);
}

// Every language of the list has a rule above, and its compiled table holds a text for each
// form its rule gives, with the number's place in it, for each counted text of the game.
TEST(PluralRules, ShippedTablesHoldEveryFormTheirRuleNeeds)
{
    const std::vector<textstest::ShippedLanguage>& languages = textstest::shippedLanguages();
    ASSERT_GE(languages.size(), 16u);
    for (const textstest::ShippedLanguage& language : languages) {
        SCOPED_TRACE(language.suffix);
        bool known = false;
        for (const LanguageRule& rule : rules()) {
            known = known || language.suffix == rule.code;
        }
        EXPECT_TRUE(known) << "no plural rule checked here for the language";
        for (const char* base : localizekeys::kCountedKeys) {
            for (Category form : categoriesUsed(language.suffix)) {
                const std::string key = countedKey(base, form);
                const auto found = language.texts.find(key);
                ASSERT_NE(found, language.texts.end()) << key;
                EXPECT_NE(found->second.find("%d"), std::string::npos) << key;
            }
        }
    }
}

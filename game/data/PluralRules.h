#pragma once

#include <string>
#include <vector>

// Which form of a counted word a number takes in each language the game is written in: the
// cardinal categories of the Unicode plural rules (CLDR) for whole numbers. Each counted text
// of the tables is a family of keys "<base>_one", "_few", "_many", "_other", one per category
// the language's rule gives, each a whole phrase with the number's place in it ("%d").
namespace pluralrules {

enum class Category { kZero, kOne, kTwo, kFew, kMany, kOther };

// "zero", "one", "two", "few", "many", "other": the suffix of a counted key.
const char* name(Category category);

// The category of a whole number (negative numbers as their size) in the language with this
// code ("ru", "zh-Hant"; a region or script after the language is ignored). A language without
// a rule here has "other" for every number.
Category categoryOf(const std::string& languageCode, long long count);

// The categories whole numbers reach in the language, in the order of the enum, "other"
// always among them (it is the form used where a table lacks another).
std::vector<Category> categoriesUsed(const std::string& languageCode);

// The key of the form a count takes: base + "_" + name(category).
std::string countedKey(const std::string& base, Category category);

}  // namespace pluralrules

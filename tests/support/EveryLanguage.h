#pragma once

// Header only: for the tests that link the game, whose language list it walks.

#include "game/data/LocalizeManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

namespace testsupport {

// Runs body(language) with each of the languages current in turn, the language's suffix in the
// trace of every failure, then makes the language that was current before current again. A
// fatal failure in the body ends the walk (as it would end a loop in the test itself).
template <class Body>
void inLanguages(const std::vector<LanguageRecord>& languages, Body body)
{
    LocalizeManager* texts = LocalizeManager::getInstance();
    const int previous = texts->getCurrentLanguageId();
    for (const LanguageRecord& language : languages) {
        SCOPED_TRACE(language.suffix);
        texts->setLanguage(language.id);
        body(language);
        if (::testing::Test::HasFatalFailure()) {
            break;
        }
    }
    texts->setLanguage(previous);
}

// In every language the game lists, at least atLeast of them (a list this short would leave
// the test checking nothing a language changes).
template <class Body>
void inEveryLanguage(Body body, size_t atLeast = 2)
{
    const std::vector<LanguageRecord> languages = LocalizeManager::getInstance()->getLanguages();
    ASSERT_GE(languages.size(), atLeast);
    inLanguages(languages, body);
}

// In the listed languages with these suffixes only; each of them must be listed.
template <class Body>
void inLanguagesWithSuffixes(const std::vector<std::string>& suffixes, Body body)
{
    const std::vector<LanguageRecord> listed = LocalizeManager::getInstance()->getLanguages();
    std::vector<LanguageRecord> chosen;
    for (const std::string& suffix : suffixes) {
        const auto found =
            std::find_if(listed.begin(), listed.end(),
                         [&](const LanguageRecord& language) { return language.suffix == suffix; });
        ASSERT_NE(found, listed.end()) << suffix << " is not listed";
        chosen.push_back(*found);
    }
    inLanguages(chosen, body);
}

}  // namespace testsupport

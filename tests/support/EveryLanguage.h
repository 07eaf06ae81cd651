#pragma once

#include "game/ui/LocalizeManager.h"

#include <gtest/gtest.h>

namespace testsupport {

// Runs the body in every language the game ships, each in turn the current language, then
// goes back to the language that was current before.
template <class Body>
void inEveryLanguage(Body body)
{
    LocalizeManager* texts = LocalizeManager::getInstance();
    const int previous = texts->getCurrentLanguageId();
    for (const LanguageRecord& language : texts->getLanguages()) {
        SCOPED_TRACE(language.suffix);
        texts->setLanguage(language.id);
        body(language);
    }
    texts->setLanguage(previous);
}

}  // namespace testsupport

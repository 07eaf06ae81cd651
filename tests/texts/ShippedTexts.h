#pragma once

#include <map>
#include <string>
#include <vector>

namespace textstest {

// One language of the bundle's language list with its compiled table, read through the
// engine's property-list reader as the game reads them.
struct ShippedLanguage {
    int id = -1;
    std::string name;
    std::string suffix;
    std::string fileName;
    std::map<std::string, std::string> texts;  // empty when the table is missing
};

// The bundle's languages in list order; empty when "localizes.plist" is missing.
const std::vector<ShippedLanguage>& shippedLanguages();
// The language with that suffix, or null.
const ShippedLanguage* shippedLanguage(const std::string& suffix);

std::string bundleDir();
std::string assetSourceDir();

// Unicode code points of a UTF-8 text (invalid bytes are skipped).
std::u32string codePoints(const std::string& utf8);
std::string utf8(char32_t codePoint);

}  // namespace textstest

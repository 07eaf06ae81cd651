/*
 * Reads the bundle's language list and each language's compiled table through the engine's file
 * utilities, once per process, and keeps them for the tests. It also gives the bundle paths fixed
 * at build time and converts between UTF-8 and code points.
 */
#include "tests/texts/ShippedTexts.h"

#include "engine/foundation/StringUtils.h"
#include "engine/foundation/Value.h"
#include "engine/platform/FileUtils.h"

#include <cstdlib>

namespace textstest {

namespace {

// Returns an empty list when "Path" or "Localizes" is absent or "Localizes" is not an array, and
// skips entries that are not dictionaries.
std::vector<ShippedLanguage> load()
{
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string root = bundleDir() + "/";
    const engine::ValueMap list = files->getValueMapFromFile(root + "localizes.plist");
    std::vector<ShippedLanguage> languages;
    const auto path = list.find("Path");
    const auto entries = list.find("Localizes");
    if (path == list.end() || entries == list.end() ||
        entries->second.getType() != engine::Value::Type::VECTOR) {
        return languages;
    }
    for (const engine::Value& entry : entries->second.asValueVector()) {
        if (entry.getType() != engine::Value::Type::MAP) {
            continue;
        }
        const engine::ValueMap& record = entry.asValueMap();
        // A missing key reads as "", so an entry without "ID" gets atoi("") = 0, not the default
        // -1.
        auto text = [&record](const char* key) {
            const auto found = record.find(key);
            return found == record.end() ? std::string() : found->second.asString();
        };
        ShippedLanguage language;
        language.id = std::atoi(text("ID").c_str());
        language.name = text("Name");
        language.suffix = text("Suffix");
        language.fileName = text("LocalizeFileName");
        // With "Path" set to "loc" and a file name "english", this reads
        // "<bundle>/loc/english.plist".
        const engine::ValueMap table = files->getValueMapFromFile(
            root + path->second.asString() + "/" + language.fileName + ".plist");
        for (const auto& [key, value] : table) {
            language.texts[key] = value.asString();
        }
        languages.push_back(language);
    }
    return languages;
}

}  // namespace

const std::vector<ShippedLanguage>& shippedLanguages()
{
    // Function-local static: loaded on the first call only, so later calls see the same vector.
    static const std::vector<ShippedLanguage> languages = load();
    return languages;
}

const ShippedLanguage* shippedLanguage(const std::string& suffix)
{
    for (const ShippedLanguage& language : shippedLanguages()) {
        if (language.suffix == suffix) {
            // Points into the cached vector, so it stays valid for the process; with duplicate
            // suffixes the first in list order wins.
            return &language;
        }
    }
    return nullptr;
}

std::string bundleDir()
{
    return PARVOLUX_TEST_BUNDLE_DIR;
}

std::string assetSourceDir()
{
    return PARVOLUX_TEST_ASSET_SOURCE_DIR;
}

std::u32string codePoints(const std::string& utf8)
{
    std::u32string out;
    engine::StringUtils::UTF8ToUTF32(utf8, out);
    return out;
}

std::string utf8(char32_t codePoint)
{
    std::string out;
    // Standard UTF-8 byte layout, e.g. U+00E9 gives 0xC0|3 = 0xC3 and 0x80|0x29 = 0xA9.
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (codePoint >> 18));
        out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
    return out;
}

}  // namespace textstest

// stringtool check LANGUAGES.txt
// stringtool compile LANGUAGES.txt OUT_DIR FOLDER
// stringtool chars LANGUAGES.txt OUT.txt
//
// LANGUAGES.txt lists the languages ("ID SUFFIX FILE NAME"); each language's table is
// FILE.strings beside it. Every command first checks every table against the English one
// ("en"): same keys, same printf specifiers in the same order; a counted text (a family of
// keys "<base>_<form>") has the forms its language's plural rule needs. compile then writes
// OUT_DIR/localizes.plist (the language list, "Path" = FOLDER) and OUT_DIR/FOLDER/FILE.plist
// per language; chars writes every character the tables use, for subsetting fonts.
#include "tools/assetcommon/AssetFiles.h"
#include "tools/assetcommon/PlistWriter.h"
#include "tools/assetcommon/Utf8.h"
#include "tools/stringtool/StringTable.h"

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

using namespace tools;

namespace {

constexpr const char* kReferenceSuffix = "en";
constexpr const char* kLanguageListFile = "localizes.plist";

struct Catalogue {
    std::vector<LanguageEntry> languages;
    std::vector<StringTable> tables;  // same order as languages
};

bool loadAndCheck(const std::string& listPath, Catalogue* catalogue)
{
    if (!parseLanguageList(listPath, &catalogue->languages)) {
        return false;
    }
    const std::filesystem::path folder = std::filesystem::path(listPath).parent_path();
    bool ok = true;
    const StringTable* reference = nullptr;
    catalogue->tables.resize(catalogue->languages.size());
    for (std::size_t i = 0; i < catalogue->languages.size(); ++i) {
        const LanguageEntry& language = catalogue->languages[i];
        const std::string path = (folder / (language.fileName + ".strings")).string();
        ok = parseStringTable(path, &catalogue->tables[i]) && ok;
        if (language.suffix == kReferenceSuffix) {
            reference = &catalogue->tables[i];
        }
    }
    if (!ok) {
        return false;
    }
    if (reference == nullptr) {
        reportError(listPath, std::string("no language with suffix ") + kReferenceSuffix +
                                  " to check the others against");
        return false;
    }
    // The reference is checked too: its own counted texts need the forms of its own rule.
    for (std::size_t i = 0; i < catalogue->tables.size(); ++i) {
        ok = checkAgainstReference(*reference, catalogue->tables[i],
                                   catalogue->languages[i].suffix) &&
             ok;
    }
    return ok;
}

bool compile(const Catalogue& catalogue, const std::string& outDir, const std::string& folder)
{
    PlistValue list = PlistValue::dictionary();
    list["Path"] = PlistValue::string(folder);
    PlistValue& localizes = list["Localizes"] = PlistValue::array();
    for (std::size_t i = 0; i < catalogue.languages.size(); ++i) {
        const LanguageEntry& language = catalogue.languages[i];
        PlistValue record = PlistValue::dictionary();
        record["ID"] = PlistValue::string(std::to_string(language.id));
        record["Name"] = PlistValue::string(language.name);
        record["Suffix"] = PlistValue::string(language.suffix);
        record["LocalizeFileName"] = PlistValue::string(language.fileName);
        localizes.append(record);

        PlistValue table = PlistValue::dictionary();
        for (const StringEntry& entry : catalogue.tables[i].entries) {
            table[entry.key] = PlistValue::string(entry.text);
        }
        const std::string path = outDir + "/" + folder + "/" + language.fileName + ".plist";
        if (!writeFileAtomically(path, writePlistXml(table))) {
            return false;
        }
    }
    return writeFileAtomically(outDir + "/" + kLanguageListFile, writePlistXml(list));
}

bool writeCharacters(const Catalogue& catalogue, const std::string& outPath)
{
    std::set<char32_t> used;
    std::vector<char32_t> codePoints;
    for (const LanguageEntry& language : catalogue.languages) {
        decodeUtf8(language.name, &codePoints);
    }
    for (const StringTable& table : catalogue.tables) {
        for (const StringEntry& entry : table.entries) {
            decodeUtf8(entry.text, &codePoints);
        }
    }
    used.insert(codePoints.begin(), codePoints.end());
    std::string text;
    for (char32_t c : used) {
        if (c >= 0x20) {
            text += encodeUtf8(c);
        }
    }
    text += '\n';
    return writeFileAtomically(outPath, text);
}

int usage()
{
    std::fprintf(stderr,
                 "usage: stringtool check LANGUAGES.txt\n"
                 "       stringtool compile LANGUAGES.txt OUT_DIR FOLDER\n"
                 "       stringtool chars LANGUAGES.txt OUT.txt\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        return usage();
    }
    const std::string command = argv[1];
    Catalogue catalogue;
    if (command == "check" && argc == 3) {
        return loadAndCheck(argv[2], &catalogue) ? 0 : 1;
    }
    if (command == "compile" && argc == 5) {
        return loadAndCheck(argv[2], &catalogue) && compile(catalogue, argv[3], argv[4]) ? 0 : 1;
    }
    if (command == "chars" && argc == 4) {
        return loadAndCheck(argv[2], &catalogue) && writeCharacters(catalogue, argv[3]) ? 0 : 1;
    }
    return usage();
}

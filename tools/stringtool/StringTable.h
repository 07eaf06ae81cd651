#pragma once

#include <string>
#include <vector>

namespace tools {

// One language of the list file: "ID SUFFIX FILE NAME..." per line.
struct LanguageEntry {
    int id = 0;
    std::string suffix;    // short language code; "en" is the reference every table is checked against
    std::string fileName;  // base name of its table: FILE.strings in, FILE.plist out
    std::string name;      // the language's own name, may hold spaces
};

struct StringEntry {
    std::string key;
    std::string text;  // escapes resolved
    int line = 0;
};

// A table source: "key = text" lines, "#" comments, blank lines; the text is trimmed, and in it
// "\n", "\t", "\\" and "\uXXXX" stand for a line feed, a tab, a backslash and the character
// with that hexadecimal code.
struct StringTable {
    std::string path;
    std::vector<StringEntry> entries;  // file order
};

// Each parser reports every fault it finds as "file:line: ..." and returns false.
bool parseLanguageList(const std::string& path, std::vector<LanguageEntry>* languages);
bool parseStringTable(const std::string& path, StringTable* table);

// The printf conversions of a text in order ("%%" is text, not a conversion); false with a
// reason for a malformed one.
bool printfSpecifiers(const std::string& text, std::vector<std::string>* specifiers,
                      std::string* error);

// Same keys and, per key, the same specifiers in the same order as the reference; reports
// every difference against the table's file. A counted text is the exception: a reference key
// "<base>_other" makes <base> counted, and each table (the reference too) holds "<base>_<form>"
// for exactly the forms the plural rule of its language (languageCode) gives whole numbers,
// each with the specifiers of the reference's "<base>_other".
bool checkAgainstReference(const StringTable& reference, const StringTable& table,
                           const std::string& languageCode);

}  // namespace tools

/*
 * Reads and checks the localisation sources: a language list, and per-language string tables of
 * "key = text" lines compared against a reference table. Both parsers go through
 * forEachContentLine, which skips blank and "#" lines and passes each trimmed line with its
 * 1-based number. Each bad line is reported as path:line and parsing carries on, so one run lists
 * every problem. Text is unescaped, checked as UTF-8 and its printf specifiers are extracted;
 * checkAgainstReference reuses that extraction and expands each "_other" key into the plural forms
 * the language needs.
 */
#include "tools/stringtool/StringTable.h"

#include "game/data/PluralRules.h"

#include "tools/assetcommon/AssetFiles.h"
#include "tools/assetcommon/Utf8.h"

#include <cctype>
#include <cstring>
#include <map>
#include <set>
#include <sstream>

namespace tools {

namespace {

// Trims spaces, tabs and carriage returns from both ends, and an all-blank text gives an empty
// string. Dropping '\r' lets CRLF files read like LF ones.
std::string trim(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) {
        return "";
    }
    const std::size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// getline drops the newlines. A last line without one is still returned, and a trailing newline
// adds no empty line.
std::vector<std::string> splitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        lines.push_back(line);
    }
    return lines;
}

// Calls handle(line, number) for each line that is neither blank nor a "#" comment, trimmed.
template <typename Handler>
bool forEachContentLine(const std::string& path, Handler handle)
{
    std::string text;
    // Returns false only when the file cannot be read; problems found by the handler are tracked
    // by the caller.
    if (!readTextFile(path, &text)) {
        return false;
    }
    // Blank and comment lines are counted too, so the reported numbers match the file.
    int lineNumber = 0;
    for (const std::string& raw : splitLines(text)) {
        ++lineNumber;
        const std::string line = trim(raw);
        if (!line.empty() && line[0] != '#') {
            handle(line, lineNumber);
        }
    }
    return true;
}

// isalnum gets the character as unsigned char, so bytes above 127 do not give it a negative
// argument.
bool isKeyCharacter(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '.' || c == '-';
}

void reportLine(const std::string& path, int line, const std::string& message)
{
    reportError(path + ":" + std::to_string(line), message);
}

bool unescape(const std::string& raw, std::string* text, std::string* error)
{
    text->clear();
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '\\') {
            *text += raw[i];
            continue;
        }
        if (i + 1 == raw.size()) {
            *error = "a backslash ends the text";
            return false;
        }
        const char next = raw[++i];
        if (next == 'n') {
            *text += '\n';
        } else if (next == 't') {
            *text += '\t';
        } else if (next == '\\') {
            *text += '\\';
        } else if (next == 'u') {
            // "\uXXXX": a character by its code, for what cannot be seen or kept in the source
            // (a space at either end, a zero-width break).
            const std::string hex = raw.substr(i + 1, 4);
            if (hex.size() != 4 ||
                hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
                *error = "\\u needs four hexadecimal digits";
                return false;
            }
            const auto code = static_cast<char32_t>(std::stoul(hex, nullptr, 16));
            // Code 0 and the surrogate range D800 to DFFF are refused, since neither stands for a
            // character by itself.
            if (code == 0 || (code >= 0xD800 && code <= 0xDFFF)) {
                *error = "\\u" + hex + " is not a character";
                return false;
            }
            *text += encodeUtf8(code);
            // Skips the four digits; the loop's ++i then steps past the last of them.
            i += 4;
        } else {
            *error = std::string("unknown escape \\") + next;
            return false;
        }
    }
    return true;
}

// Joins the specifiers with single spaces. An empty list is shown as "(none)", so a message never
// ends in a blank.
std::string joinSpecifiers(const std::vector<std::string>& specifiers)
{
    if (specifiers.empty()) {
        return "(none)";
    }
    std::string out;
    for (const std::string& s : specifiers) {
        out += (out.empty() ? "" : " ") + s;
    }
    return out;
}

}  // namespace

// Each line holds three whitespace-separated words, then the rest of the line, trimmed, as the
// name, which may contain spaces. Ids and file names must each be unique. Valid entries are
// appended even when other lines fail; an unreadable file, any bad line or an empty list makes the
// function return false.
bool parseLanguageList(const std::string& path, std::vector<LanguageEntry>* languages)
{
    bool ok = true;
    std::set<int> ids;
    std::set<std::string> files;
    const bool read = forEachContentLine(path, [&](const std::string& line, int lineNumber) {
        std::istringstream in(line);
        LanguageEntry entry;
        std::string idText;
        in >> idText >> entry.suffix >> entry.fileName;
        std::getline(in, entry.name);
        entry.name = trim(entry.name);
        char* end = nullptr;
        const long id = std::strtol(idText.c_str(), &end, 10);
        // strtol must consume the whole id text and the id must not be negative. A line lacking
        // the suffix or file also leaves the name empty, so a short line like "3 en" is rejected
        // here.
        if (idText.empty() || *end != '\0' || id < 0 || entry.name.empty()) {
            reportLine(path, lineNumber, "expected: ID SUFFIX FILE NAME");
            ok = false;
            return;
        }
        entry.id = static_cast<int>(id);
        if (!ids.insert(entry.id).second || !files.insert(entry.fileName).second) {
            reportLine(path, lineNumber, "language id or file named twice");
            ok = false;
            return;
        }
        languages->push_back(entry);
    });
    // Checked only when the file was read and every line was good, so an empty list is not
    // reported on top of other errors.
    if (read && ok && languages->empty()) {
        reportError(path, "no languages listed");
        ok = false;
    }
    return read && ok;
}

// Appends entries in file order. A line is rejected when its key is empty or uses other
// characters, its text is empty, the unescaped text is not UTF-8, a printf specifier is malformed,
// or the key was already given. Rejected lines are not added, and any rejection makes the function
// return false.
bool parseStringTable(const std::string& path, StringTable* table)
{
    table->path = path;
    bool ok = true;
    std::map<std::string, int> firstLine;
    const bool read = forEachContentLine(path, [&](const std::string& line, int lineNumber) {
        const std::size_t equals = line.find('=');
        StringEntry entry;
        entry.line = lineNumber;
        // A line without '=' gets an empty key and so fails the key check before equals is used.
        entry.key = equals == std::string::npos ? "" : trim(line.substr(0, equals));
        bool validKey = !entry.key.empty();
        for (char c : entry.key) {
            validKey = validKey && isKeyCharacter(c);
        }
        if (!validKey) {
            reportLine(path, lineNumber, "expected: key = text");
            ok = false;
            return;
        }
        std::string error;
        std::vector<char32_t> codePoints;
        const std::string rawText = trim(line.substr(equals + 1));
        if (rawText.empty()) {
            reportLine(path, lineNumber, "key " + entry.key + " has no text");
            ok = false;
            return;
        }
        // error is still empty when unescape succeeded, so a UTF-8 failure gets its own message.
        if (!unescape(rawText, &entry.text, &error) || !decodeUtf8(entry.text, &codePoints)) {
            reportLine(path, lineNumber,
                       "key " + entry.key + ": " + (error.empty() ? "not valid UTF-8" : error));
            ok = false;
            return;
        }
        std::vector<std::string> specifiers;
        if (!printfSpecifiers(entry.text, &specifiers, &error)) {
            reportLine(path, lineNumber, "key " + entry.key + ": " + error);
            ok = false;
            return;
        }
        // The key is registered only after the text checks pass, so a rejected line does not make
        // a later good line with the same key a duplicate.
        const auto known = firstLine.emplace(entry.key, lineNumber);
        if (!known.second) {
            reportLine(path, lineNumber,
                       "key " + entry.key + " already given on line " +
                           std::to_string(known.first->second));
            ok = false;
            return;
        }
        table->entries.push_back(entry);
    });
    return read && ok;
}

// Collects each conversion specifier whole, in text order. For example, "%1$-5.2lf" is read as
// position, flag, width, precision, length "l" and conversion "f". "%%" is skipped. Fails at the
// first '%' not followed by a known conversion, quoting the text from that '%' to where parsing
// stopped.
bool printfSpecifiers(const std::string& text, std::vector<std::string>* specifiers,
                      std::string* error)
{
    // Two-letter lengths are listed before their one-letter prefixes, so "ll" is not taken as "l"
    // followed by a stray "l".
    static const char* const kLengths[] = {"hh", "ll", "h", "l", "L", "q", "j", "z", "t"};
    static const char kConversions[] = "diouxXeEfFgGaAcspn@";
    specifiers->clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            continue;
        }
        const std::size_t start = i++;
        if (i < text.size() && text[i] == '%') {
            continue;
        }
        // Optional argument position "N$".
        std::size_t digits = i;
        while (digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits]))) {
            ++digits;
        }
        // Digits count as a position only when a '$' follows. Otherwise i stays put and the same
        // digits are read again as the width.
        if (digits > i && digits < text.size() && text[digits] == '$') {
            i = digits + 1;
        }
        while (i < text.size() && std::strchr("-+ #0'", text[i]) != nullptr) {
            ++i;
        }
        if (i < text.size() && text[i] == '*') {
            ++i;
        }
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
            ++i;
        }
        if (i < text.size() && text[i] == '.') {
            ++i;
            if (i < text.size() && text[i] == '*') {
                ++i;
            }
            while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
                ++i;
            }
        }
        for (const char* length : kLengths) {
            if (text.compare(i, std::strlen(length), length) == 0) {
                i += std::strlen(length);
                break;
            }
        }
        if (i >= text.size() || std::strchr(kConversions, text[i]) == nullptr) {
            *error = "malformed printf specifier at \"" + text.substr(start, i - start + 1) +
                     "\" (write %% for a percent sign)";
            return false;
        }
        specifiers->push_back(text.substr(start, i - start + 1));
    }
    return true;
}

namespace {

constexpr const char* kCountedSuffix = "_other";

// The counted bases of the reference: each key ending "_other" names one.
std::set<std::string> countedBases(const StringTable& reference)
{
    std::set<std::string> bases;
    const std::string suffix = kCountedSuffix;
    for (const StringEntry& entry : reference.entries) {
        // The key must be longer than the suffix, so a key that is just "_other" names no base.
        if (entry.key.size() > suffix.size() &&
            entry.key.compare(entry.key.size() - suffix.size(), suffix.size(), suffix) == 0) {
            bases.insert(entry.key.substr(0, entry.key.size() - suffix.size()));
        }
    }
    return bases;
}

// The counted base a key belongs to ("<base>_<form>" for any form name), or empty.
std::string countedBaseOf(const std::string& key, const std::set<std::string>& bases)
{
    // Splits at the last '_', so a base may itself contain underscores: with "moves.count"
    // counted, "moves.count_X" belongs to it only when X is one of the form names.
    const size_t end = key.find_last_of('_');
    if (end == std::string::npos || bases.count(key.substr(0, end)) == 0) {
        return std::string();
    }
    const std::string form = key.substr(end + 1);
    // Compares the suffix with the name of every category from the first through kOther.
    for (int c = 0; c <= static_cast<int>(pluralrules::Category::kOther); ++c) {
        if (form == pluralrules::name(static_cast<pluralrules::Category>(c))) {
            return key.substr(0, end);
        }
    }
    return std::string();
}

}  // namespace

// Returns false if any difference was reported. Plain reference keys must appear with the same
// specifiers. Each counted base must appear in every plural form that categoriesUsed lists for
// languageCode, each matching the specifiers of the reference's "_other" text. Any other key in
// the table is reported as unknown, or as a form the language does not use.
bool checkAgainstReference(const StringTable& reference, const StringTable& table,
                           const std::string& languageCode)
{
    std::map<std::string, const StringEntry*> own;
    for (const StringEntry& entry : table.entries) {
        // emplace keeps the first entry of a key that appears twice.
        own.emplace(entry.key, &entry);
    }
    const std::set<std::string> counted = countedBases(reference);
    std::map<std::string, const StringEntry*> referenceEntries;
    for (const StringEntry& ref : reference.entries) {
        referenceEntries.emplace(ref.key, &ref);
    }
    std::set<std::string> expectedKeys;
    bool ok = true;
    auto compareSpecifiers = [&](const StringEntry& ref, const StringEntry& entry) {
        std::vector<std::string> expected;
        std::vector<std::string> actual;
        std::string error;
        // The parse results are not checked here. The lists are compared in order, so reordered
        // specifiers count as a mismatch.
        printfSpecifiers(ref.text, &expected, &error);
        printfSpecifiers(entry.text, &actual, &error);
        if (expected != actual) {
            reportLine(table.path, entry.line,
                       "key " + entry.key + " has specifiers " + joinSpecifiers(actual) +
                           " where the reference has " + joinSpecifiers(expected));
            ok = false;
        }
    };
    for (const StringEntry& ref : reference.entries) {
        // Reference keys that countedBaseOf assigns to a counted base are skipped here and checked
        // per form in the loop below.
        if (!countedBaseOf(ref.key, counted).empty()) {
            continue;
        }
        expectedKeys.insert(ref.key);
        const auto found = own.find(ref.key);
        if (found == own.end()) {
            reportError(table.path, "missing key " + ref.key + " (" + reference.path + ":" +
                                        std::to_string(ref.line) + ")");
            ok = false;
            continue;
        }
        compareSpecifiers(ref, *found->second);
    }
    const std::vector<pluralrules::Category> forms = pluralrules::categoriesUsed(languageCode);
    for (const std::string& base : counted) {
        // at() always finds the key, because every counted base was taken from a reference key
        // ending in the suffix.
        const StringEntry& other = *referenceEntries.at(base + kCountedSuffix);
        for (pluralrules::Category form : forms) {
            const std::string key = pluralrules::countedKey(base, form);
            expectedKeys.insert(key);
            const auto found = own.find(key);
            if (found == own.end()) {
                reportError(table.path, "missing key " + key + ": the counted text " + base +
                                            " needs the form \"" + pluralrules::name(form) +
                                            "\" in " + languageCode);
                ok = false;
                continue;
            }
            compareSpecifiers(other, *found->second);
        }
    }
    // A key left over is either absent from the reference, or a plural form of a counted base that
    // this language's rule does not use.
    for (const StringEntry& entry : table.entries) {
        if (expectedKeys.count(entry.key) != 0) {
            continue;
        }
        const std::string base = countedBaseOf(entry.key, counted);
        reportLine(table.path, entry.line,
                   base.empty() ? "key " + entry.key + " is not in the reference " + reference.path
                                : "key " + entry.key + ": the plural rule of " + languageCode +
                                      " gives no number this form of " + base);
        ok = false;
    }
    return ok;
}

}  // namespace tools

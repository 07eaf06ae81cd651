#pragma once

#include "tests/support/TempDir.h"

#include <map>
#include <string>
#include <vector>

namespace assettest {

using TempDir = testsupport::TempDir;

struct ToolRun {
    int exitCode = -1;
    std::string errors;  // what the tool wrote on standard error
};

// Runs a program with arguments (no shell), waiting for it.
ToolRun runTool(const std::string& program, const std::vector<std::string>& args);

std::string readText(const std::string& path);
void writeText(const std::string& path, const std::string& text);

// Every regular file below a folder, by path relative to it, with its bytes.
std::map<std::string, std::string> readTree(const std::string& folder);

// A property-list value read back from XML, enough to check what the tools write.
struct PlistNode {
    enum class Kind { None, String, Integer, Boolean, Dictionary, Array } kind = Kind::None;
    std::string text;  // string, or the integer's digits
    bool flag = false;
    std::map<std::string, PlistNode> entries;
    std::vector<PlistNode> elements;

    const PlistNode& at(const std::string& key) const;  // a None node when absent
};

// Parses an XML property list; a None root when the file is missing or malformed.
PlistNode readPlist(const std::string& path);

struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// "{{x,y},{w,h}}" and "{w,h}"; false when malformed.
bool parseRect(const std::string& text, Rect* rect);
bool parseSize(const std::string& text, int* width, int* height);

}  // namespace assettest

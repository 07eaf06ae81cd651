/*
 * Helpers for the asset tests. They run a tool as a child process and capture its standard error,
 * read and write whole files, snapshot a folder tree, and turn an XML property list into a
 * PlistNode tree. Rect and size strings in the brace form used by property lists are parsed with
 * sscanf.
 */
#include "AssetTestSupport.h"

#include <tinyxml2.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

// The child process inherits this process's environment.
extern char** environ;

namespace assettest {

ToolRun runTool(const std::string& program, const std::vector<std::string>& args)
{
    ToolRun run;
    TempDir scratch;
    // Descriptor 2 of the child is opened on a file in a scratch folder, which is read back after
    // the child exits. The folder lasts only for this call.
    const std::string errorsPath = scratch.file("stderr");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, errorsPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    // If the spawn fails, exitCode stays -1, and a child ended by a signal also gives -1. errors
    // is read in either case.
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    run.errors = readText(errorsPath);
    return run;
}

std::string readText(const std::string& path)
{
    // A file that can't be opened gives an empty string.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void writeText(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

std::map<std::string, std::string> readTree(const std::string& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            // Keys are relative paths, so trees in different folders compare equal when they hold
            // the same files with the same bytes.
            files[std::filesystem::relative(entry.path(), folder).string()] =
                readText(entry.path().string());
        }
    }
    return files;
}

const PlistNode& PlistNode::at(const std::string& key) const
{
    // One shared None node lets callers chain at() through absent keys without checking for null.
    static const PlistNode kNone;
    const auto found = entries.find(key);
    return found != entries.end() ? found->second : kNone;
}

namespace {

PlistNode convert(const tinyxml2::XMLElement* element)
{
    PlistNode node;
    const std::string name = element->Name();
    const char* text = element->GetText();
    if (name == "string") {
        node.kind = PlistNode::Kind::String;
        node.text = text != nullptr ? text : "";
    } else if (name == "integer") {
        node.kind = PlistNode::Kind::Integer;
        // An integer keeps its digits as text; no conversion to a number happens here.
        node.text = text != nullptr ? text : "";
    } else if (name == "true" || name == "false") {
        node.kind = PlistNode::Kind::Boolean;
        node.flag = name == "true";
    } else if (name == "dict") {
        node.kind = PlistNode::Kind::Dictionary;
        for (const auto* key = element->FirstChildElement("key"); key != nullptr;
             key = key->NextSiblingElement("key")) {
            // A key's value is the next sibling element after it. A repeated key keeps its last
            // value, and a key with no element after it is dropped.
            const auto* value = key->NextSiblingElement();
            if (value != nullptr) {
                node.entries[key->GetText() != nullptr ? key->GetText() : ""] = convert(value);
            }
        }
    } else if (name == "array") {
        node.kind = PlistNode::Kind::Array;
        for (const auto* child = element->FirstChildElement(); child != nullptr;
             child = child->NextSiblingElement()) {
            node.elements.push_back(convert(child));
        }
    }
    // Any other element name leaves a node of kind None.
    return node;
}

}  // namespace

PlistNode readPlist(const std::string& path)
{
    tinyxml2::XMLDocument document;
    if (document.LoadFile(path.c_str()) != tinyxml2::XML_SUCCESS) {
        return PlistNode();
    }
    const auto* plist = document.FirstChildElement("plist");
    if (plist == nullptr || plist->FirstChildElement() == nullptr) {
        return PlistNode();
    }
    // Only the first child element of plist is converted.
    return convert(plist->FirstChildElement());
}

bool parseRect(const std::string& text, Rect* rect)
{
    char end = 0;
    // %c must read the closing brace for the count to reach 5, and anything after it is ignored.
    // For example, "{{0,0},{32,48}}" gives x 0, y 0, width 32 and height 48.
    return std::sscanf(text.c_str(), "{{%d,%d},{%d,%d}%c", &rect->x, &rect->y, &rect->width,
                       &rect->height, &end) == 5 &&
           end == '}';
}

bool parseSize(const std::string& text, int* width, int* height)
{
    char end = 0;
    return std::sscanf(text.c_str(), "{%d,%d%c", width, height, &end) == 3 && end == '}';
}

}  // namespace assettest

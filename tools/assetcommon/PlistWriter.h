#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tools {

// A property-list value as the tools write it. Dictionaries keep their keys sorted, so the
// written file depends only on the contents.
class PlistValue {
public:
    enum class Kind { String, Integer, Boolean, Dictionary, Array };

    static PlistValue string(const std::string& text);
    static PlistValue integer(long long number);
    static PlistValue boolean(bool flag);
    static PlistValue dictionary();
    static PlistValue array();

    // Dictionary entry (created when absent) and array append; only for those kinds.
    PlistValue& operator[](const std::string& key);
    void append(const PlistValue& value);

    Kind kind() const { return kind_; }

private:
    friend std::string writePlistXml(const PlistValue& root);
    void writeXml(std::string* out, int depth) const;

    Kind kind_ = Kind::String;
    std::string text_;
    long long number_ = 0;
    std::map<std::string, PlistValue> entries_;
    std::vector<PlistValue> elements_;
};

// The XML property-list document (version 1.0, UTF-8, tab-indented, ending in a line feed).
std::string writePlistXml(const PlistValue& root);

// "&", "<" and ">" as XML entities; the rest unchanged.
std::string escapeXml(const std::string& text);

}  // namespace tools

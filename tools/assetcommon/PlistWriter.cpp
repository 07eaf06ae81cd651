/*
 * Builds an in-memory property-list tree and writes it out as XML. The factory functions set a
 * value's kind and its payload. operator[] and append grow dictionaries and arrays. writePlistXml
 * wraps the recursive writeXml walk in the document header and the closing plist tag. Dictionary
 * entries live in an ordered map, so they come out in key order.
 */
#include "tools/assetcommon/PlistWriter.h"

namespace tools {

PlistValue PlistValue::string(const std::string& text)
{
    PlistValue value;
    value.kind_ = Kind::String;
    value.text_ = text;
    return value;
}

PlistValue PlistValue::integer(long long number)
{
    PlistValue value;
    value.kind_ = Kind::Integer;
    value.number_ = number;
    return value;
}

PlistValue PlistValue::boolean(bool flag)
{
    PlistValue value;
    value.kind_ = Kind::Boolean;
    // Booleans reuse number_, so writeXml only tests it against zero.
    value.number_ = flag ? 1 : 0;
    return value;
}

PlistValue PlistValue::dictionary()
{
    PlistValue value;
    value.kind_ = Kind::Dictionary;
    return value;
}

PlistValue PlistValue::array()
{
    PlistValue value;
    value.kind_ = Kind::Array;
    return value;
}

PlistValue& PlistValue::operator[](const std::string& key)
{
    // A missing key is inserted as a default value, which is an empty String until the caller
    // assigns over it.
    return entries_[key];
}

void PlistValue::append(const PlistValue& value)
{
    elements_.push_back(value);
}

std::string escapeXml(const std::string& text)
{
    std::string out;
    // The output is at least as long as the input, since each character becomes itself or a longer
    // entity.
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += c; break;
        }
    }
    return out;
}

void PlistValue::writeXml(std::string* out, int depth) const
{
    // One tab per nesting level; depth 2 gives two tabs before the tag.
    const std::string indent(static_cast<std::size_t>(depth), '\t');
    switch (kind_) {
    case Kind::String:
        *out += indent + "<string>" + escapeXml(text_) + "</string>\n";
        break;
    case Kind::Integer:
        *out += indent + "<integer>" + std::to_string(number_) + "</integer>\n";
        break;
    case Kind::Boolean:
        *out += indent + (number_ != 0 ? "<true/>\n" : "<false/>\n");
        break;
    case Kind::Dictionary:
        // An empty container is written as a self-closing tag such as "<dict/>", not as an open
        // and close pair.
        if (entries_.empty()) {
            *out += indent + "<dict/>\n";
            break;
        }
        *out += indent + "<dict>\n";
        for (const auto& entry : entries_) {
            *out += indent + "\t<key>" + escapeXml(entry.first) + "</key>\n";
            entry.second.writeXml(out, depth + 1);
        }
        *out += indent + "</dict>\n";
        break;
    case Kind::Array:
        if (elements_.empty()) {
            *out += indent + "<array/>\n";
            break;
        }
        *out += indent + "<array>\n";
        for (const PlistValue& element : elements_) {
            element.writeXml(out, depth + 1);
        }
        *out += indent + "</array>\n";
        break;
    }
}

std::string writePlistXml(const PlistValue& root)
{
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n";
    // The root starts at depth 0, directly under the plist element.
    root.writeXml(&out, 0);
    out += "</plist>\n";
    return out;
}

}  // namespace tools

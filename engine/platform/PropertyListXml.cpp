#include "engine/platform/PropertyList.h"

#include "engine/foundation/Log.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace engine {
namespace plist {

namespace {

using tinyxml2::XMLElement;
using tinyxml2::XMLNode;

// All text inside an element (plain and CDATA runs), as written.
std::string elementText(const XMLElement* element)
{
    std::string text;
    for (const XMLNode* child = element->FirstChild(); child != nullptr;
         child = child->NextSibling()) {
        if (const auto* run = child->ToText()) {
            text += run->Value();
        }
    }
    return text;
}

std::string trimmed(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) {
        return "";
    }
    const size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

bool parseInteger(const std::string& text, int64_t* out)
{
    const std::string digits = trimmed(text);
    if (digits.empty()) {
        return false;
    }
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(digits.c_str(), &end, 10);
    if (errno != 0 || end == nullptr || *end != '\0') {
        return false;
    }
    *out = v;
    return true;
}

bool parseReal(const std::string& text, double* out)
{
    const std::string digits = trimmed(text);
    if (digits.empty()) {
        return false;
    }
    char* end = nullptr;
    const double v = std::strtod(digits.c_str(), &end);
    if (end == nullptr || *end != '\0') {
        return false;
    }
    *out = v;
    return true;
}

class XmlReader {
public:
    // The error text of the first failure, for the log line.
    const char* error = "";

    bool read(const XMLElement* element, int depth, Value* out)
    {
        if (depth > kMaxDepth || !budget_.take()) {
            error = "too many or too deeply nested values";
            return false;
        }
        const char* name = element->Name();
        if (std::strcmp(name, "dict") == 0) {
            return readDict(element, depth, out);
        }
        if (std::strcmp(name, "array") == 0) {
            // Filled in place: building a container first would copy it whole.
            *out = Value(ValueVector());
            ValueVector& items = out->asValueVector();
            for (const XMLElement* child = element->FirstChildElement(); child != nullptr;
                 child = child->NextSiblingElement()) {
                items.emplace_back();
                if (!read(child, depth + 1, &items.back())) {
                    return false;
                }
            }
            return true;
        }
        if (std::strcmp(name, "string") == 0) {
            *out = Value(elementText(element));
            return true;
        }
        if (std::strcmp(name, "integer") == 0) {
            int64_t v = 0;
            if (!parseInteger(elementText(element), &v)) {
                error = "bad integer";
                return false;
            }
            *out = integerValue(v);
            return true;
        }
        if (std::strcmp(name, "real") == 0) {
            double v = 0;
            if (!parseReal(elementText(element), &v)) {
                error = "bad real";
                return false;
            }
            *out = Value(v);
            return true;
        }
        if (std::strcmp(name, "true") == 0 || std::strcmp(name, "false") == 0) {
            *out = Value(name[0] == 't');
            return true;
        }
        if (std::strcmp(name, "date") == 0 || std::strcmp(name, "data") == 0) {
            *out = Value();
            return true;
        }
        error = "unknown element";
        return false;
    }

private:
    bool readDict(const XMLElement* element, int depth, Value* out)
    {
        *out = Value(ValueMap());
        ValueMap& map = out->asValueMap();
        for (const XMLElement* key = element->FirstChildElement(); key != nullptr;) {
            if (std::strcmp(key->Name(), "key") != 0) {
                error = "dictionary entry without a key";
                return false;
            }
            const XMLElement* value = key->NextSiblingElement();
            if (value == nullptr) {
                error = "key without a value";
                return false;
            }
            if (!read(value, depth + 1, &map[elementText(key)])) {
                return false;
            }
            key = value->NextSiblingElement();
        }
        return true;
    }

    Budget budget_;
};

void formatReal(double v, bool single, char* buffer, size_t size)
{
    if (std::isnan(v)) {
        std::snprintf(buffer, size, "nan");
    } else if (std::isinf(v)) {
        std::snprintf(buffer, size, v > 0 ? "+infinity" : "-infinity");
    } else {
        std::snprintf(buffer, size, single ? "%.9g" : "%.17g", v);
    }
}

bool writeValue(tinyxml2::XMLPrinter& printer, const Value& value)
{
    char number[64];
    switch (value.getType()) {
        case Value::Type::BYTE:
        case Value::Type::INTEGER:
            printer.OpenElement("integer");
            printer.PushText(value.asInt());
            printer.CloseElement();
            return true;
        case Value::Type::UNSIGNED:
            printer.OpenElement("integer");
            printer.PushText(value.asUnsignedInt());
            printer.CloseElement();
            return true;
        case Value::Type::FLOAT:
        case Value::Type::DOUBLE:
            formatReal(value.asDouble(), value.getType() == Value::Type::FLOAT, number,
                       sizeof(number));
            printer.OpenElement("real");
            printer.PushText(number);
            printer.CloseElement();
            return true;
        case Value::Type::BOOLEAN:
            printer.OpenElement(value.asBool() ? "true" : "false");
            printer.CloseElement();
            return true;
        case Value::Type::STRING:
            printer.OpenElement("string");
            printer.PushText(value.asString().c_str());
            printer.CloseElement();
            return true;
        case Value::Type::VECTOR:
            printer.OpenElement("array");
            for (const Value& item : value.asValueVector()) {
                if (!writeValue(printer, item)) {
                    return false;
                }
            }
            printer.CloseElement();
            return true;
        case Value::Type::MAP: {
            const ValueMap& map = value.asValueMap();
            std::vector<const ValueMap::value_type*> entries;
            entries.reserve(map.size());
            for (const auto& entry : map) {
                entries.push_back(&entry);
            }
            std::sort(entries.begin(), entries.end(),
                      [](const auto* a, const auto* b) { return a->first < b->first; });
            printer.OpenElement("dict");
            for (const auto* entry : entries) {
                printer.OpenElement("key");
                printer.PushText(entry->first.c_str());
                printer.CloseElement();
                if (!writeValue(printer, entry->second)) {
                    return false;
                }
            }
            printer.CloseElement();
            return true;
        }
        default:
            return false;
    }
}

}  // namespace

bool parseXml(const unsigned char* data, size_t length, Value* root)
{
    if (data == nullptr || length == 0) {
        log("plist::parseXml: no data");
        return false;
    }
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    if (document.Parse(reinterpret_cast<const char*>(data), length) != tinyxml2::XML_SUCCESS) {
        log("plist::parseXml: malformed XML: %s", document.ErrorStr());
        return false;
    }
    const XMLElement* top = document.RootElement();
    if (top != nullptr && std::strcmp(top->Name(), "plist") == 0) {
        top = top->FirstChildElement();
    }
    if (top == nullptr) {
        log("plist::parseXml: no root object");
        return false;
    }
    XmlReader reader;
    Value result;
    if (!reader.read(top, 0, &result)) {
        log("plist::parseXml: %s", reader.error);
        return false;
    }
    *root = std::move(result);
    return true;
}

bool writeXml(const Value& root, std::string* out)
{
    tinyxml2::XMLPrinter printer;
    printer.PushHeader(false, true);
    printer.PushUnknown(
        "DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\"");
    printer.OpenElement("plist");
    printer.PushAttribute("version", "1.0");
    if (!writeValue(printer, root)) {
        return false;
    }
    printer.CloseElement();
    out->assign(printer.CStr(), static_cast<size_t>(printer.CStrSize() - 1));
    return true;
}

}  // namespace plist
}  // namespace engine

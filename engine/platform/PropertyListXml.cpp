/*
 * Reads and writes the XML form of property lists. parseXml hands the bytes to XmlReader, a
 * scanner whose one cursor p_ only moves forward: readDocument accepts a plist wrapper around one
 * value or a bare value element, readValue dispatches on the element name, containers loop through
 * nextInContainer one depth deeper, and leaf elements take their text through readText and
 * readReference. writeXml emits the declaration, the plist wrapper and a tab-indented body through
 * XmlWriter, spelling reals so that strtod reads them back. Both sides refuse nesting past
 * kMaxDepth, and the reader also counts values against a Budget.
 */
#include "engine/platform/PropertyList.h"

#include "engine/foundation/Log.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace engine {
namespace plist {

namespace {

// The four XML whitespace characters; other control characters are not space here.
bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::string trimmed(const std::string& text)
{
    // Used only for integer and real text; string and key text is never trimmed. All-whitespace
    // input gives the empty string.
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) {
        return "";
    }
    const size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// A decimal integer, optionally signed. Values past 64 bits become the nearest double.
bool parseInteger(const std::string& text, Value* out)
{
    const std::string digits = trimmed(text);
    // One leading sign is allowed, then digits only: "+", "1e3" and "0x10" are refused.
    const size_t start = !digits.empty() && (digits[0] == '-' || digits[0] == '+') ? 1 : 0;
    if (digits.size() == start ||
        digits.find_first_not_of("0123456789", start) != std::string::npos) {
        return false;
    }
    // errno is cleared first, since strtoll reports overflow only through ERANGE.
    errno = 0;
    const long long v = std::strtoll(digits.c_str(), nullptr, 10);
    if (errno == 0) {
        *out = integerValue(v);
        return true;
    }
    // A positive number too big for long long is tried as 64-bit unsigned, so 9223372036854775808
    // still reads before unsignedIntegerValue makes it a double. A negative past INT64_MIN, or
    // anything past 64 bits, falls to strtod below: -9223372036854775809 becomes -2^63.
    if (digits[0] != '-') {
        errno = 0;
        const unsigned long long u = std::strtoull(digits.c_str(), nullptr, 10);
        if (errno == 0) {
            *out = unsignedIntegerValue(u);
            return true;
        }
    }
    *out = Value(std::strtod(digits.c_str(), nullptr));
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
    // The whole trimmed text must be consumed, so "1.5x" fails; strtod also takes "nan", "inf",
    // "infinity" and hex floats.
    if (end == nullptr || *end != '\0') {
        return false;
    }
    *out = v;
    return true;
}

// The property-list subset of XML, read straight into values. Text inside elements is kept
// exactly as written: whitespace-only strings and keys, and carriage returns, which a general
// XML parser would drop or turn into line feeds.
class XmlReader {
public:
    // The error text of the first failure, for the log line.
    const char* error = "";

    XmlReader(const char* begin, const char* end) : p_(begin), end_(end) {}

    bool readDocument(Value* out)
    {
        // A UTF-8 byte-order mark is skipped; the rest is read as bytes.
        if (end_ - p_ >= 3 && std::memcmp(p_, "\xEF\xBB\xBF", 3) == 0) {
            p_ += 3;
        }
        Tag top;
        if (!skipBetweenElements()) {
            return false;
        }
        if (p_ == end_) {
            return fail("no root object");
        }
        if (!readStartTag(&top)) {
            return false;
        }
        // A plist wrapper must hold exactly one value element before its end tag; an empty plist
        // element has no root.
        if (top.name == "plist") {
            Tag root;
            if (top.empty) {
                return fail("no root object");
            }
            if (!skipBetweenElements()) {
                return false;
            }
            if (p_ == end_ || atEndTag()) {
                return fail("no root object");
            }
            if (!readStartTag(&root) || !readValue(root, 0, out) || !skipBetweenElements() ||
                !readEndTag(top.name)) {
                return false;
            }
        } else if (!readValue(top, 0, out)) {
            return false;
        }
        if (!skipBetweenElements()) {
            return false;
        }
        // Stray text after the root has already been skipped, so trailing padding is accepted;
        // only a further element fails.
        return p_ == end_ || fail("content after the root element");
    }

private:
    struct Tag {
        std::string name;
        bool empty = false;  // written <name/>
    };

    // Records the reason and returns false, so every failure reads as return fail(...).
    bool fail(const char* why)
    {
        error = why;
        return false;
    }

    bool startsWith(const char* text) const
    {
        const size_t n = std::strlen(text);
        // The length check comes before memcmp so a match never reads past end_.
        return static_cast<size_t>(end_ - p_) >= n && std::memcmp(p_, text, n) == 0;
    }

    // Moves past the next occurrence of terminator.
    bool skipPast(const char* terminator, const char* what)
    {
        const size_t n = std::strlen(terminator);
        // On failure p_ stays where it was.
        const char* found = std::search(p_, end_, terminator, terminator + n);
        if (found == end_) {
            return fail(what);
        }
        p_ = found + n;
        return true;
    }

    // Skips a comment, processing instruction, declaration or CDATA section at p_; false
    // (nothing skipped, no error) when p_ holds none of them.
    bool skipMarkup(bool* failed)
    {
        *failed = false;
        // Order matters: the CDATA and comment openings must be tested before the general <!
        // declaration.
        if (startsWith("<!--")) {
            *failed = !skipPast("-->", "unterminated comment");
        } else if (startsWith("<![CDATA[")) {
            *failed = !skipPast("]]>", "unterminated CDATA section");
        } else if (startsWith("<?")) {
            *failed = !skipPast("?>", "unterminated processing instruction");
        } else if (startsWith("<!")) {
            *failed = !skipDeclaration();
        } else {
            return false;
        }
        return true;
    }

    // <!DOCTYPE ...>, possibly with an internal subset in brackets and quoted names.
    bool skipDeclaration()
    {
        int brackets = 0;
        // p_ starts at <!. Bracket depth lets a > inside an internal subset pass, and quoted text
        // is jumped over whole, so brackets or > in it do not count. An unclosed quote ends the
        // scan as unterminated.
        for (p_ += 2; p_ < end_; ++p_) {
            const char c = *p_;
            if (c == '"' || c == '\'') {
                const char* close = std::find(p_ + 1, end_, c);
                if (close == end_) {
                    break;
                }
                p_ = close;
            } else if (c == '[') {
                ++brackets;
            } else if (c == ']') {
                --brackets;
            } else if (c == '>' && brackets <= 0) {
                ++p_;
                return true;
            }
        }
        return fail("unterminated declaration");
    }

    // Skips everything up to the next element tag: whitespace, comments, declarations and
    // any stray text (which containers ignore, as do the ends of documents: NUL padding).
    bool skipBetweenElements()
    {
        while (p_ < end_) {
            // Text outside elements is jumped over up to the next <.
            if (*p_ != '<') {
                p_ = std::find(p_, end_, '<');
                continue;
            }
            bool failed = false;
            // A < that starts no markup is a start or end tag; the caller takes it from here.
            if (!skipMarkup(&failed)) {
                return true;
            }
            if (failed) {
                return false;
            }
        }
        return true;
    }

    bool atEndTag() const { return startsWith("</"); }

    bool readName(std::string* name)
    {
        const char* start = p_;
        // A name ends at whitespace or any of / > = <, so <key/> yields key; an empty name makes
        // the caller fail.
        while (p_ < end_ && !isSpace(*p_) && *p_ != '/' && *p_ != '>' && *p_ != '=' && *p_ != '<') {
            ++p_;
        }
        name->assign(start, p_);
        return !name->empty();
    }

    void skipSpace()
    {
        while (p_ < end_ && isSpace(*p_)) {
            ++p_;
        }
    }

    // <name attr="v" ...> or <name .../>; attributes are read past, not kept.
    bool readStartTag(Tag* tag)
    {
        if (p_ == end_) {
            return fail("document ends inside an element");
        }
        // An end tag here means a value was expected but the container closed.
        if (*p_ != '<' || atEndTag()) {
            return fail("expected an element");
        }
        ++p_;
        if (!readName(&tag->name)) {
            return fail("malformed tag");
        }
        for (;;) {
            skipSpace();
            if (p_ == end_) {
                return fail("unterminated tag");
            }
            if (*p_ == '>') {
                ++p_;
                tag->empty = false;
                return true;
            }
            if (startsWith("/>")) {
                p_ += 2;
                tag->empty = true;
                return true;
            }
            // Attributes must be name = quoted value; the value is jumped over whole, with no
            // reference handling.
            std::string attribute;
            if (!readName(&attribute)) {
                return fail("malformed attribute");
            }
            skipSpace();
            if (p_ == end_ || *p_ != '=') {
                return fail("malformed attribute");
            }
            ++p_;
            skipSpace();
            if (p_ == end_ || (*p_ != '"' && *p_ != '\'')) {
                return fail("malformed attribute");
            }
            const char* close = std::find(p_ + 1, end_, *p_);
            if (close == end_) {
                return fail("unterminated attribute");
            }
            p_ = close + 1;
        }
    }

    bool readEndTag(const std::string& name)
    {
        // Whitespace may come before > (</key >), but a different or empty name fails.
        if (!atEndTag()) {
            return fail(p_ == end_ ? "document ends inside an element" : "expected an end tag");
        }
        p_ += 2;
        std::string found;
        readName(&found);
        skipSpace();
        if (found != name || p_ == end_ || *p_ != '>') {
            return fail("mismatched end tag");
        }
        ++p_;
        return true;
    }

    // &name; or &#n; / &#xh; at p_ appended to out; an unknown reference is kept as written.
    void readReference(std::string* out)
    {
        static const struct {
            const char* name;
            char c;
        } kNamed[] = {{"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'}, {"apos", '\''}};
        // The ; is looked for within 12 bytes of the &, so the name has at most 10 characters;
        // &#x10FFFF; fits.
        const char* semicolon = std::find(p_, std::min(end_, p_ + 12), ';');
        // When no ; is in range, find returns the range end, which may lie before end_, hence the
        // second test.
        if (semicolon != end_ && *semicolon == ';') {
            const std::string name(p_ + 1, semicolon);
            for (const auto& named : kNamed) {
                if (name == named.name) {
                    out->push_back(named.c);
                    p_ = semicolon + 1;
                    return;
                }
            }
            if (name.size() > 1 && name[0] == '#') {
                // Only a lowercase x marks hex; &#X41; fails the decimal digit test and is kept as
                // written.
                const bool hex = name[1] == 'x';
                const std::string digits = name.substr(hex ? 2 : 1);
                const char* allowed = hex ? "0123456789abcdefABCDEF" : "0123456789";
                // At most 8 digits keeps strtoul in range. Zero, surrogates and values past
                // U+10FFFF are kept as written. Example: &#x41; and &#65; both append A.
                if (!digits.empty() && digits.size() <= 8 &&
                    digits.find_first_not_of(allowed) == std::string::npos) {
                    const unsigned long cp = std::strtoul(digits.c_str(), nullptr, hex ? 16 : 10);
                    if (cp > 0 && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF)) {
                        appendUtf8(static_cast<uint32_t>(cp), out);
                        p_ = semicolon + 1;
                        return;
                    }
                }
            }
        }
        // Only the & is consumed; the rest of an unknown reference is then read as plain text, so
        // &foo; comes out unchanged.
        out->push_back('&');
        ++p_;
    }

    // The text of an element whose start tag was just read, up to and including its end tag.
    bool readText(const Tag& tag, std::string* out)
    {
        out->clear();
        // An empty tag such as <string/> reads as empty text and has no end tag to consume.
        if (tag.empty) {
            return true;
        }
        for (;;) {
            const char* run = p_;
            while (p_ < end_ && *p_ != '<' && *p_ != '&') {
                ++p_;
            }
            out->append(run, p_);
            if (p_ == end_) {
                return fail("document ends inside an element");
            }
            if (*p_ == '&') {
                readReference(out);
                continue;
            }
            if (atEndTag()) {
                return readEndTag(tag.name);
            }
            // CDATA content is appended raw: <![CDATA[a<b]]> gives a<b. p_ - 3 is the start of the
            // ]]> just passed.
            if (startsWith("<![CDATA[")) {
                const char* start = p_ + 9;
                if (!skipPast("]]>", "unterminated CDATA section")) {
                    return false;
                }
                out->append(start, p_ - 3);
                continue;
            }
            // Comments and processing instructions inside text are dropped, joining the text
            // around them: a<!--x-->b gives ab. A child element fails.
            bool failed = false;
            if (!skipMarkup(&failed)) {
                return fail("element inside a text element");
            }
            if (failed) {
                return false;
            }
        }
    }

    // The next element of a container, or its end tag (true, with *ended set).
    bool nextInContainer(const Tag& container, Tag* child, bool* ended)
    {
        *ended = false;
        if (!skipBetweenElements()) {
            return false;
        }
        if (atEndTag()) {
            *ended = true;
            return readEndTag(container.name);
        }
        return readStartTag(child);
    }

    bool readValue(const Tag& tag, int depth, Value* out)
    {
        // Checked once per value, so the budget counts array elements and dictionary values but
        // not key texts.
        if (depth > kMaxDepth || !budget_.take()) {
            return fail("too many or too deeply nested values");
        }
        const std::string& name = tag.name;
        if (name == "dict") {
            return readDict(tag, depth, out);
        }
        if (name == "array") {
            // Filled in place: building a container first would copy it whole.
            *out = Value(ValueVector());
            ValueVector& items = out->asValueVector();
            Tag child;
            // An empty tag such as <array/> has no children and no end tag.
            bool ended = tag.empty;
            while (!ended) {
                if (!nextInContainer(tag, &child, &ended)) {
                    return false;
                }
                if (!ended) {
                    items.emplace_back();
                    if (!readValue(child, depth + 1, &items.back())) {
                        return false;
                    }
                }
            }
            return true;
        }
        // Every leaf element, booleans and ignored ones included, has its text read up to a
        // matching end tag.
        std::string text;
        if (!readText(tag, &text)) {
            return false;
        }
        // string keeps its text exactly; integer and real are trimmed and parsed; true and false
        // ignore their text; date and data become NONE; any other name fails the parse.
        if (name == "string") {
            *out = Value(text);
        } else if (name == "integer") {
            if (!parseInteger(text, out)) {
                return fail("bad integer");
            }
        } else if (name == "real") {
            double v = 0;
            if (!parseReal(text, &v)) {
                return fail("bad real");
            }
            *out = Value(v);
        } else if (name == "true" || name == "false") {
            *out = Value(name[0] == 't');
        } else if (name == "date" || name == "data") {
            *out = Value();
        } else {
            return fail("unknown element");
        }
        return true;
    }

    bool readDict(const Tag& tag, int depth, Value* out)
    {
        *out = Value(ValueMap());
        // Entries are read straight into the map; a key written twice keeps the value read last,
        // because map[keyText] is overwritten.
        ValueMap& map = out->asValueMap();
        Tag key;
        Tag value;
        std::string keyText;
        bool ended = tag.empty;
        while (!ended) {
            if (!nextInContainer(tag, &key, &ended)) {
                return false;
            }
            if (ended) {
                break;
            }
            // Each entry must be a key element followed by one value element.
            if (key.name != "key") {
                return fail("dictionary entry without a key");
            }
            // <key/> gives the empty key. Comments and stray text may sit between a key and its
            // value.
            if (!readText(key, &keyText) || !skipBetweenElements()) {
                return false;
            }
            if (atEndTag() || p_ == end_) {
                return fail("key without a value");
            }
            if (!readStartTag(&value) || !readValue(value, depth + 1, &map[keyText])) {
                return false;
            }
        }
        return true;
    }

    const char* p_;
    const char* end_;
    Budget budget_;
};

// 9 significant digits for a float and 17 for a double are enough for strtod to give back the same
// value; the double 0.1 writes as 0.10000000000000001.
void formatReal(double v, bool single, char* buffer, size_t size)
{
    // nan and the signed infinities are spelled so that parseReal's strtod reads them back.
    if (std::isnan(v)) {
        std::snprintf(buffer, size, "nan");
    } else if (std::isinf(v)) {
        std::snprintf(buffer, size, v > 0 ? "+infinity" : "-infinity");
    } else {
        std::snprintf(buffer, size, single ? "%.9g" : "%.17g", v);
    }
}

class XmlWriter {
public:
    explicit XmlWriter(std::string* out) : out_(out) {}

    // False for a value with no property-list form or nested deeper than the readers take.
    bool write(const Value& value, int depth)
    {
        // Same limit as the readers: a value at depth 512 is written, one at 513 is refused.
        if (depth > kMaxDepth) {
            return false;
        }
        char number[64];
        switch (value.getType()) {
            case Value::Type::BYTE:
            case Value::Type::INTEGER:
                // BYTE shares INTEGER's form, written through asInt.
                std::snprintf(number, sizeof(number), "%d", value.asInt());
                element(depth, "integer", number);
                return true;
            case Value::Type::UNSIGNED:
                std::snprintf(number, sizeof(number), "%u", value.asUnsignedInt());
                element(depth, "integer", number);
                return true;
            case Value::Type::FLOAT:
            case Value::Type::DOUBLE:
                // A FLOAT is written with 9 digits, a DOUBLE with 17.
                formatReal(value.asDouble(), value.getType() == Value::Type::FLOAT, number,
                           sizeof(number));
                element(depth, "real", number);
                return true;
            case Value::Type::BOOLEAN:
                line(depth, value.asBool() ? "<true/>" : "<false/>");
                return true;
            case Value::Type::STRING:
                element(depth, "string", value.asString());
                return true;
            case Value::Type::VECTOR: {
                const ValueVector& items = value.asValueVector();
                if (items.empty()) {
                    line(depth, "<array/>");
                    return true;
                }
                line(depth, "<array>");
                for (const Value& item : items) {
                    if (!write(item, depth + 1)) {
                        return false;
                    }
                }
                line(depth, "</array>");
                return true;
            }
            case Value::Type::MAP: {
                const ValueMap& map = value.asValueMap();
                if (map.empty()) {
                    line(depth, "<dict/>");
                    return true;
                }
                // Pointers to the entries are sorted, so no value is copied; sorted keys make the
                // same map give the same text.
                std::vector<const ValueMap::value_type*> entries;
                entries.reserve(map.size());
                for (const auto& entry : map) {
                    entries.push_back(&entry);
                }
                std::sort(entries.begin(), entries.end(),
                          [](const auto* a, const auto* b) { return a->first < b->first; });
                line(depth, "<dict>");
                for (const auto* entry : entries) {
                    element(depth + 1, "key", entry->first);
                    if (!write(entry->second, depth + 1)) {
                        return false;
                    }
                }
                line(depth, "</dict>");
                return true;
            }
            // NONE, INT_KEY_MAP and any other type not listed above have no property-list form.
            default:
                return false;
        }
    }

private:
    // One tab per level; the root at depth 0 is not indented.
    void indent(int depth) { out_->append(static_cast<size_t>(depth), '\t'); }

    void line(int depth, const char* text)
    {
        indent(depth);
        *out_ += text;
        *out_ += '\n';
    }

    // <name>text</name>; a carriage return goes out as a character reference, which every
    // XML reader keeps (a literal one is read as a line feed).
    void element(int depth, const char* name, const std::string& text)
    {
        indent(depth);
        *out_ += '<';
        *out_ += name;
        *out_ += '>';
        // Keys and strings share these escapes; other bytes go out unchanged.
        for (char c : text) {
            switch (c) {
                case '&':
                    *out_ += "&amp;";
                    break;
                case '<':
                    *out_ += "&lt;";
                    break;
                case '>':
                    *out_ += "&gt;";
                    break;
                case '\r':
                    *out_ += "&#13;";
                    break;
                default:
                    *out_ += c;
            }
        }
        *out_ += "</";
        *out_ += name;
        *out_ += ">\n";
    }

    std::string* out_;
};

}  // namespace

bool parseXml(const unsigned char* data, size_t length, Value* root)
{
    // Empty input is refused here, before the reader would report a missing root.
    if (data == nullptr || length == 0) {
        log("plist::parseXml: no data");
        return false;
    }
    const char* text = reinterpret_cast<const char*>(data);
    XmlReader reader(text, text + length);
    Value result;
    // root changes only when the whole document read.
    if (!reader.readDocument(&result)) {
        log("plist::parseXml: %s", reader.error);
        return false;
    }
    *root = std::move(result);
    return true;
}

bool writeXml(const Value& root, std::string* out)
{
    // The reader skips the declaration and DOCTYPE; the root is written at depth 0 inside the
    // plist element.
    std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n";
    XmlWriter writer(&text);
    // On failure out keeps its old contents, and the partial text is dropped.
    if (!writer.write(root, 0)) {
        return false;
    }
    text += "</plist>\n";
    *out = std::move(text);
    return true;
}

}  // namespace plist
}  // namespace engine

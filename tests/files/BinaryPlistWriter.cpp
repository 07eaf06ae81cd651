/*
 * Encodes an engine::Value tree as a binary property list for the file tests. Encoder::add gives
 * each value an object id in the order values are first met and encodes children first. It stores
 * every object's bytes in objects_ at that id, with containers holding two-byte references to
 * their children's ids. finish then lays the objects out after the "bplist00" header, writes a
 * table of four-byte offsets to them, and closes with a trailer. encodeBinaryPlist calls add once
 * on the root, then finish.
 */
#include "BinaryPlistWriter.h"

#include "engine/foundation/StringUtils.h"

#include <cstring>
#include <vector>

namespace filestest {

namespace {

constexpr int kRefBytes = 2;
constexpr int kOffsetBytes = 4;

// Writes the low bytes of v, most significant first: v 0x0102 with bytes 2 appends 0x01 then 0x02;
// bits above 8*bytes are dropped.
void appendBigEndian(std::string* out, uint64_t v, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i) {
        out->push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    }
}

// One byte carries the type in its high four bits and the count in its low four: type 0xA with
// count 3 gives 0xA3. Counts of 15 or more put 0xF in the low bits, then a one-byte marker and the
// count in four big-endian bytes.
void appendMarker(std::string* out, int type, uint64_t count)
{
    if (count < 15) {
        out->push_back(static_cast<char>((type << 4) | static_cast<int>(count)));
        return;
    }
    out->push_back(static_cast<char>((type << 4) | 0xF));
    out->push_back(static_cast<char>(0x12));
    appendBigEndian(out, count, 4);
}

class Encoder {
public:
    size_t add(const engine::Value& value)
    {
        using Type = engine::Value::Type;
        // The id is reserved before any children are added, so a parent's id is lower than its
        // children's; the root always gets 0, which finish names as the top object.
        const size_t id = objects_.size();
        objects_.emplace_back();
        std::string encoded;
        switch (value.getType()) {
            case Type::BOOLEAN:
                encoded.push_back(value.asBool() ? '\x09' : '\x08');
                break;
            case Type::BYTE:
            case Type::INTEGER:
                encoded.push_back('\x13');
                // The int is widened to int64_t before the unsigned cast, so negatives
                // sign-extend: -1 becomes eight 0xFF bytes.
                appendBigEndian(&encoded, static_cast<uint64_t>(int64_t{value.asInt()}), 8);
                break;
            case Type::UNSIGNED:
                encoded.push_back('\x13');
                appendBigEndian(&encoded, value.asUnsignedInt(), 8);
                break;
            case Type::FLOAT: {
                const float f = value.asFloat();
                uint32_t bits;
                // memcpy copies the float's bit pattern, so it can be written byte by byte in
                // big-endian order.
                std::memcpy(&bits, &f, 4);
                encoded.push_back('\x22');
                appendBigEndian(&encoded, bits, 4);
                break;
            }
            case Type::DOUBLE: {
                const double d = value.asDouble();
                uint64_t bits;
                std::memcpy(&bits, &d, 8);
                encoded.push_back('\x23');
                appendBigEndian(&encoded, bits, 8);
                break;
            }
            case Type::STRING:
                encoded = encodeString(value.asString());
                break;
            case Type::VECTOR: {
                std::vector<size_t> refs;
                for (const engine::Value& item : value.asValueVector()) {
                    refs.push_back(add(item));
                }
                appendMarker(&encoded, 0xA, refs.size());
                for (size_t ref : refs) {
                    // References take kRefBytes, two bytes, so they hold ids 0 to 65535.
                    appendBigEndian(&encoded, ref, kRefBytes);
                }
                break;
            }
            case Type::MAP: {
                std::vector<size_t> keys;
                std::vector<size_t> values;
                // Each key is added just before its value, so keys and values interleave in
                // objects_, while the encoding lists all key references before all value
                // references.
                for (const auto& entry : value.asValueMap()) {
                    keys.push_back(add(engine::Value(entry.first)));
                    values.push_back(add(entry.second));
                }
                appendMarker(&encoded, 0xD, keys.size());
                for (size_t ref : keys) {
                    appendBigEndian(&encoded, ref, kRefBytes);
                }
                for (size_t ref : values) {
                    appendBigEndian(&encoded, ref, kRefBytes);
                }
                break;
            }
            // Any other type encodes as a single zero byte.
            default:
                encoded.push_back('\x00');
                break;
        }
        // Assigned by index rather than through a reference taken earlier, since the recursive add
        // calls can grow and reallocate objects_.
        objects_[id] = encoded;
        return id;
    }

    std::string finish() const
    {
        std::string out = "bplist00";
        std::vector<uint64_t> offsets;
        for (const std::string& object : objects_) {
            // Offsets count from the start of the output, header included, so the first object
            // sits at 8.
            offsets.push_back(out.size());
            out += object;
        }
        const uint64_t table = out.size();
        for (uint64_t offset : offsets) {
            appendBigEndian(&out, offset, kOffsetBytes);
        }
        // The trailer is six zero bytes, the offset size and the reference size, then the object
        // count, top object id 0 and the table's start, each in eight bytes.
        out.append(6, '\0');
        out.push_back(static_cast<char>(kOffsetBytes));
        out.push_back(static_cast<char>(kRefBytes));
        appendBigEndian(&out, objects_.size(), 8);
        appendBigEndian(&out, 0, 8);
        appendBigEndian(&out, table, 8);
        return out;
    }

private:
    static std::string encodeString(const std::string& text)
    {
        std::string out;
        bool ascii = true;
        for (unsigned char c : text) {
            // Any byte of 0x80 or more sends the text down the UTF-16 path; otherwise the count is
            // the byte length.
            ascii = ascii && c < 0x80;
        }
        if (ascii) {
            appendMarker(&out, 0x5, text.size());
            return out + text;
        }
        std::u32string wide;
        engine::StringUtils::UTF8ToUTF32(text, wide);
        std::vector<uint16_t> units;
        for (char32_t c : wide) {
            // Code points above the 16-bit range become a surrogate pair: U+10000 gives 0xD800
            // then 0xDC00. The marker then counts UTF-16 units, not code points.
            if (c >= 0x10000) {
                units.push_back(static_cast<uint16_t>(0xD800 + ((c - 0x10000) >> 10)));
                units.push_back(static_cast<uint16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
            } else {
                units.push_back(static_cast<uint16_t>(c));
            }
        }
        appendMarker(&out, 0x6, units.size());
        for (uint16_t unit : units) {
            appendBigEndian(&out, unit, 2);
        }
        return out;
    }

    std::vector<std::string> objects_;
};

}  // namespace

std::string encodeBinaryPlist(const engine::Value& root)
{
    Encoder encoder;
    encoder.add(root);
    return encoder.finish();
}

}  // namespace filestest

/*
 * Reads a binary property list into a Value tree. parseBinary checks the magic and the minimum
 * size, then BinaryReader validates the 32-byte trailer before anything else is read, and walks
 * from the top object. readObject looks up each object's byte offset in the offset table and
 * dispatches on the marker's high nibble; arrays and dictionaries hold reference numbers that lead
 * back into readObject one level deeper. Every read is bounded to the object area before the
 * offset table, a Budget caps the values made, and onPath_ refuses cycles while still letting one
 * object be shared.
 */
#include "engine/platform/PropertyList.h"

#include "engine/foundation/Log.h"

#include <cstring>
#include <vector>

namespace engine {
namespace plist {

namespace {

constexpr size_t kHeaderBytes = 8;    // "bplist00"
constexpr size_t kTrailerBytes = 32;  // sizes, object count, top object, offset table

// Folds bytes most significant first; at most 8 bytes fit, since earlier ones would shift out.
// Example: 01 02 gives 0x0102.
uint64_t readBigEndian(const unsigned char* p, size_t bytes)
{
    uint64_t v = 0;
    for (size_t i = 0; i < bytes; ++i) {
        v = (v << 8) | p[i];
    }
    return v;
}

// A 16-byte integer, two's complement (writers use it for 2^63 to 2^64 - 1): its value, or
// the nearest double when it does not fit 64 bits.
Value wideIntegerValue(uint64_t high, uint64_t low)
{
    // Example: high 0 and low 2^64 - 1 go through unsignedIntegerValue and become the double 2^64.
    if (high == 0) {
        return unsignedIntegerValue(low);
    }
    // An all-ones high word with the sign bit set in low is a negative number that fits int64:
    // high UINT64_MAX and low 2^64 - 1 give -1.
    if (high == UINT64_MAX && low >= (uint64_t{1} << 63)) {
        return integerValue(static_cast<int64_t>(low));
    }
    // Anything else needs all 128 bits; it is rebuilt as a signed value and rounded to the nearest
    // double.
    __extension__ using Int128 = __int128;
    __extension__ using UInt128 = unsigned __int128;
    const auto v = static_cast<Int128>((static_cast<UInt128>(high) << 64) | low);
    return Value(static_cast<double>(v));
}

// readTrailer must succeed before readTop, since every other read indexes the buffer with the
// trailer's fields.
class BinaryReader {
public:
    // Static text of the first failure; parseBinary logs it.
    const char* error = "";

    BinaryReader(const unsigned char* data, size_t length) : data_(data), length_(length) {}

    bool readTrailer()
    {
        // Trailer layout: byte 6 is the offset width, byte 7 the reference width, then three
        // big-endian 64-bit fields: object count, top object index and offset-table start.
        // parseBinary has ensured at least 40 bytes, so the trailer lies after the header.
        const unsigned char* trailer = data_ + length_ - kTrailerBytes;
        offsetSize_ = trailer[6];
        refSize_ = trailer[7];
        objectCount_ = readBigEndian(trailer + 8, 8);
        topObject_ = readBigEndian(trailer + 16, 8);
        offsetTable_ = readBigEndian(trailer + 24, 8);
        const uint64_t tableEnd = length_ - kTrailerBytes;
        // The table must start after the header and hold objectCount_ entries of offsetSize_ bytes
        // before the trailer. Dividing rather than multiplying keeps a huge count from wrapping.
        // Example: a 100-byte file has tableEnd 68; a table at 50 with 2-byte offsets has room for
        // at most 9 objects.
        if (offsetSize_ < 1 || offsetSize_ > 8 || refSize_ < 1 || refSize_ > 8 ||
            objectCount_ == 0 || topObject_ >= objectCount_ || offsetTable_ < kHeaderBytes ||
            offsetTable_ > tableEnd || objectCount_ > (tableEnd - offsetTable_) / offsetSize_) {
            error = "bad trailer";
            return false;
        }
        // One flag per object, so any reference readRef accepts can index onPath_.
        onPath_.assign(static_cast<size_t>(objectCount_), false);
        return true;
    }

    bool readTop(Value* out) { return readObject(topObject_, 0, out); }

private:
    // Byte offset of an object; inside the object area (after the header, before the table).
    bool objectOffset(uint64_t object, uint64_t* offset)
    {
        *offset = readBigEndian(data_ + offsetTable_ + object * offsetSize_, offsetSize_);
        // The offset must land in the object area so the marker byte read there exists; no object
        // starts in the header, table or trailer.
        if (*offset < kHeaderBytes || *offset >= offsetTable_) {
            error = "object offset out of range";
            return false;
        }
        return true;
    }

    bool has(uint64_t at, uint64_t bytes) const
    {
        // True when [at, at + bytes) ends at or before the offset table; written as a subtraction
        // so a large bytes cannot wrap.
        return at <= offsetTable_ && bytes <= offsetTable_ - at;
    }

    // The element count of a marker: its low nibble, or an integer object after it.
    bool readCount(uint64_t* at, uint8_t marker, uint64_t* count)
    {
        const uint8_t low = marker & 0x0F;
        if (low != 0x0F) {
            *count = low;
            return true;
        }
        // Low nibble 0xF means the count follows as an integer object, marker 0x1n with 2^n bytes.
        // Example: 5F 10 20 is a 32-byte string, and at moves past the two count bytes.
        if (!has(*at, 1) || (data_[*at] & 0xF0) != 0x10) {
            error = "bad count";
            return false;
        }
        // Widths past 8 bytes are refused because readBigEndian holds only 64 bits.
        const uint64_t bytes = uint64_t{1} << (data_[*at] & 0x0F);
        if (bytes > 8 || !has(*at + 1, bytes)) {
            error = "bad count";
            return false;
        }
        *count = readBigEndian(data_ + *at + 1, static_cast<size_t>(bytes));
        *at += 1 + bytes;
        return true;
    }

    bool readRef(uint64_t at, uint64_t* object)
    {
        *object = readBigEndian(data_ + at, refSize_);
        // Callers have bounded the whole reference list with has(), so only the referenced number
        // needs checking here.
        if (*object >= objectCount_) {
            error = "reference out of range";
            return false;
        }
        return true;
    }

    bool readObject(uint64_t object, int depth, Value* out)
    {
        // Checked before the cycle test, so every visit counts against kMaxValues, a shared object
        // once per place it appears.
        if (depth > kMaxDepth || !budget_.take()) {
            error = "too many or too deeply nested values";
            return false;
        }
        // Only containers are marked, set before their children are read and cleared after. An
        // object under two parents therefore reads fine, while a container reachable from itself
        // fails. A failed read leaves its mark, but the whole parse is abandoned then.
        if (onPath_[object]) {
            error = "object contains itself";
            return false;
        }
        uint64_t at = 0;
        if (!objectOffset(object, &at)) {
            return false;
        }
        const uint8_t marker = data_[at++];
        switch (marker >> 4) {
            // 0x08 and 0x09 are false and true; any other marker in this row becomes NONE.
            case 0x0:
                *out = marker == 0x08 || marker == 0x09 ? Value(marker == 0x09) : Value();
                return true;
            case 0x1: {
                // The low nibble is the log2 of the byte count: 0 to 4 give 1 to 16 bytes, and 5
                // upward is refused.
                const uint64_t bytes = uint64_t{1} << (marker & 0x0F);
                if (bytes > 16 || !has(at, bytes)) {
                    error = "bad integer";
                    return false;
                }
                if (bytes == 16) {
                    *out = wideIntegerValue(readBigEndian(data_ + at, 8),
                                            readBigEndian(data_ + at + 8, 8));
                    return true;
                }
                // 1, 2 and 4 bytes are unsigned, 8 signed.
                *out = integerValue(static_cast<int64_t>(
                    readBigEndian(data_ + at, static_cast<size_t>(bytes))));
                return true;
            }
            case 0x2:
                return readReal(at, marker, out);
            case 0x5:
            case 0x6:
                return readString(at, marker, out);
            case 0xA:
            case 0xD:
                onPath_[object] = true;
                if (!(marker >> 4 == 0xA ? readArray(at, marker, depth, out)
                                         : readDict(at, marker, depth, out))) {
                    return false;
                }
                onPath_[object] = false;
                return true;
            default:
                // Dates, data, identifiers and sets have no Value form.
                *out = Value();
                return true;
        }
    }

    bool readReal(uint64_t at, uint8_t marker, Value* out)
    {
        // Size nibble 2 is a 4-byte float and 3 an 8-byte double; the bits are copied into the
        // floating type, not converted.
        const uint8_t size = marker & 0x0F;
        if ((size != 2 && size != 3) || !has(at, uint64_t{1} << size)) {
            error = "bad real";
            return false;
        }
        if (size == 2) {
            const auto bits = static_cast<uint32_t>(readBigEndian(data_ + at, 4));
            float v;
            std::memcpy(&v, &bits, sizeof(v));
            *out = Value(v);
        } else {
            const uint64_t bits = readBigEndian(data_ + at, 8);
            double v;
            std::memcpy(&v, &bits, sizeof(v));
            *out = Value(v);
        }
        return true;
    }

    bool readString(uint64_t at, uint8_t marker, Value* out)
    {
        uint64_t count = 0;
        if (!readCount(&at, marker, &count)) {
            return false;
        }
        // High nibble 5 holds one byte per character, copied as is; 6 holds two-byte UTF-16 units.
        const bool wide = (marker >> 4) == 0x6;
        // Capping the count at offsetTable_ first keeps count * 2 from wrapping before has()
        // compares it.
        if (count > offsetTable_ || !has(at, wide ? count * 2 : count)) {
            error = "string runs past the objects";
            return false;
        }
        if (!wide) {
            *out = Value(std::string(reinterpret_cast<const char*>(data_ + at),
                                     static_cast<size_t>(count)));
            return true;
        }
        // UTF-16 big-endian; an unpaired surrogate becomes U+FFFD.
        std::string text;
        for (uint64_t i = 0; i < count; ++i) {
            uint32_t unit = static_cast<uint32_t>(readBigEndian(data_ + at + i * 2, 2));
            // A high surrogate followed by a low one joins into one code point: D83D DE00 gives
            // 0x1F600, and i steps past the low unit.
            if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < count) {
                const auto next = static_cast<uint32_t>(readBigEndian(data_ + at + i * 2 + 2, 2));
                if (next >= 0xDC00 && next < 0xE000) {
                    unit = 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00);
                    ++i;
                }
            }
            if (unit >= 0xD800 && unit < 0xE000) {
                unit = 0xFFFD;
            }
            appendUtf8(unit, &text);
        }
        *out = Value(text);
        return true;
    }

    bool readArray(uint64_t at, uint8_t marker, int depth, Value* out)
    {
        uint64_t count = 0;
        if (!readCount(&at, marker, &count)) {
            return false;
        }
        // Same guard as readString: all count references of refSize_ bytes must lie in the object
        // area before any is read.
        if (count > offsetTable_ || !has(at, count * refSize_)) {
            error = "array runs past the objects";
            return false;
        }
        *out = Value(ValueVector());
        ValueVector& items = out->asValueVector();
        items.reserve(static_cast<size_t>(count));
        for (uint64_t i = 0; i < count; ++i) {
            uint64_t ref = 0;
            // The slot is added first and filled in place, so a large child is never copied into
            // the vector.
            items.emplace_back();
            if (!readRef(at + i * refSize_, &ref) || !readObject(ref, depth + 1, &items.back())) {
                return false;
            }
        }
        return true;
    }

    bool readDict(uint64_t at, uint8_t marker, int depth, Value* out)
    {
        uint64_t count = 0;
        if (!readCount(&at, marker, &count)) {
            return false;
        }
        // Key references come first, count of them, then the value references in the same order,
        // so entry i has its key at i and its value at count + i.
        if (count > offsetTable_ || !has(at, count * 2 * refSize_)) {
            error = "dictionary runs past the objects";
            return false;
        }
        *out = Value(ValueMap());
        ValueMap& map = out->asValueMap();
        for (uint64_t i = 0; i < count; ++i) {
            uint64_t keyRef = 0;
            uint64_t valueRef = 0;
            Value key;
            if (!readRef(at + i * refSize_, &keyRef) ||
                !readRef(at + (count + i) * refSize_, &valueRef) ||
                !readObject(keyRef, depth + 1, &key)) {
                return false;
            }
            // One-byte and UTF-16 keys both read as STRING. A key repeated in one dictionary keeps
            // the value read last, since map[...] is written again.
            if (key.getType() != Value::Type::STRING) {
                error = "dictionary key is not a string";
                return false;
            }
            if (!readObject(valueRef, depth + 1, &map[key.asString()])) {
                return false;
            }
        }
        return true;
    }

    const unsigned char* data_;
    size_t length_;
    uint8_t offsetSize_ = 0;
    uint8_t refSize_ = 0;
    uint64_t objectCount_ = 0;
    uint64_t topObject_ = 0;
    uint64_t offsetTable_ = 0;
    std::vector<bool> onPath_;  // objects being read on the current path, to refuse cycles
    Budget budget_;
};

}  // namespace

bool parseBinary(const unsigned char* data, size_t length, Value* root)
{
    // The header and trailer, 40 bytes together, must be present before readTrailer indexes the
    // end of the buffer.
    if (data == nullptr || length < kHeaderBytes + kTrailerBytes ||
        std::memcmp(data, "bplist00", kHeaderBytes) != 0) {
        log("plist::parseBinary: not a binary property list");
        return false;
    }
    BinaryReader reader(data, length);
    Value result;
    // root is assigned only on success; on failure it keeps what it held.
    if (!reader.readTrailer() || !reader.readTop(&result)) {
        log("plist::parseBinary: %s", reader.error);
        return false;
    }
    *root = std::move(result);
    return true;
}

}  // namespace plist
}  // namespace engine

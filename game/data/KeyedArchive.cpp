/*
 * Reads and writes keyed archives held in binary property lists, turning them into engine::Value
 * trees and back. On reading, Reader checks the trailer and offset table and parses every object
 * into a flat vector of Object, whose container members are indices into that vector. Decoder then
 * takes the entry under the caller's key in $top and resolves UIDs through the $objects list,
 * turning dictionary and array instances into ValueMap and ValueVector. On writing, Archiver
 * encodes a Value into archived objects through a Writer, which only collects Objects until finish
 * lays them out as bytes, sizing references and offsets from the final count and table position.
 * Both directions share one Object layout: a dictionary's members are its keys followed by its
 * values.
 */
#include "game/data/KeyedArchive.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <set>

namespace keyedarchive {

namespace {

// The header every file starts with: parse refuses data without it, and Writer::finish writes it
// first.
constexpr char kMagic[] = "bplist00";
constexpr size_t kMagicSize = 8;
// The fixed trailer at the end of the data, holding the offset width, reference width, object
// count, top index and offset table position.
constexpr size_t kTrailerSize = 32;

// One object of a binary property list; container members are object indices.
struct Object {
    // kOther covers dates and every marker the reader does not decode; kNull is both the plist
    // null and the placeholder Archiver::reserve adds.
    enum class Kind { kNull, kBool, kInt, kReal, kString, kData, kUid, kArray, kDict, kOther };
    Kind kind = Kind::kNull;
    bool boolean = false;
    int64_t integer = 0;
    double real = 0;
    // UTF-8 text for strings (UTF-16 ones are converted as they are read), or the raw bytes of a
    // data object.
    std::string text;
    uint64_t uid = 0;
    std::vector<uint64_t> members;  // array items; dictionary keys then values
};

// Reads size bytes as one unsigned number, most significant first: bytes 01 2C give 300. Callers
// keep size at most 8, or the high bytes shift out.
uint64_t readBigEndian(const unsigned char* p, size_t size)
{
    uint64_t value = 0;
    for (size_t i = 0; i < size; ++i) {
        value = value << 8 | p[i];
    }
    return value;
}

// Encodes one code point as 1 to 4 UTF-8 bytes: U+00E9 gives C3 A9. Callers keep lone surrogates
// out, as parseObject turns them into U+FFFD first.
void appendUtf8(uint32_t code, std::string* out)
{
    if (code < 0x80) {
        out->push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out->push_back(static_cast<char>(0xC0 | code >> 6));
        out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out->push_back(static_cast<char>(0xE0 | code >> 12));
        out->push_back(static_cast<char>(0x80 | (code >> 6 & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out->push_back(static_cast<char>(0xF0 | code >> 18));
        out->push_back(static_cast<char>(0x80 | (code >> 12 & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (code >> 6 & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

// UTF-16 code units of UTF-8 text (invalid bytes become U+FFFD).
std::vector<uint16_t> utf16Of(const std::string& text)
{
    std::vector<uint16_t> units;
    size_t i = 0;
    while (i < text.size()) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        uint32_t code = 0xFFFD;
        size_t length = 1;
        if (lead < 0x80) {
            code = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2;
            code = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            code = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            code = lead & 0x07;
        } else {
            // A continuation byte, or a byte of 0xF8 or above, cannot start a character: length 0
            // marks it invalid below.
            length = 0;
        }
        bool valid = length > 0 && i + length <= text.size();
        for (size_t k = 1; valid && k < length; ++k) {
            const unsigned char next = static_cast<unsigned char>(text[i + k]);
            valid = (next & 0xC0) == 0x80;
            code = code << 6 | (next & 0x3F);
        }
        // A truncated sequence, a bad continuation byte, a value past U+10FFFF or a surrogate
        // gives one U+FFFD and advances a single byte, so the bytes after a bad lead are examined
        // again as leads.
        if (!valid || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            code = 0xFFFD;
            length = 1;
        }
        i += length;
        // Code points past U+FFFF become a surrogate pair: U+1F600 leaves 0xF600 after the
        // subtraction, then gives D83D and DE00.
        if (code >= 0x10000) {
            code -= 0x10000;
            units.push_back(static_cast<uint16_t>(0xD800 | code >> 10));
            units.push_back(static_cast<uint16_t>(0xDC00 | (code & 0x3FF)));
        } else {
            units.push_back(static_cast<uint16_t>(code));
        }
    }
    return units;
}

class Reader {
public:
    // The bytes are not copied, so they must outlive the Reader and the parse.
    Reader(const unsigned char* data, size_t length) : data_(data), length_(length) {}

    // Fills objects with every object, in table order, and top with the trailer's root index; on
    // the first failed check it answers false, with a short reason in error. Every offset and
    // reference is range-checked before use, so later code may index objects by any member without
    // checking.
    bool parse(std::vector<Object>* objects, uint64_t* top, std::string* error)
    {
        if (data_ == nullptr || length_ < kMagicSize + kTrailerSize ||
            std::memcmp(data_, kMagic, kMagicSize) != 0) {
            return fail(error, "not a binary property list");
        }
        // Trailer layout: byte 6 is the offset width, byte 7 the reference width, then three
        // 8-byte numbers for the object count, the top index and the table offset.
        const unsigned char* trailer = data_ + length_ - kTrailerSize;
        offsetSize_ = trailer[6];
        refSize_ = trailer[7];
        const uint64_t count = readBigEndian(trailer + 8, 8);
        *top = readBigEndian(trailer + 16, 8);
        const uint64_t tableOffset = readBigEndian(trailer + 24, 8);
        const size_t end = length_ - kTrailerSize;
        if (offsetSize_ < 1 || offsetSize_ > 8 || refSize_ < 1 || refSize_ > 8) {
            return fail(error, "bad trailer sizes");
        }
        // count is bounded by kMaxObjects before a vector of that size is made, and top must name
        // one of the objects.
        if (count == 0 || count > kMaxObjects || *top >= count) {
            return fail(error, "bad object count");
        }
        // The offset table must lie after the header and fit before the trailer; dividing rather
        // than multiplying keeps count * offsetSize_ from overflowing.
        if (tableOffset < kMagicSize || tableOffset > end ||
            (end - tableOffset) / offsetSize_ < count) {
            return fail(error, "offset table out of range");
        }
        count_ = count;
        objects->assign(count, Object());
        for (uint64_t i = 0; i < count; ++i) {
            const uint64_t offset = readBigEndian(data_ + tableOffset + i * offsetSize_,
                                                  offsetSize_);
            // Each object must begin inside the object area, and parseObject is limited by
            // tableOffset, so no object reads into the offset table or the trailer.
            if (offset < kMagicSize || offset >= tableOffset) {
                return fail(error, "object offset out of range");
            }
            if (!parseObject(static_cast<size_t>(offset), static_cast<size_t>(tableOffset),
                             &(*objects)[i])) {
                return fail(error, "malformed object");
            }
        }
        return true;
    }

private:
    static bool fail(std::string* error, const char* text)
    {
        if (error != nullptr) {
            *error = text;
        }
        return false;
    }

    // Sizes of strings, data and containers. A low nibble under 15 is the count itself; 15 means
    // an integer object follows (marker 0x10 to 0x13, 1 to 8 bytes), and at is moved past it.
    bool readCount(size_t* at, size_t limit, unsigned nibble, uint64_t* count) const
    {
        if (nibble != 0xF) {
            *count = nibble;
            return true;
        }
        if (*at >= limit) {
            return false;
        }
        const unsigned char marker = data_[*at];
        if ((marker & 0xF0) != 0x10) {
            return false;
        }
        const size_t size = size_t{1} << (marker & 0x0F);
        if (size > 8 || limit - *at - 1 < size) {
            return false;
        }
        *count = readBigEndian(data_ + *at + 1, size);
        *at += 1 + size;
        return true;
    }

    // Each reference must be below count_, so decoding can index by it unchecked. The bound on
    // count is checked before reserve, so a huge count cannot trigger a huge allocation.
    bool readRefs(size_t at, size_t limit, uint64_t count, std::vector<uint64_t>* refs) const
    {
        if (count > kMaxObjects * 2 || (limit - at) / refSize_ < count) {
            return false;
        }
        refs->reserve(count);
        for (uint64_t i = 0; i < count; ++i) {
            const uint64_t ref = readBigEndian(data_ + at + i * refSize_, refSize_);
            if (ref >= count_) {
                return false;
            }
            refs->push_back(ref);
        }
        return true;
    }

    // The marker's high nibble picks the type, and its low nibble holds a size exponent, a count
    // or an inline value. Every length is checked against limit - at, which cannot underflow
    // because at starts below limit.
    bool parseObject(size_t at, size_t limit, Object* object) const
    {
        const unsigned char marker = data_[at];
        const unsigned high = marker >> 4;
        const unsigned low = marker & 0x0F;
        ++at;
        uint64_t count = 0;
        switch (high) {
        case 0x0:
            // 0x08 and 0x09 are false and true, 0x00 is null; any other marker in this row is kept
            // as kOther.
            if (marker == 0x08 || marker == 0x09) {
                object->kind = Object::Kind::kBool;
                object->boolean = marker == 0x09;
            } else if (marker != 0x00) {
                object->kind = Object::Kind::kOther;
            }
            return true;
        case 0x1: {
            // An integer takes 1 << low bytes. Those of 1, 2 or 4 bytes come out unsigned; one of
            // 8 bytes is cast, so a negative number written by putInteger reads back negative.
            const size_t size = size_t{1} << low;
            if (size > 16 || limit - at < size) {
                return false;
            }
            object->kind = Object::Kind::kInt;
            // 16-byte integers carry the value in their low 8 bytes.
            object->integer = static_cast<int64_t>(
                readBigEndian(data_ + at + (size > 8 ? size - 8 : 0), size > 8 ? 8 : size));
            return true;
        }
        case 0x2: {
            const size_t size = size_t{1} << low;
            // Only 4- and 8-byte reals are accepted; a 4-byte one is widened from float.
            if ((size != 4 && size != 8) || limit - at < size) {
                return false;
            }
            object->kind = Object::Kind::kReal;
            const uint64_t bits = readBigEndian(data_ + at, size);
            if (size == 4) {
                float value;
                const uint32_t narrow = static_cast<uint32_t>(bits);
                std::memcpy(&value, &narrow, sizeof value);
                object->real = value;
            } else {
                std::memcpy(&object->real, &bits, sizeof object->real);
            }
            return true;
        }
        // Dates are not decoded, but the 8 bytes they take must still be present.
        case 0x3:
            object->kind = Object::Kind::kOther;
            return limit - at >= 8;
        case 0x4:
        case 0x5:
            // Data (0x4) and ASCII strings (0x5) are both copied as count raw bytes into text.
            if (!readCount(&at, limit, low, &count) || limit - at < count) {
                return false;
            }
            object->kind = high == 0x4 ? Object::Kind::kData : Object::Kind::kString;
            object->text.assign(reinterpret_cast<const char*>(data_ + at),
                                static_cast<size_t>(count));
            return true;
        case 0x6: {
            // count big-endian UTF-16 units, converted to UTF-8. A high surrogate followed by a
            // low one joins into one code point; a surrogate standing alone becomes U+FFFD.
            if (!readCount(&at, limit, low, &count) || (limit - at) / 2 < count) {
                return false;
            }
            object->kind = Object::Kind::kString;
            for (uint64_t i = 0; i < count; ++i) {
                uint32_t unit = static_cast<uint32_t>(readBigEndian(data_ + at + 2 * i, 2));
                if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < count) {
                    const uint32_t next =
                        static_cast<uint32_t>(readBigEndian(data_ + at + 2 * (i + 1), 2));
                    if (next >= 0xDC00 && next <= 0xDFFF) {
                        unit = 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00);
                        ++i;
                    }
                }
                if (unit >= 0xD800 && unit <= 0xDFFF) {
                    unit = 0xFFFD;
                }
                appendUtf8(unit, &object->text);
            }
            return true;
        }
        case 0x8: {
            // A UID is low + 1 bytes long, 1 to 8.
            const size_t size = low + size_t{1};
            if (size > 8 || limit - at < size) {
                return false;
            }
            object->kind = Object::Kind::kUid;
            object->uid = readBigEndian(data_ + at, size);
            return true;
        }
        case 0xA:
            object->kind = Object::Kind::kArray;
            return readCount(&at, limit, low, &count) &&
                   readRefs(at, limit, count, &object->members);
        case 0xD:
            object->kind = Object::Kind::kDict;
            // count is of pairs, so count * 2 references are read: all keys first, then the values
            // in the same order.
            return readCount(&at, limit, low, &count) && count <= kMaxObjects &&
                   readRefs(at, limit, count * 2, &object->members);
        default:
            // Every other marker becomes kOther without its length being read or checked.
            object->kind = Object::Kind::kOther;
            return true;
        }
    }

    const unsigned char* data_;
    size_t length_;
    // Widths from the trailer; refSize_ is at least 1 once parse has checked it, which readRefs
    // divides by.
    unsigned offsetSize_ = 0;
    unsigned refSize_ = 0;
    // The object count, which every reference must stay below.
    uint64_t count_ = 0;
};

// Resolves the archive's object graph ($objects, linked by UIDs) into Values.
class Decoder {
public:
    // Keeps references to the parsed objects and to the plist indices listed in $objects, so both
    // must outlive the Decoder; UID n stands for the object at plist index archiveObjects[n].
    Decoder(const std::vector<Object>& plist, const std::vector<uint64_t>& archiveObjects)
        : plist_(plist), objects_(archiveObjects)
    {
    }

    // The plist object a member of an archived object stands for (UIDs followed once).
    const Object* deref(uint64_t plistIndex) const
    {
        const Object& object = plist_[plistIndex];
        if (object.kind != Object::Kind::kUid) {
            return &object;
        }
        // A UID past the end of $objects stands for nothing: null.
        if (object.uid >= objects_.size()) {
            return nullptr;
        }
        return &plist_[objects_[object.uid]];
    }

    // Member of a plist dictionary by key; null when absent.
    const Object* member(const Object& dict, const char* key) const
    {
        if (dict.kind != Object::Kind::kDict) {
            return nullptr;
        }
        // Keys fill the first half of members and values the second, so key i pairs with value
        // half + i; the first key whose text matches wins.
        const size_t half = dict.members.size() / 2;
        for (size_t i = 0; i < half; ++i) {
            const Object& k = plist_[dict.members[i]];
            if (k.kind == Object::Kind::kString && k.text == key) {
                return &plist_[dict.members[half + i]];
            }
        }
        return nullptr;
    }

    // On failure, error gets the reason and out may be left partly set.
    bool decode(const Object* object, int depth, engine::Value* out, std::string* error)
    {
        if (object == nullptr) {
            *error = "reference out of range";
            return false;
        }
        // depth bounds nesting, and made_ counts every call across the whole decode, so an archive
        // whose objects share children many times over cannot multiply the work without bound.
        if (depth > kMaxDepth || ++made_ > kMaxObjects * 4) {
            *error = "archive nested too deeply or too large";
            return false;
        }
        if (object->kind == Object::Kind::kUid) {
            if (object->uid >= objects_.size()) {
                *error = "reference out of range";
                return false;
            }
            // active_ holds the UIDs on the current path: a UID met again on that path is a cycle
            // and fails. One reached along two different paths is decoded both times, because it
            // is erased on the way back.
            if (!active_.insert(object->uid).second) {
                *error = "archive refers to itself";
                return false;
            }
            bool ok = decode(&plist_[objects_[object->uid]], depth + 1, out, error);
            active_.erase(object->uid);
            return ok;
        }
        switch (object->kind) {
        case Object::Kind::kBool:
            *out = engine::Value(object->boolean);
            return true;
        case Object::Kind::kInt:
            *out = object->integer >= INT32_MIN && object->integer <= INT32_MAX
                       ? engine::Value(static_cast<int>(object->integer))
                       : engine::Value(static_cast<double>(object->integer));
            return true;
        case Object::Kind::kReal:
            *out = engine::Value(object->real);
            return true;
        case Object::Kind::kString:
            *out = object->text == "$null" ? engine::Value() : engine::Value(object->text);
            return true;
        case Object::Kind::kDict:
            return decodeInstance(*object, depth, out, error);
        // Nulls, data, bare plist arrays and kOther all read back as an empty Value.
        default:
            *out = engine::Value();
            return true;
        }
    }

private:
    // An archived instance: a dictionary, an array or a string by its class name.
    bool decodeInstance(const Object& object, int depth, engine::Value* out, std::string* error)
    {
        // Chosen by the members present: NS.keys with NS.objects is a dictionary, NS.objects alone
        // is an array, NS.string is a string. Anything else, $class included, is ignored and gives
        // an empty Value.
        const Object* keys = member(object, "NS.keys");
        const Object* values = member(object, "NS.objects");
        const Object* string = member(object, "NS.string");
        if (keys != nullptr && values != nullptr) {
            // Both lists must be plist arrays of equal length, as Archiver::instance writes them
            // inline; key i pairs with value i.
            if (keys->kind != Object::Kind::kArray || values->kind != Object::Kind::kArray ||
                keys->members.size() != values->members.size()) {
                *error = "dictionary keys and values do not pair";
                return false;
            }
            engine::ValueMap map;
            for (size_t i = 0; i < keys->members.size(); ++i) {
                engine::Value key;
                engine::Value value;
                if (!decode(&plist_[keys->members[i]], depth + 1, &key, error) ||
                    !decode(&plist_[values->members[i]], depth + 1, &value, error)) {
                    return false;
                }
                if (key.getType() != engine::Value::Type::STRING) {
                    *error = "dictionary key is not a string";
                    return false;
                }
                // A key that appears twice keeps its last value.
                map[key.asString()] = std::move(value);
            }
            *out = engine::Value(std::move(map));
            return true;
        }
        if (values != nullptr) {
            if (values->kind != Object::Kind::kArray) {
                *error = "array members are not a list";
                return false;
            }
            engine::ValueVector vector;
            for (uint64_t index : values->members) {
                engine::Value value;
                if (!decode(&plist_[index], depth + 1, &value, error)) {
                    return false;
                }
                vector.push_back(std::move(value));
            }
            *out = engine::Value(std::move(vector));
            return true;
        }
        if (string != nullptr) {
            return decode(string, depth + 1, out, error);
        }
        *out = engine::Value();
        return true;
    }

    const std::vector<Object>& plist_;
    const std::vector<uint64_t>& objects_;
    std::set<uint64_t> active_;
    size_t made_ = 0;
};

// ---- writing

class Writer {
public:
    // Index of a new object.
    size_t add(Object object)
    {
        objects_.push_back(std::move(object));
        return objects_.size() - 1;
    }
    // Lets Archiver fill an object it reserved earlier; the reference lasts only until the next
    // add.
    Object& at(size_t index) { return objects_[index]; }

    // Writes every object in order after the header, then the offset table and the trailer, with
    // top as the root index; the layout matches what Reader::parse checks.
    std::vector<unsigned char> finish(size_t top)
    {
        const size_t count = objects_.size();
        // The reference width must be set before any object is written, since arrays and
        // dictionaries write members with it: one byte under 256 objects, two under 65536,
        // otherwise four.
        refSize_ = count < 0x100 ? 1 : count < 0x10000 ? 2 : 4;
        out_.assign(kMagic, kMagic + kMagicSize);
        std::vector<uint64_t> offsets;
        for (const Object& object : objects_) {
            offsets.push_back(out_.size());
            writeObject(object);
        }
        const uint64_t tableOffset = out_.size();
        // Every offset is below tableOffset, so this width fits all of them.
        const unsigned offsetSize = tableOffset < 0x100 ? 1 : tableOffset < 0x10000 ? 2 : 4;
        for (uint64_t offset : offsets) {
            putBigEndian(offset, offsetSize);
        }
        // Six unused trailer bytes come first, then the two widths; count, top and table offset
        // follow in eight bytes each.
        for (int i = 0; i < 6; ++i) {
            out_.push_back(0);
        }
        out_.push_back(static_cast<unsigned char>(offsetSize));
        out_.push_back(static_cast<unsigned char>(refSize_));
        putBigEndian(count, 8);
        putBigEndian(top, 8);
        putBigEndian(tableOffset, 8);
        return std::move(out_);
    }

private:
    void putBigEndian(uint64_t value, unsigned size)
    {
        for (unsigned i = size; i-- > 0;) {
            out_.push_back(static_cast<unsigned char>(value >> (8 * i)));
        }
    }

    // Non-negative values take the smallest of 1, 2 or 4 bytes: 300 gives 11 01 2C. Negative
    // values and those past UINT32_MAX take 8 bytes, which the reader casts back to signed.
    void putInteger(int64_t value)
    {
        if (value >= 0 && value < 0x100) {
            out_.push_back(0x10);
            putBigEndian(static_cast<uint64_t>(value), 1);
        } else if (value >= 0 && value < 0x10000) {
            out_.push_back(0x11);
            putBigEndian(static_cast<uint64_t>(value), 2);
        } else if (value >= 0 && value <= UINT32_MAX) {
            out_.push_back(0x12);
            putBigEndian(static_cast<uint64_t>(value), 4);
        } else {
            out_.push_back(0x13);
            putBigEndian(static_cast<uint64_t>(value), 8);
        }
    }

    // Counts under 15 go in the marker's low nibble. Larger ones set the nibble to 15 and follow
    // as an integer object, as readCount expects: a 20-byte ASCII string starts 5F 10 14.
    void putMarker(unsigned high, uint64_t count)
    {
        if (count < 0xF) {
            out_.push_back(static_cast<unsigned char>(high << 4 | count));
        } else {
            out_.push_back(static_cast<unsigned char>(high << 4 | 0xF));
            putInteger(static_cast<int64_t>(count));
        }
    }

    void writeObject(const Object& object)
    {
        switch (object.kind) {
        case Object::Kind::kBool:
            out_.push_back(object.boolean ? 0x09 : 0x08);
            break;
        case Object::Kind::kInt:
            putInteger(object.integer);
            break;
        case Object::Kind::kReal: {
            // Reals are always written as 8-byte doubles.
            out_.push_back(0x23);
            uint64_t bits;
            std::memcpy(&bits, &object.real, sizeof bits);
            putBigEndian(bits, 8);
            break;
        }
        case Object::Kind::kString: {
            // Pure ASCII is written as its own bytes. Anything else is written as UTF-16 units,
            // whose count includes both halves of a surrogate pair.
            bool ascii = true;
            for (char c : object.text) {
                ascii = ascii && static_cast<unsigned char>(c) < 0x80;
            }
            if (ascii) {
                putMarker(0x5, object.text.size());
                out_.insert(out_.end(), object.text.begin(), object.text.end());
            } else {
                const std::vector<uint16_t> units = utf16Of(object.text);
                putMarker(0x6, units.size());
                for (uint16_t unit : units) {
                    putBigEndian(unit, 2);
                }
            }
            break;
        }
        case Object::Kind::kUid:
            // UIDs take 1, 2 or 4 bytes; the low nibble 0, 1 or 3 is the length the reader adds
            // one to.
            out_.push_back(object.uid < 0x100 ? 0x80 : object.uid < 0x10000 ? 0x81 : 0x83);
            putBigEndian(object.uid, object.uid < 0x100 ? 1 : object.uid < 0x10000 ? 2 : 4);
            break;
        case Object::Kind::kArray:
        case Object::Kind::kDict: {
            const bool dict = object.kind == Object::Kind::kDict;
            // A dictionary's count is of pairs, half its members.
            putMarker(dict ? 0xD : 0xA, dict ? object.members.size() / 2 : object.members.size());
            for (uint64_t ref : object.members) {
                putBigEndian(ref, refSize_);
            }
            break;
        }
        default:
            // Nulls, data, kOther and any reserved slot never filled are written as the null
            // marker; their content is lost.
            out_.push_back(0x00);
            break;
        }
    }

    std::vector<Object> objects_;
    std::vector<unsigned char> out_;
    // Set in finish from the object count.
    unsigned refSize_ = 1;
};

Object stringObject(const std::string& text)
{
    Object object;
    object.kind = Object::Kind::kString;
    object.text = text;
    return object;
}

Object uidObject(uint64_t uid)
{
    Object object;
    object.kind = Object::Kind::kUid;
    object.uid = uid;
    return object;
}

// Builds the archive: every archived object is one plist object listed in $objects, and the
// archive refers to it by its position there (a UID).
class Archiver {
public:
    // UID 0 is the string "$null", which Decoder reads back as an empty Value.
    Archiver() { objects_.push_back(writer_.add(stringObject("$null"))); }

    // Adds value and everything it holds as archived objects, and answers its UID.
    uint64_t encode(const engine::Value& value)
    {
        switch (value.getType()) {
        case engine::Value::Type::MAP: {
            // A container reserves its own UID before its children, so it comes before them in
            // $objects, and is filled in once their UIDs are known.
            const uint64_t self = reserve();
            std::vector<uint64_t> keys;
            std::vector<uint64_t> values;
            for (const auto& entry : value.asValueMap()) {
                // An entry whose value is an empty Value is dropped together with its key.
                if (entry.second.getType() == engine::Value::Type::NONE) {
                    continue;
                }
                keys.push_back(encode(engine::Value(entry.first)));
                values.push_back(encode(entry.second));
            }
            // classFor adds each class description once, and every instance of that class shares
            // it.
            const uint64_t type = classFor(
                "NSMutableDictionary", {"NSMutableDictionary", "NSDictionary", "NSObject"});
            writer_.at(objects_[self]) =
                instance({{"NS.keys", keys}, {"NS.objects", values}}, type);
            return self;
        }
        case engine::Value::Type::VECTOR: {
            const uint64_t self = reserve();
            std::vector<uint64_t> values;
            for (const engine::Value& item : value.asValueVector()) {
                if (item.getType() != engine::Value::Type::NONE) {
                    values.push_back(encode(item));
                }
            }
            const uint64_t type =
                classFor("NSMutableArray", {"NSMutableArray", "NSArray", "NSObject"});
            writer_.at(objects_[self]) = instance({{"NS.objects", values}}, type);
            return self;
        }
        case engine::Value::Type::BOOLEAN: {
            Object object;
            object.kind = Object::Kind::kBool;
            object.boolean = value.asBool();
            return push(std::move(object));
        }
        case engine::Value::Type::FLOAT:
        case engine::Value::Type::DOUBLE: {
            Object object;
            object.kind = Object::Kind::kReal;
            object.real = value.asDouble();
            return push(std::move(object));
        }
        case engine::Value::Type::BYTE:
        case engine::Value::Type::INTEGER:
        case engine::Value::Type::UNSIGNED: {
            Object object;
            object.kind = Object::Kind::kInt;
            // Unsigned values go through int64, so they stay non-negative.
            object.integer = value.getType() == engine::Value::Type::UNSIGNED
                                 ? static_cast<int64_t>(value.asUnsignedInt())
                                 : static_cast<int64_t>(value.asInt());
            return push(std::move(object));
        }
        default:
            // Strings, and every type not handled above, are stored as their asString text.
            return push(stringObject(value.asString()));
        }
    }

    // Builds the top dictionary that read() looks for: $archiver, $version, $top holding rootKey
    // with the root's UID, and $objects. It is added last, and its index becomes the trailer's
    // top.
    std::vector<unsigned char> finish(const std::string& rootKey, uint64_t root)
    {
        Object topDict;
        topDict.kind = Object::Kind::kDict;
        topDict.members = {writer_.add(stringObject(rootKey)), writer_.add(uidObject(root))};
        Object version;
        version.kind = Object::Kind::kInt;
        version.integer = 100000;
        Object objects;
        objects.kind = Object::Kind::kArray;
        // objects_ holds plist indices, so UID n resolves through the nth member of this array.
        objects.members.assign(objects_.begin(), objects_.end());
        Object top;
        top.kind = Object::Kind::kDict;
        top.members = {writer_.add(stringObject("$archiver")),
                       writer_.add(stringObject("$version")),
                       writer_.add(stringObject("$top")),
                       writer_.add(stringObject("$objects")),
                       writer_.add(stringObject("NSKeyedArchiver")),
                       writer_.add(std::move(version)),
                       writer_.add(std::move(topDict)),
                       writer_.add(std::move(objects))};
        const size_t topIndex = writer_.add(std::move(top));
        return writer_.finish(topIndex);
    }

private:
    // An empty object as a placeholder, overwritten later through writer_.at.
    uint64_t reserve() { return push(Object()); }

    // An archived object's UID is its position in objects_, not its plist index.
    uint64_t push(Object object)
    {
        objects_.push_back(writer_.add(std::move(object)));
        return objects_.size() - 1;
    }

    // An archived instance: lists of references under their keys, then its class.
    Object instance(const std::vector<std::pair<const char*, std::vector<uint64_t>>>& lists,
                    uint64_t type)
    {
        // Each list becomes an inline plist array of UID objects under its key. The keys, then
        // $class, fill the first half of members and the values the second, as the dictionary
        // layout requires.
        Object object;
        object.kind = Object::Kind::kDict;
        std::vector<uint64_t> values;
        for (const auto& list : lists) {
            object.members.push_back(writer_.add(stringObject(list.first)));
            Object array;
            array.kind = Object::Kind::kArray;
            for (uint64_t uid : list.second) {
                array.members.push_back(writer_.add(uidObject(uid)));
            }
            values.push_back(writer_.add(std::move(array)));
        }
        object.members.push_back(writer_.add(stringObject("$class")));
        values.push_back(writer_.add(uidObject(type)));
        object.members.insert(object.members.end(), values.begin(), values.end());
        return object;
    }

    // The UID of the class description for name: $classname holding name and $classes holding
    // chain, made on first use and taken from classes_ afterwards.
    uint64_t classFor(const std::string& name, const std::vector<std::string>& chain)
    {
        auto found = classes_.find(name);
        if (found != classes_.end()) {
            return found->second;
        }
        Object classes;
        classes.kind = Object::Kind::kArray;
        for (const std::string& link : chain) {
            classes.members.push_back(writer_.add(stringObject(link)));
        }
        Object description;
        description.kind = Object::Kind::kDict;
        description.members = {writer_.add(stringObject("$classname")),
                               writer_.add(stringObject("$classes")),
                               writer_.add(stringObject(name)),
                               writer_.add(std::move(classes))};
        const uint64_t uid = push(std::move(description));
        classes_[name] = uid;
        return uid;
    }

    Writer writer_;
    std::vector<size_t> objects_;  // plist index of each archived object, by UID
    // Class name to the UID of its description.
    std::map<std::string, uint64_t> classes_;
};

}  // namespace

// false, with the reason in error (which may be null), when the bytes are not a binary property
// list, not a keyed archive, lack rootKey in $top, or fail to decode.
bool read(const unsigned char* data, size_t length, const std::string& rootKey,
          engine::Value* root, std::string* error)
{
    std::string ignored;
    std::string& reason = error != nullptr ? *error : ignored;
    std::vector<Object> plist;
    uint64_t top = 0;
    Reader reader(data, length);
    if (!reader.parse(&plist, &top, &reason)) {
        return false;
    }
    const Object& topObject = plist[top];
    // This finder only looks up dictionary members, so it needs no $objects list.
    std::vector<uint64_t> none;
    Decoder finder(plist, none);
    const Object* archiver = finder.member(topObject, "$archiver");
    const Object* objects = finder.member(topObject, "$objects");
    const Object* topDict = finder.member(topObject, "$top");
    // $archiver must be a string and $objects an array; their contents are not checked further
    // here.
    if (archiver == nullptr || archiver->kind != Object::Kind::kString ||
        objects == nullptr || objects->kind != Object::Kind::kArray || topDict == nullptr) {
        reason = "not a keyed archive";
        return false;
    }
    const Object* rootRef = finder.member(*topDict, rootKey.c_str());
    // The root must be a UID, which decode resolves through $objects.
    if (rootRef == nullptr || rootRef->kind != Object::Kind::kUid) {
        reason = "archive has no root object under its key";
        return false;
    }
    Decoder decoder(plist, objects->members);
    return decoder.decode(rootRef, 0, root, &reason);
}

// read with the same rootKey decodes the result again, though empty Values inside containers are
// not written and numbers come back as int or double.
std::vector<unsigned char> write(const engine::Value& value, const std::string& rootKey)
{
    Archiver archiver;
    const uint64_t root = archiver.encode(value);
    return archiver.finish(rootKey, root);
}

}  // namespace keyedarchive

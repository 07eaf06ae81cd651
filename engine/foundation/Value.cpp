/*
 * Implements the tagged variant: scalars sit directly in a union, while strings and containers sit
 * in heap objects the value owns and frees in clear. reset switches the tag, freeing the old
 * storage and allocating fresh empty storage for heap kinds; copyFrom calls reset and then copies
 * contents, so matching kinds reuse their storage. Conversions between kinds route through asInt
 * and asDouble, which use saturating helpers and utils::atof. getDescription walks nested
 * containers through the friend dumpValue and the dumpContainer template.
 */
#include "engine/foundation/Value.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "engine/foundation/Log.h"
#include "engine/foundation/StringUtils.h"
#include "engine/foundation/Utils.h"

namespace engine {

// A shared NONE value that callers may return by reference when they have nothing to give.
const Value Value::Null;

// The dump behind getDescription; a friend so it can walk the containers without the
// type-checking accessors.
void dumpValue(const Value& v, int depth, std::string& out);

namespace {

// Every hash map a value makes grows before it holds more entries than buckets.
constexpr float kMapMaxLoadFactor = 1.0f;

// Truncates toward zero, saturating at the ends of the 32-bit range; NaN has no integer
// meaning and gives 0.
int doubleToInt(double v)
{
    if (std::isnan(v)) {
        return 0;
    }
    // INT_MAX converts to a double exactly, so anything at or above it, such as 3e9, gives
    // INT_MAX.
    if (v >= static_cast<double>(INT_MAX)) {
        return INT_MAX;
    }
    // Likewise -3e9 gives INT_MIN.
    if (v <= static_cast<double>(INT_MIN)) {
        return INT_MIN;
    }
    // Inside the range the cast truncates toward zero: -2.7 gives -2, 2.7 gives 2.
    return static_cast<int>(v);
}

unsigned int doubleToUnsigned(double v)
{
    // Negative values have no unsigned meaning here and give 0, so -0.5 and -7 both give 0.
    if (std::isnan(v) || v <= 0.0) {
        return 0;
    }
    if (v >= static_cast<double>(UINT_MAX)) {
        return UINT_MAX;
    }
    return static_cast<unsigned int>(v);
}

// atoi, saturating instead of overflowing on long digit runs.
int textToInt(const std::string& text)
{
    // strtol skips leading whitespace, reads an optional sign and digits, and stops at the first
    // other character: "12abc" gives 12, text without digits gives 0. On overflow it returns
    // LONG_MAX or LONG_MIN, and the clamps below bring either width of long into int range:
    // "5000000000" gives INT_MAX.
    long v = std::strtol(text.c_str(), nullptr, 10);
    if (v > INT_MAX) {
        return INT_MAX;
    }
    if (v < INT_MIN) {
        return INT_MIN;
    }
    return static_cast<int>(v);
}

// One tab per nesting level; callers start at depth 0 and only go deeper.
std::string indent(int depth)
{
    return std::string(static_cast<size_t>(depth), '\t');
}

// Overloads let dumpContainer pull the element out of a vector item and out of a map pair with the
// same call.
const Value& valueOf(const Value& element)
{
    return element;
}

template <typename Key>
const Value& valueOf(const std::pair<const Key, Value>& entry)
{
    return entry.second;
}

// Writes a container as an opening line, one "key: value" entry per element one level
// deeper, and a closing line; a nested container starts on a line of its own.
template <typename Items, typename KeyText>
void dumpContainer(const Items& items, int depth, const char* open, const char* close,
                   KeyText keyText, std::string& out)
{
    // A nested container follows a "key: " prefix on the parent's line, so it breaks to a fresh
    // line first; at depth 0 the caller has already written the line feed.
    if (depth > 0) {
        out += '\n';
    }
    out += indent(depth) + open + '\n';
    int index = 0;
    // The running index names vector slots; the map key lambdas ignore it. Map entries appear in
    // hash order, not insertion order. Example: a map holding "k" mapped to a vector of the
    // integer 2 dumps as "{", then "\tk: ", a line feed, "\t[", "\t\t0: 2", "\t]", "}", each on
    // its own line.
    for (const auto& item : items) {
        out += indent(depth + 1) + keyText(item, index++) + ": ";
        dumpValue(valueOf(item), depth + 1, out);
    }
    out += indent(depth) + close + '\n';
}

}  // namespace

// The scalar constructors store straight into the union with no allocation, so clear has nothing
// to free for them.
Value::Value(unsigned char v) : type_(Type::BYTE)
{
    payload_.byteVal = v;
}

Value::Value(int v) : type_(Type::INTEGER)
{
    payload_.intVal = v;
}

Value::Value(unsigned int v) : type_(Type::UNSIGNED)
{
    payload_.unsignedVal = v;
}

Value::Value(float v) : type_(Type::FLOAT)
{
    payload_.floatVal = v;
}

Value::Value(double v) : type_(Type::DOUBLE)
{
    payload_.doubleVal = v;
}

Value::Value(bool v) : type_(Type::BOOLEAN)
{
    payload_.boolVal = v;
}

// reset allocates an empty string first; a null pointer simply leaves it empty.
Value::Value(const char* v)
{
    reset(Type::STRING);
    if (v != nullptr) {
        *payload_.strVal = v;
    }
}

Value::Value(const std::string& v)
{
    reset(Type::STRING);
    *payload_.strVal = v;
}

Value::Value(const ValueVector& v)
{
    reset(Type::VECTOR);
    *payload_.vectorVal = v;
}

Value::Value(const ValueMap& v)
{
    reset(Type::MAP);
    // The source's load limit is applied before the entries are copied in, so the copy keeps it
    // rather than the kMapMaxLoadFactor that reset set.
    payload_.mapVal->max_load_factor(v.max_load_factor());
    *payload_.mapVal = v;
}

Value::Value(const ValueMapIntKey& v)
{
    reset(Type::INT_KEY_MAP);
    payload_.intKeyMapVal->max_load_factor(v.max_load_factor());
    *payload_.intKeyMapVal = v;
}

// This value starts as NONE through the member initializers, so copyFrom's reset allocates fresh
// storage and frees nothing.
Value::Value(const Value& other)
{
    copyFrom(other);
}

// Members start as NONE, so the move assignment's clear has nothing to free before taking the
// source's payload.
Value::Value(Value&& other) noexcept
{
    *this = std::move(other);
}

Value::~Value()
{
    clear();
}

Value& Value::operator=(const Value& other)
{
    if (this == &other) {
        return *this;
    }
    // One may hold the other (v = v.asValueMap().at("k"), or an entry given a copy of its own
    // map): switching this value's storage would free or change the source while it is read.
    // A copy taken first is safe either way.
    if (holdsContainer() || other.holdsContainer()) {
        // Copying first detaches the data from this value's storage; the move then swaps in the
        // heap pointers without reading the source again.
        Value copy(other);
        return *this = std::move(copy);
    }
    copyFrom(other);
    return *this;
}

Value& Value::operator=(Value&& other) noexcept
{
    if (this == &other) {
        return *this;
    }
    // Taken before this value's storage goes, which may be what holds the source.
    const Payload payload = other.payload_;
    const Type type = other.type_;
    // The source is left as NONE with a zeroed payload, so its destructor frees nothing and the
    // heap objects have exactly one owner.
    std::memset(&other.payload_, 0, sizeof other.payload_);
    other.type_ = Type::NONE;
    clear();
    payload_ = payload;
    type_ = type;
    return *this;
}

void Value::copyFrom(const Value& other)
{
    // When the kinds already match, reset keeps the existing string or container, and the
    // assignment below overwrites its contents in place.
    reset(other.type_);
    switch (other.type_) {
        case Type::STRING:
            *payload_.strVal = *other.payload_.strVal;
            break;
        case Type::VECTOR:
            *payload_.vectorVal = *other.payload_.vectorVal;
            break;
        case Type::MAP:
            payload_.mapVal->max_load_factor(other.payload_.mapVal->max_load_factor());
            *payload_.mapVal = *other.payload_.mapVal;
            break;
        case Type::INT_KEY_MAP:
            payload_.intKeyMapVal->max_load_factor(other.payload_.intKeyMapVal->max_load_factor());
            *payload_.intKeyMapVal = *other.payload_.intKeyMapVal;
            break;
        case Type::NONE:
            break;
        default:
            // Scalar kinds copy the whole union bitwise; the tag decides which member is read
            // later.
            payload_ = other.payload_;
            break;
    }
}

bool Value::holdsContainer() const
{
    return type_ == Type::VECTOR || type_ == Type::MAP || type_ == Type::INT_KEY_MAP;
}

unsigned char Value::asByte() const
{
    switch (type_) {
        case Type::BYTE:
            return payload_.byteVal;
        case Type::INTEGER:
        case Type::FLOAT:
        case Type::DOUBLE:
        case Type::STRING:
            // Takes the low eight bits of the integer reading: 300 gives 44, -1 gives 255, and the
            // string "258" gives 2.
            return static_cast<unsigned char>(static_cast<unsigned int>(asInt()) & 0xFFu);
        case Type::UNSIGNED:
            return static_cast<unsigned char>(payload_.unsignedVal & 0xFFu);
        case Type::BOOLEAN:
            return payload_.boolVal ? 1 : 0;
        default:
            return 0;
    }
}

int Value::asInt() const
{
    switch (type_) {
        case Type::BYTE:
            return payload_.byteVal;
        case Type::INTEGER:
            return payload_.intVal;
        case Type::UNSIGNED:
            return static_cast<int>(payload_.unsignedVal);
        case Type::FLOAT:
            return doubleToInt(payload_.floatVal);
        case Type::DOUBLE:
            return doubleToInt(payload_.doubleVal);
        case Type::BOOLEAN:
            return payload_.boolVal ? 1 : 0;
        case Type::STRING:
            return textToInt(*payload_.strVal);
        default:
            return 0;
    }
}

unsigned int Value::asUnsignedInt() const
{
    switch (type_) {
        case Type::BYTE:
            return payload_.byteVal;
        case Type::INTEGER:
            // The conversion is modulo 2^32, so -1 gives UINT_MAX.
            return static_cast<unsigned int>(payload_.intVal);
        case Type::UNSIGNED:
            return payload_.unsignedVal;
        case Type::FLOAT:
            return doubleToUnsigned(payload_.floatVal);
        case Type::DOUBLE:
            return doubleToUnsigned(payload_.doubleVal);
        case Type::BOOLEAN:
            return payload_.boolVal ? 1u : 0u;
        case Type::STRING:
            // strtoul reads leading decimal digits the same way strtol does; text without digits
            // gives 0.
            return static_cast<unsigned int>(std::strtoul(payload_.strVal->c_str(), nullptr, 10));
        default:
            return 0;
    }
}

float Value::asFloat() const
{
    switch (type_) {
        case Type::FLOAT:
            return payload_.floatVal;
        default:
            // Every non-float kind is read as a double and then narrowed, so the string "0.1"
            // gives the float nearest 0.1.
            return static_cast<float>(asDouble());
    }
}

double Value::asDouble() const
{
    switch (type_) {
        case Type::BYTE:
            return payload_.byteVal;
        case Type::INTEGER:
            return payload_.intVal;
        case Type::UNSIGNED:
            return payload_.unsignedVal;
        case Type::FLOAT:
            return payload_.floatVal;
        case Type::DOUBLE:
            return payload_.doubleVal;
        case Type::BOOLEAN:
            return payload_.boolVal ? 1.0 : 0.0;
        case Type::STRING:
            // Reads through utils::atof, so fraction digits beyond seven are dropped before
            // parsing.
            return utils::atof(payload_.strVal->c_str());
        default:
            return 0.0;
    }
}

bool Value::asBool() const
{
    switch (type_) {
        case Type::BYTE:
            return payload_.byteVal != 0;
        case Type::INTEGER:
            return payload_.intVal != 0;
        case Type::UNSIGNED:
            return payload_.unsignedVal != 0;
        case Type::FLOAT:
            return payload_.floatVal != 0.0f;
        case Type::DOUBLE:
            return payload_.doubleVal != 0.0;
        case Type::BOOLEAN:
            return payload_.boolVal;
        case Type::STRING:
            // Only those two exact spellings are false; "FALSE", "no" and "0.0" all read as true.
            return *payload_.strVal != "0" && *payload_.strVal != "false";
        default:
            return false;
    }
}

std::string Value::asString() const
{
    switch (type_) {
        case Type::BYTE:
            // A byte becomes the single character with that code, not its decimal digits: 65 gives
            // "A".
            return std::string(1, static_cast<char>(payload_.byteVal));
        case Type::INTEGER:
            return StringUtils::format("%d", payload_.intVal);
        case Type::UNSIGNED:
            return StringUtils::format("%u", payload_.unsignedVal);
        case Type::FLOAT:
            // Fixed seven decimals: 1.5f gives "1.5000000"; doubles get sixteen.
            return StringUtils::format("%.7f", static_cast<double>(payload_.floatVal));
        case Type::DOUBLE:
            return StringUtils::format("%.16f", payload_.doubleVal);
        case Type::BOOLEAN:
            return payload_.boolVal ? "true" : "false";
        case Type::STRING:
            return *payload_.strVal;
        default:
            return std::string();
    }
}

ValueVector& Value::asValueVector()
{
    if (type_ != Type::VECTOR) {
        // The log line names the actual tag as its number, which matches the Type enumerators.
        log("Value::asValueVector: value of type %d holds no vector", static_cast<int>(type_));
        // Per thread, and emptied on every use, so a caller's writes go nowhere.
        thread_local ValueVector scratch;
        scratch.clear();
        return scratch;
    }
    return *payload_.vectorVal;
}

const ValueVector& Value::asValueVector() const
{
    if (type_ != Type::VECTOR) {
        log("Value::asValueVector: value of type %d holds no vector", static_cast<int>(type_));
        // The const path needs no clearing: it hands out one read-only empty vector shared by
        // every caller.
        static const ValueVector empty;
        return empty;
    }
    return *payload_.vectorVal;
}

ValueMap& Value::asValueMap()
{
    if (type_ != Type::MAP) {
        log("Value::asValueMap: value of type %d holds no map", static_cast<int>(type_));
        // Same per-thread scratch scheme as the vector accessor, cleared on each failed call.
        thread_local ValueMap scratch;
        scratch.clear();
        return scratch;
    }
    return *payload_.mapVal;
}

const ValueMap& Value::asValueMap() const
{
    if (type_ != Type::MAP) {
        log("Value::asValueMap: value of type %d holds no map", static_cast<int>(type_));
        static const ValueMap empty;
        return empty;
    }
    return *payload_.mapVal;
}

std::string Value::getDescription() const
{
    // The leading line feed puts the dump below whatever text the caller prints before it.
    std::string out = "\n";
    dumpValue(*this, 0, out);
    return out;
}

void dumpValue(const Value& v, int depth, std::string& out)
{
    // Reads the payload directly, skipping the accessors' type check and logging.
    switch (v.type_) {
        case Value::Type::VECTOR:
            dumpContainer(
                *v.payload_.vectorVal, depth, "[", "]",
                [](const Value&, int index) { return std::to_string(index); }, out);
            break;
        case Value::Type::MAP:
            dumpContainer(
                *v.payload_.mapVal, depth, "{", "}",
                [](const ValueMap::value_type& entry, int) { return entry.first; }, out);
            break;
        case Value::Type::INT_KEY_MAP:
            dumpContainer(
                *v.payload_.intKeyMapVal, depth, "{", "}",
                [](const ValueMapIntKey::value_type& entry, int) {
                    return std::to_string(entry.first);
                },
                out);
            break;
        default:
            // Scalars and strings print through asString; a NONE value prints an empty line.
            out += v.asString() + '\n';
            break;
    }
}

void Value::reset(Type type)
{
    // An unchanged kind keeps its storage and contents; callers such as copyFrom overwrite them
    // afterwards.
    if (type_ == type) {
        return;
    }
    // The old heap object is freed before the new one is made, so at most one is owned at any
    // time.
    clear();
    switch (type) {
        case Type::STRING:
            payload_.strVal = new std::string();
            break;
        case Type::VECTOR:
            payload_.vectorVal = new ValueVector();
            break;
        case Type::MAP:
            payload_.mapVal = new ValueMap();
            // Fresh maps rehash before entries outnumber buckets; the copy paths then replace this
            // limit with the source's.
            payload_.mapVal->max_load_factor(kMapMaxLoadFactor);
            break;
        case Type::INT_KEY_MAP:
            payload_.intKeyMapVal = new ValueMapIntKey();
            payload_.intKeyMapVal->max_load_factor(kMapMaxLoadFactor);
            break;
        default:
            break;
    }
    type_ = type;
}

void Value::clear()
{
    switch (type_) {
        case Type::STRING:
            delete payload_.strVal;
            break;
        case Type::VECTOR:
            delete payload_.vectorVal;
            break;
        case Type::MAP:
            delete payload_.mapVal;
            break;
        case Type::INT_KEY_MAP:
            delete payload_.intKeyMapVal;
            break;
        default:
            break;
    }
    // Zeroing leaves no dangling pointer behind, so a second clear or a destructor after clear
    // deletes nothing.
    std::memset(&payload_, 0, sizeof payload_);
    type_ = Type::NONE;
}

}  // namespace engine

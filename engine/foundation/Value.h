#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class Value;

using ValueVector = std::vector<Value>;
using ValueMap = std::unordered_map<std::string, Value>;
using ValueMapIntKey = std::unordered_map<int, Value>;

// A tagged variant: property lists are read into it, the engine configuration is a map of it.
// Copies are deep; every conversion has a fixed fallback and none fails.
class Value {
public:
    enum class Type : int32_t {
        NONE = 0,
        BYTE = 1,
        INTEGER = 2,
        UNSIGNED = 3,
        FLOAT = 4,
        DOUBLE = 5,
        BOOLEAN = 6,
        STRING = 7,
        VECTOR = 8,
        MAP = 9,
        INT_KEY_MAP = 10,
    };

    // A process-wide NONE value.
    static const Value Null;

    Value() = default;
    explicit Value(unsigned char v);
    explicit Value(int v);
    explicit Value(unsigned int v);
    explicit Value(float v);
    explicit Value(double v);
    explicit Value(bool v);
    // A null pointer gives an empty STRING.
    explicit Value(const char* v);
    explicit Value(const std::string& v);
    explicit Value(const ValueVector& v);
    explicit Value(const ValueMap& v);
    explicit Value(const ValueMapIntKey& v);
    Value(const Value& other);
    Value(Value&& other) noexcept;
    ~Value();

    Value& operator=(const Value& other);
    Value& operator=(Value&& other) noexcept;

    Type getType() const { return type_; }
    bool isNull() const { return type_ == Type::NONE; }

    unsigned char asByte() const;
    // Floats truncate toward zero and saturate at the ends of the range; NaN gives 0.
    int asInt() const;
    unsigned int asUnsignedInt() const;
    float asFloat() const;
    double asDouble() const;
    // A STRING is false only for exactly "0" or "false".
    bool asBool() const;
    std::string asString() const;

    // The held container. On any other type the call is logged and an empty container
    // comes back; writes into it do not reach this value.
    ValueVector& asValueVector();
    const ValueVector& asValueVector() const;
    ValueMap& asValueMap();
    const ValueMap& asValueMap() const;

    // A line feed followed by an indented dump of the value and everything it holds.
    std::string getDescription() const;

private:
    union Payload {
        unsigned char byteVal;
        int intVal;
        unsigned int unsignedVal;
        float floatVal;
        double doubleVal;
        bool boolVal;
        std::string* strVal;           // owned
        ValueVector* vectorVal;        // owned
        ValueMap* mapVal;              // owned
        ValueMapIntKey* intKeyMapVal;  // owned
    };

    friend void dumpValue(const Value& v, int depth, std::string& out);

    // Switches the storage to the type (reusing it when the type matches) and copies the
    // payload; the source must not live inside this value.
    void copyFrom(const Value& other);
    bool holdsContainer() const;
    void reset(Type type);
    void clear();

    Payload payload_{};
    Type type_ = Type::NONE;
};

}  // namespace engine

/*
 * Checks engine::Value, a tagged value built from nothing, a byte, int, unsigned, float, double,
 * bool, string, vector, string-keyed map or int-keyed map. A table of conversion rows is run
 * through every as...() accessor. The other tests cover a null C string, moves that leave the
 * source NONE, deep copies that switch type, and assignment between a value and what it holds.
 * They also cover the map load factor, logged container access on a scalar, and the tab-nested
 * text from getDescription(). LogCapture collects log output so tests can count messages by their
 * text.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "engine/foundation/Value.h"
#include "tests/support/LogCapture.h"

using engine::Value;
using engine::ValueMap;
using engine::ValueMapIntKey;
using engine::ValueVector;

namespace {

// One row of the conversion table: the value under test and what each accessor must return. The
// asDouble column also gives asFloat's expectation through a cast to float.
struct ConversionCase {
    const char* name;
    Value value;
    unsigned char asByte;
    int asInt;
    unsigned int asUnsigned;
    double asDouble;
    bool asBool;
    std::string asString;
};

std::vector<ConversionCase> conversionCases()
{
    // A float NaN, so the NaN row goes through the float constructor.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Rows pin wrap-around and saturation. Int 300 gives byte 44 (300 - 256), int -3 gives byte
    // 253 and unsigned 4294967293 (2^32 - 3), and floats beyond int range give INT_MAX or INT_MIN.
    // Strings convert from their leading number, so "12abc" is 12. Among these rows, only NONE,
    // containers, "0" and "false" read as false, while "", "00", "no" and "False" read as true.
    // Floats print with seven decimals and doubles with sixteen.
    return {
        {"none", Value(), 0, 0, 0u, 0.0, false, ""},
        {"byte 65", Value(static_cast<unsigned char>(65)), 65, 65, 65u, 65.0, true, "A"},
        {"int 300", Value(300), 44, 300, 300u, 300.0, true, "300"},
        {"int -3", Value(-3), 253, -3, 4294967293u, -3.0, true, "-3"},
        {"unsigned max", Value(4294967295u), 255, -1, 4294967295u, 4294967295.0, true,
         "4294967295"},
        {"float 2.5", Value(2.5f), 2, 2, 2u, 2.5, true, "2.5000000"},
        {"float -1.5", Value(-1.5f), 255, -1, 0u, -1.5, true, "-1.5000000"},
        {"float 1e20 saturates", Value(1e20f), 255, 2147483647, 4294967295u, 1e20f, true,
         "100000002004087734272.0000000"},
        {"float -1e20 saturates", Value(-1e20f), 0, -2147483647 - 1, 0u, -1e20f, true,
         "-100000002004087734272.0000000"},
        {"float NaN is 0", Value(nan), 0, 0, 0u, std::nan(""), true, "nan"},
        {"double 0.1", Value(0.1), 0, 0, 0u, 0.1, true, "0.1000000000000000"},
        {"bool true", Value(true), 1, 1, 1u, 1.0, true, "true"},
        {"bool false", Value(false), 0, 0, 0u, 0.0, false, "false"},
        {"string 12abc", Value("12abc"), 12, 12, 12u, 12.0, true, "12abc"},
        {"string ' 7'", Value(" 7"), 7, 7, 7u, 7.0, true, " 7"},
        {"string 0", Value("0"), 0, 0, 0u, 0.0, false, "0"},
        {"string false", Value("false"), 0, 0, 0u, 0.0, false, "false"},
        {"string empty", Value(""), 0, 0, 0u, 0.0, true, ""},
        {"string False", Value("False"), 0, 0, 0u, 0.0, true, "False"},
        {"string 00", Value("00"), 0, 0, 0u, 0.0, true, "00"},
        {"string no", Value("no"), 0, 0, 0u, 0.0, true, "no"},
        {"string long digits saturate", Value("99999999999999"), 255, 2147483647,
         static_cast<unsigned int>(99999999999999ull), 99999999999999.0, true, "99999999999999"},
        {"string 1.123456789", Value("1.123456789"), 1, 1, 1u, 1.1234567, true, "1.123456789"},
        {"vector", Value(ValueVector{Value(1)}), 0, 0, 0u, 0.0, false, ""},
        {"map", Value(ValueMap{{"a", Value(1)}}), 0, 0, 0u, 0.0, false, ""},
        {"int-key map", Value(ValueMapIntKey{{1, Value(1)}}), 0, 0, 0u, 0.0, false, ""},
    };
}

TEST(Value, ConversionTable)
{
    for (const ConversionCase& c : conversionCases()) {
        // All rows share one test, so the trace names the failing row.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.value.asByte(), c.asByte);
        EXPECT_EQ(c.value.asInt(), c.asInt);
        EXPECT_EQ(c.value.asUnsignedInt(), c.asUnsigned);
        // NaN never compares equal to itself, so a NaN row only checks isnan and skips the float
        // comparison.
        if (std::isnan(c.asDouble)) {
            EXPECT_TRUE(std::isnan(c.value.asDouble()));
        } else {
            EXPECT_DOUBLE_EQ(c.value.asDouble(), c.asDouble);
            // asFloat must match the double expectation narrowed to float; the 0.1 row expects
            // 0.1f.
            EXPECT_FLOAT_EQ(c.value.asFloat(), static_cast<float>(c.asDouble));
        }
        EXPECT_EQ(c.value.asBool(), c.asBool);
        EXPECT_EQ(c.value.asString(), c.asString);
    }
}

TEST(Value, NullCharPointerIsEmptyString)
{
    // A null pointer still makes a STRING value, not NONE, and reads back as empty.
    Value v(static_cast<const char*>(nullptr));
    EXPECT_EQ(v.getType(), Value::Type::STRING);
    EXPECT_EQ(v.asString(), "");
}

TEST(Value, MoveLeavesSourceNone)
{
    Value a(std::string("text"));
    Value b(ValueVector{Value(1), Value("x")});
    // Moving a vector over a string replaces it; the source becomes NONE and still answers
    // asString() with an empty string.
    a = std::move(b);
    EXPECT_EQ(a.getType(), Value::Type::VECTOR);
    EXPECT_EQ(a.asValueVector().size(), 2u);
    EXPECT_EQ(b.getType(), Value::Type::NONE);
    EXPECT_EQ(b.asString(), "");

    Value c(std::move(a));
    EXPECT_EQ(c.getType(), Value::Type::VECTOR);
    EXPECT_EQ(a.getType(), Value::Type::NONE);

    // Self move-assignment through a reference must keep both elements.
    Value& self = c;
    c = std::move(self);
    EXPECT_EQ(c.asValueVector().size(), 2u);
}

TEST(Value, CopiesAreDeepAndSwitchType)
{
    Value map(ValueMap{{"k", Value(1)}});
    Value text("hello");
    map = text;
    EXPECT_EQ(map.getType(), Value::Type::STRING);
    EXPECT_EQ(map.asString(), "hello");

    Value nested(ValueMap{{"list", Value(ValueVector{Value(1)})}});
    Value copy = nested;
    // Growing the copy's nested vector must leave the original's at one element, so copying
    // reaches nested containers.
    copy.asValueMap()["list"].asValueVector().push_back(Value(2));
    EXPECT_EQ(nested.asValueMap().at("list").asValueVector().size(), 1u);
    EXPECT_EQ(copy.asValueMap().at("list").asValueVector().size(), 2u);

    Value intKeys(ValueMapIntKey{{7, Value("seven")}});
    Value intCopy(intKeys);
    EXPECT_EQ(intCopy.getType(), Value::Type::INT_KEY_MAP);
    // An int-keyed map describes its entries as "key: value" with a tab, just as a string-keyed
    // map does.
    EXPECT_EQ(intCopy.getDescription(), "\n{\n\t7: seven\n}\n");

    // Self copy-assignment through a reference must keep the one entry.
    Value& self = copy;
    copy = self;
    EXPECT_EQ(copy.asValueMap().size(), 1u);

    EXPECT_EQ(Value::Null.getType(), Value::Type::NONE);
}

// A value assigned from what it holds itself, or a held value assigned its holder: the source
// must be read before the storage it lives in is freed or rebuilt.
struct NestedAssignmentCase {
    const char* name;
    Value start;
    // Captureless lambdas convert to this plain function pointer; it performs the assignment on
    // the test's copy.
    void (*assign)(Value& v);
    const char* description;
};

// Each case expects the held value to survive its holder. In the last case, element 0 of the
// one-element vector receives a copy of the whole vector, so element 0 becomes [1].
const NestedAssignmentCase kNestedAssignments[] = {
    {"a map takes its own text entry", Value(ValueMap{{"k", Value("text")}, {"n", Value(1)}}),
     [](Value& v) { v = v.asValueMap().at("k"); }, "\ntext\n"},
    {"a map takes its own number entry", Value(ValueMap{{"k", Value(7)}}),
     [](Value& v) { v = v.asValueMap().at("k"); }, "\n7\n"},
    {"a map takes its own map entry", Value(ValueMap{{"k", Value(ValueMap{{"in", Value(2)}})}}),
     [](Value& v) { v = v.asValueMap().at("k"); }, "\n{\n\tin: 2\n}\n"},
    {"a vector takes its own vector element",
     Value(ValueVector{Value(ValueVector{Value(1), Value(2)}), Value(3)}),
     [](Value& v) { v = v.asValueVector()[0]; }, "\n[\n\t0: 1\n\t1: 2\n]\n"},
    {"a map moves its own entry out", Value(ValueMap{{"k", Value("text")}}),
     [](Value& v) { v = std::move(v.asValueMap().at("k")); }, "\ntext\n"},
    {"a vector moves its own element out",
     Value(ValueVector{Value(ValueVector{Value(1)}), Value(3)}),
     [](Value& v) { v = std::move(v.asValueVector()[0]); }, "\n[\n\t0: 1\n]\n"},
    {"an element takes a copy of its vector", Value(ValueVector{Value(1)}),
     [](Value& v) { v.asValueVector()[0] = v; }, "\n[\n\t0: \n\t[\n\t\t0: 1\n\t]\n]\n"},
};

TEST(Value, AssignmentBetweenAValueAndWhatItHolds)
{
    for (const NestedAssignmentCase& c : kNestedAssignments) {
        SCOPED_TRACE(c.name);
        // kNestedAssignments is const, so each case works on a fresh copy and the array stays
        // unchanged.
        Value v = c.start;
        c.assign(v);
        EXPECT_EQ(v.getDescription(), c.description);
    }
}

TEST(Value, MapsStartWithLoadFactorOne)
{
    Value v(ValueMap{});
    EXPECT_FLOAT_EQ(v.asValueMap().max_load_factor(), 1.0f);
}

TEST(Value, ContainerAccessOnScalarLogsAndGivesEmpty)
{
    // The capture opens before the accesses so all six logged calls are counted.
    testsupport::LogCapture capture;
    Value number(5);
    // A scalar hands out an empty vector; the push_back lands there and not in number, as the next
    // check shows.
    number.asValueVector().push_back(Value(1));
    EXPECT_TRUE(number.asValueVector().empty());
    number.asValueMap()["a"] = Value(1);
    EXPECT_TRUE(number.asValueMap().empty());
    const Value& constant = number;
    EXPECT_TRUE(constant.asValueVector().empty());
    EXPECT_TRUE(constant.asValueMap().empty());
    // Three calls each: the one written through, the mutable one checked for empty, and the const
    // one.
    EXPECT_EQ(capture.count("Value::asValueVector"), 3);
    EXPECT_EQ(capture.count("Value::asValueMap"), 3);
    // The failed container access leaves the scalar's type and value alone.
    EXPECT_EQ(number.getType(), Value::Type::INTEGER);
    EXPECT_EQ(number.asInt(), 5);
}

TEST(Value, DescriptionNestsWithTabs)
{
    Value map(ValueMap{{"a", Value(1)}, {"b", Value(ValueVector{Value(true)})}});
    const std::string entryA = "\ta: 1\n";
    const std::string entryB = "\tb: \n\t[\n\t\t0: true\n\t]\n";
    const std::string description = map.getDescription();
    // Map iteration order is not fixed, so both entry orders are accepted. A nested container goes
    // on its own lines after "b: ", one tab deeper.
    EXPECT_TRUE(description == "\n{\n" + entryA + entryB + "}\n" ||
                description == "\n{\n" + entryB + entryA + "}\n")
        << description;

    // NONE describes as nothing between the two newlines that wrap every description.
    EXPECT_EQ(Value().getDescription(), "\n\n");
    EXPECT_EQ(Value(ValueVector{}).getDescription(), "\n[\n]\n");
}

}  // namespace

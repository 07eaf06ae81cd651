/*
 * Tests the property-list reader and writer end to end. It round-trips every value type through
 * the file layer, then checks that a binary encoding of the same values reads back equal. It also
 * covers integer text parsing, the dropping of none values, refusal of values with no plist form,
 * and how the root kind picks map or vector reading. The rest feeds the parser malformed,
 * self-referencing, exponentially shared and truncated binary input. everyType builds the paired
 * written and expected maps that two tests share, and parseText hands a string's raw bytes to
 * plist::parse.
 */
#include "BinaryPlistWriter.h"
#include "FilesTestSupport.h"
#include "engine/platform/PropertyList.h"
#include "tests/support/LogCapture.h"

#include <cmath>

using engine::Value;
using engine::ValueMap;
using engine::ValueVector;
using filestest::FileLayerTest;
using filestest::sameValue;
using Type = engine::Value::Type;

namespace {

// Every value type the writer takes, and what each reads back as.
struct RoundTrip {
    // Values handed to the writer, under the same keys as expected.
    ValueMap written;
    // Values reading should give back; they differ from written where a type comes back widened.
    ValueMap expected;
};

RoundTrip everyType()
{
    RoundTrip t;
    // Inserting into both maps through one helper keeps their key sets identical.
    auto both = [&](const char* key, Value written, Value expected) {
        t.written[key] = written;
        t.expected[key] = expected;
    };
    both("text", Value("a & b <c> \"d\"  "), Value("a & b <c> \"d\"  "));
    both("unicode", Value("\xC3\xA9\xE6\xBC\xA2\xF0\x9F\x98\x80"),
         Value("\xC3\xA9\xE6\xBC\xA2\xF0\x9F\x98\x80"));
    both("empty", Value(""), Value(""));
    both("negative", Value(-5), Value(-5));
    // An unsigned char is expected back as the plain int 200.
    both("byte", Value(static_cast<unsigned char>(200)), Value(200));
    // A small unsigned is expected back as an int, while 4000000000, past the int range, keeps its
    // unsigned type.
    both("unsignedSmall", Value(7u), Value(7));
    both("unsignedLarge", Value(4000000000u), Value(4000000000u));
    // The float is expected back as a double; only the binary reader keeps the float width, as
    // BinaryRealsKeepTheirWidth shows.
    both("float", Value(1.5f), Value(1.5));
    both("double", Value(0.1), Value(0.1));
    both("true", Value(true), Value(true));
    both("false", Value(false), Value(false));
    // The list mixes an int, a string, a nested map and an empty vector, so nesting and empty
    // containers are both covered.
    ValueVector list{Value(1), Value("two")};
    ValueMap inner;
    inner["k"] = Value(3.25);
    list.push_back(Value(inner));
    list.push_back(Value(ValueVector{}));
    both("list", Value(list), Value(list));
    both("emptyMap", Value(ValueMap{}), Value(ValueMap{}));
    return t;
}

// Passes the string's bytes and length as they are, so the same helper serves XML text and binary
// lists built in a string.
bool parseText(const std::string& text, Value* root)
{
    return engine::plist::parse(reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                                root);
}

}  // namespace

TEST_F(FileLayerTest, PlistRoundTripsEveryTypeAndBinaryReadsTheSame)
{
    const RoundTrip t = everyType();
    const std::string path = documents_.file("all.plist");
    // The written map is stored and read back; the result must match expected, not written,
    // because of the widened types.
    ASSERT_TRUE(files()->writeValueMapToFile(t.written, path));
    const ValueMap fromXml = files()->getValueMapFromFile(path);
    EXPECT_TRUE(sameValue(Value(fromXml), Value(t.expected))) << Value(fromXml).getDescription();

    // The expected map is binary-encoded directly, and that file must read to the same value as
    // the XML file, so both readers agree.
    filestest::writeFile(documents_.file("all.bplist"),
                         filestest::encodeBinaryPlist(Value(t.expected)));
    const ValueMap fromBinary = files()->getValueMapFromFile(documents_.file("all.bplist"));
    EXPECT_TRUE(sameValue(Value(fromBinary), Value(fromXml)));
}

TEST(PropertyList, IntegersOfAnySizeTakeTheNearestValue)
{
    struct Case {
        const char* text;
        Value expected;
    };
    // In-range values keep int or unsigned type, surrounding spaces are trimmed, and anything past
    // the unsigned 32-bit range becomes the nearest double. Even a value beyond 64 bits with a
    // leading plus still parses.
    const Case cases[] = {
        {"2147483647", Value(2147483647)},
        {"-2147483648", Value(static_cast<int>(-2147483647 - 1))},
        {"4294967295", Value(4294967295u)},
        {" 42 ", Value(42)},
        {"1099511627776", Value(1099511627776.0)},
        {"-1099511627776", Value(-1099511627776.0)},
        {"18446744073709551616", Value(18446744073709551616.0)},
        {"-9223372036854775809", Value(-9223372036854775809.0)},
        {"+340282366920938463463374607431768211456", Value(3.4028236692093846e38)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The value beside it shows the document as a whole was read.
        Value root;
        // Each integer sits after a string inside an array, so a bad integer cannot pass by
        // cutting the parse short.
        ASSERT_TRUE(parseText(std::string("<plist><array><string>kept</string><integer>") +
                                  c.text + "</integer></array></plist>",
                              &root));
        ASSERT_EQ(root.asValueVector().size(), 2u);
        EXPECT_EQ(root.asValueVector()[0].asString(), "kept");
        EXPECT_TRUE(sameValue(root.asValueVector()[1], c.expected))
            << root.asValueVector()[1].getDescription();
    }
    // Holds the log lines of the rejected cases below so they are not printed; their count is not
    // checked.
    testsupport::LogCapture quiet;
    // Rejected forms: inner space, hex prefix, doubled sign, lone sign, exponent and empty text.
    for (const char* bad : {"1 2", "0x10", "--1", "+", "12e3", ""}) {
        SCOPED_TRACE(bad);
        Value root;
        EXPECT_FALSE(parseText(std::string("<plist><integer>") + bad + "</integer></plist>",
                               &root));
    }
}

TEST(PropertyList, BinaryRealsKeepTheirWidth)
{
    Value root;
    // The same 2.5 encoded as a float and as a double must come back as FLOAT and DOUBLE
    // respectively.
    ASSERT_TRUE(parseText(filestest::encodeBinaryPlist(Value(2.5f)), &root));
    EXPECT_EQ(root.getType(), Type::FLOAT);
    ASSERT_TRUE(parseText(filestest::encodeBinaryPlist(Value(2.5)), &root));
    EXPECT_EQ(root.getType(), Type::DOUBLE);
}

TEST_F(FileLayerTest, WritingAMapDropsNoneWithoutTouchingTheCallersMap)
{
    // None values at the top level and one level down, beside a kept value.
    ValueMap nested;
    nested["gone"] = Value();
    nested["kept"] = Value(1);
    ValueMap map;
    map["none"] = Value();
    map["nested"] = Value(nested);
    const std::string path = documents_.file("compact.plist");
    ASSERT_TRUE(files()->writeValueMapToFile(map, path));
    // Both sizes are still 2 after the write, so the none entries were skipped without being
    // erased from the caller's map or its nested map.
    EXPECT_EQ(map.size(), 2u);
    EXPECT_EQ(map["nested"].asValueMap().size(), 2u);
    const ValueMap back = files()->getValueMapFromFile(path);
    // On reading, the top-level none is absent and the nested map holds only "kept".
    EXPECT_EQ(back.count("none"), 0u);
    ASSERT_EQ(back.count("nested"), 1u);
    EXPECT_EQ(back.at("nested").asValueMap().size(), 1u);
}

TEST_F(FileLayerTest, ValuesWithoutAPlistFormRefuseTheWrite)
{
    const std::string path = documents_.file("refused.plist");
    // The file is pre-filled so the final check can show a refused write leaves the old contents
    // in place.
    filestest::writeFile(path, "old");
    // A none inside a vector refuses the whole write, unlike a map, where none entries are
    // dropped.
    EXPECT_FALSE(files()->writeValueVectorToFile(ValueVector{Value(1), Value()}, path));
    ValueMap withIntKeys;
    withIntKeys["ints"] = Value(engine::ValueMapIntKey{{1, Value(2)}});
    EXPECT_FALSE(files()->writeValueMapToFile(withIntKeys, path));
    EXPECT_EQ(filestest::readFile(path), "old");
}

TEST_F(FileLayerTest, RootKindDecidesMapOrVectorReading)
{
    // The bundled file's root is an array, not a dict.
    addToBundle("array.plist", "<plist><array><integer>1</integer><string>b</string></array>"
                               "</plist>");
    // Map reading of an array root yields an empty map rather than failing loudly.
    EXPECT_TRUE(files()->getValueMapFromFile("array.plist").empty());
    const ValueVector items = files()->getValueVectorFromFile("array.plist");
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[1].asString(), "b");
    // A missing file also reads as an empty vector.
    EXPECT_TRUE(files()->getValueVectorFromFile("missing.plist").empty());
}

TEST(PropertyList, MalformedDocumentsFailWithALogLine)
{
    // The encoded list holds two objects, the array (0) and the integer (1).
    std::string selfContaining = filestest::encodeBinaryPlist(Value(ValueVector{Value(1)}));
    // The array's one reference (object 1) is pointed back at the array itself (object 0).
    selfContaining[8 + 2] = 0;
    std::string badReference = filestest::encodeBinaryPlist(Value(ValueVector{Value(1)}));
    // Reference 9 points past both objects.
    badReference[8 + 2] = 9;
    std::string badTrailer = filestest::encodeBinaryPlist(Value(1));
    // In the 32-byte binary trailer, the byte 25 from the end is trailer byte 7.
    badTrailer[badTrailer.size() - 25] = 0;  // object reference size 0
    // XML cases: empty input, a key with no value, a value where a key belongs, a bad integer, a
    // bad real, an unknown element, and an unclosed dict. The binary cases are a bare header and
    // the three corrupted encodings above.
    const std::string cases[] = {
        "",
        "<plist><dict><key>a</key></dict></plist>",
        "<plist><dict><string>a</string><string>b</string></dict></plist>",
        "<plist><integer>12x</integer></plist>",
        "<plist><real>abc</real></plist>",
        "<plist><widget/></plist>",
        "<plist><dict>",
        "bplist00",
        selfContaining,
        badReference,
        badTrailer,
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(testing::PrintToString(text));
        testsupport::LogCapture logs;
        // The root starts as 7 and must still be 7 after failure, so a failed parse leaves the
        // output untouched.
        Value root(7);
        EXPECT_FALSE(parseText(text, &root));
        EXPECT_EQ(root.asInt(), 7);
        // Each failure must log exactly one line tagged with the parser's prefix.
        EXPECT_EQ(logs.count("plist::"), 1);
    }
}

TEST(PropertyList, SharedObjectsCannotUnfoldWithoutBound)
{
    // Each array holds its predecessor twice: 40 levels would unfold into 2^40 values.
    std::string objects;
    // Hand-built binary list: the header, then object 0, an integer (marker 0x10, one byte, value
    // 1).
    std::string out = "bplist00";
    std::vector<uint32_t> offsets;
    offsets.push_back(static_cast<uint32_t>(out.size()));
    out += '\x10';
    out += '\x01';
    // Objects 1 to 40 are two-element arrays (marker 0xA2) whose one-byte references both name the
    // object before.
    for (int i = 1; i <= 40; ++i) {
        offsets.push_back(static_cast<uint32_t>(out.size()));
        out += '\xA2';
        out += static_cast<char>(i - 1);
        out += static_cast<char>(i - 1);
    }
    // The offset table of 2-byte big-endian entries follows the objects; at 8 + 2 + 40 * 3 = 130
    // bytes, every offset fits in 2 bytes.
    const uint32_t table = static_cast<uint32_t>(out.size());
    for (uint32_t offset : offsets) {
        out += static_cast<char>(offset >> 8);
        out += static_cast<char>(offset & 0xFF);
    }
    // Trailer bytes 6 and 7 give 2-byte offsets and 1-byte references. Then come 41 objects, top
    // object 40, and the offset table's position in the last two bytes.
    const char trailer[32] = {0, 0, 0, 0, 0, 0, 2, 1, 0, 0, 0, 0, 0, 0, 0, 41,
                              0, 0, 0, 0, 0, 0, 0, 40, 0, 0, 0, 0, 0, 0,
                              static_cast<char>(table >> 8), static_cast<char>(table & 0xFF)};
    out.append(trailer, sizeof(trailer));
    testsupport::LogCapture logs;
    Value root;
    EXPECT_FALSE(parseText(out, &root));
    // The parser must stop on a value count, with a log line containing "too many", rather than
    // build the unfolded tree.
    EXPECT_TRUE(logs.contains("too many"));
}

TEST(PropertyList, EveryTruncationOfABinaryListFailsCleanly)
{
    // The full encoding must parse first, so any failure below comes from the cut and not from the
    // input.
    const std::string whole = filestest::encodeBinaryPlist(Value(everyType().expected));
    Value root;
    ASSERT_TRUE(parseText(whole, &root));
    testsupport::LogCapture quiet;
    // Every strict prefix, from 0 bytes to one short of whole, is parsed; the result is ignored
    // and only completing without a crash is tested.
    for (size_t length = 0; length < whole.size(); ++length) {
        Value partial;
        engine::plist::parse(reinterpret_cast<const unsigned char*>(whole.data()), length,
                             &partial);
    }
}

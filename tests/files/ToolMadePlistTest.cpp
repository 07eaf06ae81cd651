// Property lists written by Python's plistlib (data/make-fixtures.py), read through the file
// layer and compared value for value with what plistlib wrote; and files the engine writes,
// read back by plistlib.

#include "FilesTestSupport.h"
#include "engine/platform/PropertyList.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestData.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using engine::Value;
using engine::ValueMap;
using engine::ValueVector;
using filestest::FileLayerTest;
using filestest::sameValue;

namespace {

// What plistlib wrote into both values files, as the engine's value types hold it: integers
// past 32 bits become the nearest double (the literals below round the same way).
ValueMap everything()
{
    ValueMap m;
    m["int32 max"] = Value(2147483647);
    m["int32 min"] = Value(-2147483647 - 1);
    m["uint32 max"] = Value(4294967295u);
    // The 64-bit limits are held as doubles, matching the comment above.
    m["int64 min"] = Value(-9223372036854775808.0);
    m["int64 max"] = Value(9223372036854775807.0);
    // 2^53 + 1 has no exact double, so both sides hold the same rounded value.
    m["2^53 + 1"] = Value(9007199254740993.0);
    m["2^63"] = Value(9223372036854775808.0);
    m["2^63 + 4097"] = Value(9223372036854779905.0);
    // The unsigned 64-bit maximum rounds to 2^64, which the Python check in
    // PlistsTheEngineWritesReadBackInPlistlibAndTheEngine also expects.
    m["uint64 max"] = Value(18446744073709551615.0);
    m["minus one"] = Value(-1);
    m["zero"] = Value(0);
    m["unicode"] =
        Value("\xC3\xA9\xE6\xBC\xA2\xF0\x9F\x98\x80 \xD0\xB3\xD0\xBE\xD1\x80\xD0\xBE\xD0\xB4");
    m["markup"] = Value("a & b <c> \"d\" 'e'");
    m["one space"] = Value(" ");
    m["whitespace only"] = Value(" \t\n  ");
    m["empty"] = Value("");
    m["line feed"] = Value("\n");
    m["padded"] = Value("  a b  ");
    // Keys of one space, of nothing and of whitespace only must survive as distinct keys.
    m[" "] = Value("key of one space");
    m[""] = Value("empty key");
    m["\t\n "] = Value("key of tab, line feed, space");
    m["real"] = Value(0.1);
    m["true"] = Value(true);
    m["false"] = Value(false);
    m["list"] =
        Value(ValueVector{Value(1), Value("two"),
                          Value(ValueVector{Value(3.5), Value(ValueVector{})}), Value(ValueMap{})});
    return m;
}

ValueMap everythingBinary()
{
    // Adds two carriage-return entries, taking everything's 25 keys to 27, the count the Python
    // check demands.
    ValueMap m = everything();
    m["carriage return"] = Value("a\rb\r\n");
    m["\r"] = Value("key of a carriage return");
    return m;
}

// Every entry of expected, compared one by one so a failure names its key.
void expectSameMap(const ValueMap& got, const ValueMap& expected)
{
    // The size is checked with EXPECT so a size mismatch still goes on to report each key.
    EXPECT_EQ(got.size(), expected.size());
    for (const auto& entry : expected) {
        SCOPED_TRACE(testing::PrintToString(entry.first));
        const auto found = got.find(entry.first);
        // A missing key ends this helper, since ASSERT returns from the enclosing function, but
        // the calling test goes on.
        ASSERT_NE(found, got.end());
        EXPECT_TRUE(sameValue(found->second, entry.second))
            << found->second.getDescription() << " instead of " << entry.second.getDescription();
    }
}

// The innermost string of the alternating array/dictionary nesting, and its depth.
int depthOfBottom(const Value& root)
{
    const Value* v = &root;
    int depth = 0;
    // Each loop step descends one container, so depth counts container levels above the bottom
    // string.
    while (v->getType() == Value::Type::VECTOR || v->getType() == Value::Type::MAP) {
        if (v->getType() == Value::Type::VECTOR) {
            // Any vector that does not hold exactly one element breaks the expected shape and
            // gives -1.
            if (v->asValueVector().size() != 1) {
                return -1;
            }
            v = &v->asValueVector()[0];
        } else {
            const auto found = v->asValueMap().find("k");
            // A map must hold only the key "k"; anything else gives -1.
            if (v->asValueMap().size() != 1 || found == v->asValueMap().end()) {
                return -1;
            }
            v = &found->second;
        }
        ++depth;
    }
    // The walk must end at the string "bottom"; otherwise it also returns -1.
    return v->getType() == Value::Type::STRING && v->asString() == "bottom" ? depth : -1;
}

// Builds the shape depthOfBottom walks, one container per level.
Value nested(int levels)
{
    Value v("bottom");
    for (int level = 0; level < levels; ++level) {
        // Even levels wrap in a vector and odd ones in a map, so nested(3) is [{"k": ["bottom"]}]
        // and has depth 3.
        if (level % 2 == 0) {
            v = Value(ValueVector{v});
        } else {
            ValueMap m;
            m["k"] = v;
            v = Value(m);
        }
    }
    return v;
}

}  // namespace

TEST_F(FileLayerTest, PlistlibValuesReadBackAsWritten)
{
    struct Case {
        const char* file;
        ValueMap expected;
    };
    // The binary fixture carries the two carriage-return entries as well, so it is checked against
    // the larger map.
    const Case cases[] = {
        {"values.xml.plist", everything()},
        {"values.binary.plist", everythingBinary()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        expectSameMap(files()->getValueMapFromFile(testsupport::dataFile(c.file)), c.expected);
    }
}

TEST_F(FileLayerTest, PlistlibLargeDictionariesReadWhole)
{
    for (const char* file : {"large.xml.plist", "large.binary.plist"}) {
        SCOPED_TRACE(file);
        const ValueMap map = files()->getValueMapFromFile(testsupport::dataFile(file));
        // Each of the 1500 entries must arrive, for both formats.
        ASSERT_EQ(map.size(), 1500u);
        for (int i = 0; i < 1500; ++i) {
            char key[16];
            std::snprintf(key, sizeof key, "key%04d", i);
            // The value kind cycles with i % 4. For example, key0006 holds 6 / 8.0 = 0.75, and
            // key0007 holds false, since 7 % 3 is 1.
            const Value expected = i % 4 == 0   ? Value(i * 7)
                                   : i % 4 == 1 ? Value("value " + std::to_string(i))
                                   : i % 4 == 2 ? Value(i / 8.0)
                                                : Value(i % 3 == 0);
            const auto found = map.find(key);
            ASSERT_NE(found, map.end()) << key;
            EXPECT_TRUE(sameValue(found->second, expected)) << key;
        }
    }
}

TEST_F(FileLayerTest, PlistNestingLimitIsTheSameForBothReadersAndTheWriter)
{
    for (const char* format : {"xml", "binary"}) {
        SCOPED_TRACE(format);
        Value deepest;
        const std::string name = std::string(".") + format + ".plist";
        const engine::Data limit =
            files()->getDataFromFile(testsupport::dataFile("deep-512" + name));
        // The fixture named 512 must parse and hold exactly kMaxDepth levels.
        ASSERT_TRUE(engine::plist::parse(limit.getBytes(), limit.getSize(), &deepest));
        EXPECT_EQ(depthOfBottom(deepest), engine::plist::kMaxDepth);

        // One level deeper must fail and log "too deeply nested", in both formats.
        testsupport::LogCapture logs;
        Value tooDeep;
        const engine::Data past =
            files()->getDataFromFile(testsupport::dataFile("deep-513" + name));
        EXPECT_FALSE(engine::plist::parse(past.getBytes(), past.getSize(), &tooDeep));
        EXPECT_TRUE(logs.contains("too deeply nested"));
    }
    // What the writer takes, the readers take: the deepest tree round-trips, one more level
    // is refused before anything is written.
    std::string text;
    // writeXml and parse share the limit: a tree of exactly kMaxDepth levels writes, parses and
    // keeps its depth.
    ASSERT_TRUE(engine::plist::writeXml(nested(engine::plist::kMaxDepth), &text));
    Value back;
    ASSERT_TRUE(engine::plist::parse(reinterpret_cast<const unsigned char*>(text.data()),
                                     text.size(), &back));
    EXPECT_EQ(depthOfBottom(back), engine::plist::kMaxDepth);
    // One level more makes writeXml return false.
    EXPECT_FALSE(engine::plist::writeXml(nested(engine::plist::kMaxDepth + 1), &text));
}

TEST_F(FileLayerTest, PlistsTheEngineWritesReadBackInPlistlibAndTheEngine)
{
    ValueMap written = everythingBinary();
    const std::string path = documents_.file("written.plist");
    // The full binary set, carriage returns included, is written through the file layer and must
    // read back unchanged in the engine.
    ASSERT_TRUE(files()->writeValueMapToFile(written, path));
    expectSameMap(files()->getValueMapFromFile(path), written);

    // plistlib reads the same text, carriage returns and whitespace-only keys included.
    const std::string check =
        PARVOLUX_TEST_PYTHON " -c 'import plistlib, sys\n"
        "d = plistlib.load(open(sys.argv[1], \"rb\"))\n"
        "ok = d[\"\\r\"] == \"key of a carriage return\" and d[\"carriage return\"] == "
        "\"a\\rb\\r\\n\" and d[\" \"] == \"key of one space\" and d[\"\"] == \"empty key\" "
        "and d[\"one space\"] == \" \" and d[\"whitespace only\"] == \" \\t\\n  \" "
        "and d[\"uint64 max\"] == 2.0 ** 64 and d[\"list\"] == [1, \"two\", [3.5, []], {}] "
        "and len(d) == 27\n"
        "sys.exit(0 if ok else 1)' '" +
        path + "'";
    // The Python process exits 0 only if every listed key holds its value and there are 27 keys.
    // The path is passed single-quoted as the script's first argument.
    EXPECT_EQ(std::system(check.c_str()), 0);
}

TEST(PropertyList, XmlTextKeepsCarriageReturnsAndReferences)
{
    // A literal carriage return, one written as a reference, CDATA and a comment inside text.
    const std::string doc =
        "<?xml version=\"1.0\"?>\r\n<!DOCTYPE plist [ <!ENTITY x \"]>\"> ]>\r\n"
        "<plist version='1.0'>\r\n<dict>\r\n"
        "\t<key>\r</key><string>a\r\nb&#13;c&#x1F600;&amp;&unknown;</string>\r\n"
        "\t<key><![CDATA[ <raw> ]]></key><string>x<!-- gone -->y<![CDATA[\r]]></string>\r\n"
        "\t<key>  </key><string/>\r\n"
        "</dict>\r\n</plist>\r\n";
    Value root;
    // The XML declaration and the DOCTYPE must be skipped even though the entity value contains
    // "]>".
    ASSERT_TRUE(engine::plist::parse(reinterpret_cast<const unsigned char*>(doc.data()), doc.size(),
                                     &root));
    ValueMap expected;
    // Carriage returns stay as written, with no line-end folding. Numeric references become
    // characters, &amp; becomes &, and the undefined &unknown; is kept as literal text.
    expected["\r"] = Value("a\r\nb\rc\xF0\x9F\x98\x80&&unknown;");
    // CDATA is kept raw, spaces and markup included, while the comment inside the text is dropped.
    expected[" <raw> "] = Value("xy\r");
    // A whitespace-only key is kept as is, and an empty <string/> reads as "".
    expected["  "] = Value("");
    expectSameMap(root.asValueMap(), expected);
}

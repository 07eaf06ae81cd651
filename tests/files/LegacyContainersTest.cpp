#include "FilesTestSupport.h"
#include "engine/foundation/AutoreleasePool.h"
#include "engine/foundation/__Array.h"
#include "engine/foundation/__String.h"
#include "engine/platform/__Dictionary.h"
#include "tests/support/LogCapture.h"

using engine::__Array;
using engine::__Dictionary;
using engine::__String;
using filestest::FileLayerTest;

namespace {

// A Ref that is not Clonable.
class PlainRef : public engine::Ref {};

}  // namespace

TEST_F(FileLayerTest, DictionaryFromPlistHoldsStringsArraysAndDictionaries)
{
    engine::AutoreleasePool pool("test");
    addToBundle("game.plist", R"(<plist><dict>
<key>count</key><integer>5</integer>
<key>ratio</key><real>1.5</real>
<key>on</key><true/>
<key>names</key><array><string>a</string><dict/></array>
<key>inner</key><dict><key>x</key><string>y</string></dict>
</dict></plist>)");
    __Dictionary* dict = __Dictionary::createWithContentsOfFile("game.plist");
    ASSERT_NE(dict, nullptr);
    EXPECT_EQ(dict->count(), 5);
    EXPECT_STREQ(dict->valueForKey("count")->getCString(), "5");
    EXPECT_EQ(dict->valueForKey("ratio")->intValue(), 1);
    EXPECT_STREQ(dict->valueForKey("on")->getCString(), "true");
    auto* names = dynamic_cast<__Array*>(dict->objectForKey("names"));
    ASSERT_NE(names, nullptr);
    EXPECT_EQ(names->count(), 2);
    EXPECT_NE(dynamic_cast<__Dictionary*>(names->getObjectAtIndex(1)), nullptr);
    auto* inner = dynamic_cast<__Dictionary*>(dict->objectForKey("inner"));
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->getReferenceCount(), 1u);
    EXPECT_STREQ(inner->valueForKey("x")->getCString(), "y");
}

TEST_F(FileLayerTest, MissingDictionaryFileGivesAnEmptyDictionary)
{
    engine::AutoreleasePool pool("test");
    __Dictionary* dict = __Dictionary::createWithContentsOfFile("missing.plist");
    ASSERT_NE(dict, nullptr);
    EXPECT_EQ(dict->count(), 0);
    EXPECT_EQ(dict->objectForKey("any"), nullptr);
    const __String* value = dict->valueForKey("any");
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->intValue(), 0);
}

TEST(LegacyDictionary, ReplacingMovesTheKeyLastAndKeepsCountsBalanced)
{
    engine::AutoreleasePool pool("test");
    __Dictionary* dict = __Dictionary::create();
    __String* a = __String::create("a");
    __String* b = __String::create("b");
    __String* c = __String::create("c");
    dict->setObject(a, "first");
    dict->setObject(b, "second");
    dict->setObject(a, "first");
    EXPECT_EQ(a->getReferenceCount(), 2u);
    dict->setObject(c, "first");
    EXPECT_EQ(a->getReferenceCount(), 1u);
    EXPECT_EQ(dict->allKeys(), (std::vector<std::string>{"second", "first"}));
    __Dictionary* copy = dict->clone();
    EXPECT_EQ(copy->allKeys(), (std::vector<std::string>{"second", "first"}));
    EXPECT_NE(copy->objectForKey("first"), c);
    EXPECT_TRUE(c->isEqual(copy->objectForKey("first")));
}

TEST(LegacyDictionary, LongKeysKeepTheirLast256CharactersAndKindsDoNotMix)
{
    engine::AutoreleasePool pool("test");
    __Dictionary* dict = __Dictionary::create();
    std::string longKey;
    for (int i = 0; i < 300; ++i) {
        longKey += static_cast<char>('a' + i % 26);
    }
    __String* first = __String::create("v");
    dict->setObject(first, longKey);
    EXPECT_EQ(dict->objectForKey(longKey), nullptr);
    EXPECT_EQ(dict->objectForKey(longKey.substr(44)), first);
    EXPECT_EQ(dict->allKeys(), std::vector<std::string>{longKey.substr(44)});
    // The same long key again replaces what it stored.
    __String* second = __String::create("w");
    dict->setObject(second, longKey);
    EXPECT_EQ(dict->count(), 1);
    EXPECT_EQ(dict->objectForKey(longKey.substr(44)), second);
    const std::string exact(256, 'x');
    dict->setObject(first, exact);
    EXPECT_EQ(dict->objectForKey(exact), first);
    testsupport::LogCapture logs;
    dict->setObject(__String::create("w"), int64_t{7});
    EXPECT_EQ(logs.count("refusing an integer key"), 1);
    EXPECT_EQ(dict->count(), 2);
    EXPECT_EQ(dict->objectForKey(int64_t{7}), nullptr);
}

TEST(LegacyContainers, CloneSkipsObjectsThatCannotBeCloned)
{
    engine::AutoreleasePool pool("test");
    __Array* array = __Array::create();
    auto* plain = new PlainRef();
    array->addObject(__String::create("s"));
    array->addObject(plain);
    plain->release();
    __Array* copy = array->clone();
    ASSERT_EQ(copy->count(), 1);
    EXPECT_STREQ(static_cast<__String*>(copy->getObjectAtIndex(0))->getCString(), "s");
    EXPECT_EQ(copy->getObjectAtIndex(1), nullptr);
}

TEST(LegacyContainers, StringNumbersAndEquality)
{
    engine::AutoreleasePool pool("test");
    EXPECT_EQ(__String::create("-1")->uintValue(), 0xFFFFFFFFu);
    EXPECT_EQ(__String::create("12abc")->intValue(), 12);
    EXPECT_EQ(__String::create("")->intValue(), 0);
    EXPECT_TRUE(__String::create("x")->isEqual(__String::create("x")));
    EXPECT_FALSE(__String::create("x")->isEqual(__String::create("x ")));
    EXPECT_FALSE(__String::create("x")->isEqual(nullptr));
    EXPECT_FALSE(__String::create("x")->isEqual(__Array::create()));
}

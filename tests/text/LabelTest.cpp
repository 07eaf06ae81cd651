#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "engine/foundation/AutoreleasePool.h"
#include "engine/foundation/Director.h"
#include "engine/foundation/PoolManager.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureAtlas.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/FontAtlas.h"
#include "engine/scene/FontAtlasCache.h"
#include "engine/scene/FontFreeType.h"
#include "engine/scene/Label.h"
#include "engine/scene/LabelLetter.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteBatchNode.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RowNames.h"
#include "tests/support/TestData.h"
#include "tests/text/FontTestFixture.h"
#include "tests/text/LabelTestSupport.h"

using namespace engine;

namespace {

struct ProgramCase {
    LabelEffect effect;
    bool distanceField, a8, shadow;
    const char* program;  // null: unchanged
};

TEST(LabelProgram, EffectChoosesTheProgram)
{
    const ProgramCase cases[] = {
        {LabelEffect::NORMAL, true, true, false, GLProgram::SHADER_NAME_LABEL_DISTANCEFIELD_NORMAL},
        {LabelEffect::NORMAL, false, true, true, GLProgram::SHADER_NAME_LABEL_NORMAL},
        {LabelEffect::NORMAL, false, false, true, GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR},
        {LabelEffect::NORMAL, false, false, false,
         GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP},
        {LabelEffect::OUTLINE, true, true, true, GLProgram::SHADER_NAME_LABEL_OUTLINE},
        {LabelEffect::GLOW, true, false, false, GLProgram::SHADER_NAME_LABEL_DISTANCEFIELD_GLOW},
        {LabelEffect::GLOW, false, true, false, nullptr},
        {LabelEffect::BOLD, false, true, false, nullptr},
        {LabelEffect::SHADOW, false, true, true, nullptr},
    };
    for (const ProgramCase& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.effect) << c.distanceField << c.a8 << c.shadow);
        const char* chosen = Label::programNameFor(c.effect, c.distanceField, c.a8, c.shadow);
        if (c.program == nullptr) {
            EXPECT_EQ(chosen, nullptr);
        } else {
            ASSERT_NE(chosen, nullptr);
            EXPECT_STREQ(chosen, c.program);
        }
    }
}

class LabelContent : public texttest::LabelTest {
protected:
    void TearDown() override
    {
        if (charMap_ != nullptr) charMap_->release();
        PoolManager::getInstance()->getCurrentPool()->clear();
        texttest::LabelTest::TearDown();
    }

    // White cells of 8 x 8 pixels, 16 across and 8 down, from the space on.
    Texture2D* charMap()
    {
        if (charMap_ == nullptr) {
            std::vector<unsigned char> pixels(128 * 64 * 4, 0xFF);
            charMap_ = new Texture2D();
            EXPECT_TRUE(charMap_->initWithData(pixels.data(), pixels.size(),
                                               Texture2D::PixelFormat::RGBA8888, 128, 64, Size()));
        }
        return charMap_;
    }

    Label* ttfLabel(const std::string& text, float size = 20)
    {
        Label* label = Label::createWithSystemFont("", "Helvetica", 12);
        EXPECT_TRUE(label->setTTFConfig(TTFConfig(texttest::kLiberationSans, size)));
        label->setString(text);
        return label;
    }

private:
    Texture2D* charMap_ = nullptr;  // owned
};

TEST_F(LabelContent, FailedFontChangeLeavesTheLabelAsItWas)
{
    Label* label = Label::createWithSystemFont("Keep", "Helvetica", 18, Size(80, 40),
                                               TextHAlignment::CENTER, TextVAlignment::BOTTOM);
    label->setTextColor(Color4B::RED);
    testsupport::LogCapture log;
    EXPECT_FALSE(label->setTTFConfig(TTFConfig("/no/such/font.ttf", 20)));
    EXPECT_FALSE(label->setBMFontFilePath("/no/such/font.fnt"));
    EXPECT_FALSE(label->setCharMapFile("/no/such/map.png", 8, 8, 32));
    EXPECT_EQ(label->getString(), "Keep");
    EXPECT_EQ(label->getSystemFontSize(), 18);
    EXPECT_EQ(label->getHorizontalAlignment(), TextHAlignment::CENTER);
    EXPECT_EQ(label->getVerticalAlignment(), TextVAlignment::BOTTOM);
    EXPECT_EQ(label->getTextColor().r, 255);
    EXPECT_EQ(label->getTextColor().g, 0);
    EXPECT_EQ(label->getLabelType(), Label::LabelType::STRING_TEXTURE);
    EXPECT_FLOAT_EQ(label->getDimensions().width, 80);
}

// A subclass's size hook that reads the label's size again while the label lays out, having
// set other text first or not: the label updates again inside its own update.
class SizeReadingLabel : public Label {
public:
    int readsLeft = 0;
    bool setsText = false;  // the hook sets `text` first
    bool readsSize = true;
    std::string text;

    void setContentSize(const Size& size) override
    {
        Label::setContentSize(size);
        if (readsLeft > 0) {
            --readsLeft;
            if (setsText) setString(text);
            if (readsSize) getContentSize();
        }
    }
};

TEST_F(LabelContent, ASizeHookThatUpdatesTheLabelAgainLeavesEachTextSpriteHeldOnce)
{
    for (bool shadow : {false, true}) {
        SCOPED_TRACE(shadow ? "with a shadow" : "without a shadow");
        auto* label = new SizeReadingLabel();
        label->setSystemFontName("Helvetica");
        label->setSystemFontSize(18);
        if (shadow) label->enableShadow();
        label->setString("Parvo");
        label->readsLeft = 1;
        label->getContentSize();
        Sprite* text = label->getTextSprite();
        ASSERT_NE(text, nullptr);
        text->retain();
        // The sprites the outer update made were let go of by the inner one, once; what is
        // kept is held by the label alone, and goes with it (under ASan a sprite let go of
        // twice is a use after free, one held twice a leak).
        PoolManager::getInstance()->getCurrentPool()->clear();
        EXPECT_EQ(text->getReferenceCount(), 2u);
        label->release();
        EXPECT_EQ(text->getReferenceCount(), 1u);
        text->release();
    }
}

// A size hook that sets other text while the label lays out, and reads the size again or not:
// the label ends laid out for the hook's text, as a label given that text alone is. The outer
// update must not go on with the sprite or layout the inner one replaced (under UBSan, a text
// sprite the inner update let go of is a member call on null), nor take the hook's text for
// laid out when it was not.
TEST_F(LabelContent, ASizeHookThatSetsOtherTextLeavesTheLabelLaidOutForIt)
{
    struct Case {
        const char* name;
        bool trueType;
        const char* text;
        bool readsSize;
    };
    const Case cases[] = {
        {"system font, emptied, size read", false, "", true},
        {"system font, other text, size read", false, "Lux", true},
        {"system font, other text, size not read", false, "Lux", false},
        {"TrueType, emptied, size read", true, "", true},
        {"TrueType, other text with a letter past it, size read", true, "Lu", true},
        {"TrueType, other text, size not read", true, "Lu", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* label = new SizeReadingLabel();
        label->setSystemFontName("Helvetica");
        label->setSystemFontSize(18);
        if (c.trueType) {
            ASSERT_TRUE(label->setTTFConfig(TTFConfig(texttest::kLiberationSans, 20)));
        }
        label->setString("Parvolux");
        if (c.trueType) {
            ASSERT_NE(label->getLetter(6), nullptr);
        }
        label->setString("Parvo");
        label->text = c.text;
        label->setsText = true;
        label->readsSize = c.readsSize;
        label->readsLeft = 1;
        label->getContentSize();
        const Size size = label->getContentSize();
        Label* alone =
            c.trueType ? ttfLabel(c.text) : Label::createWithSystemFont(c.text, "Helvetica", 18);
        const Size expected = alone->getContentSize();
        EXPECT_EQ(label->getString(), c.text);
        EXPECT_FALSE(label->isContentDirty());
        EXPECT_FLOAT_EQ(size.width, expected.width);
        EXPECT_FLOAT_EQ(size.height, expected.height);
        if (!c.trueType) {
            EXPECT_EQ(label->getTextSprite() != nullptr, alone->getTextSprite() != nullptr);
        } else {
            EXPECT_EQ(label->getLetter(6), nullptr);
        }
        label->release();
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
}

// The director's end purges the atlas cache and then shuts the font library down. A TrueType
// label that outlives it keeps its atlas, and the atlas keeps its font, whose face must still be
// there when the label lays its text out again (under ASan, a face freed with the library is a
// use after free).
TEST_F(LabelContent, ATrueTypeLabelLaysOutAfterTheFontLibraryIsAskedToShutDown)
{
    Label* label = ttfLabel("Parvolux");
    ASSERT_GT(label->getContentSize().width, 0.0f);
    label->retain();
    FontAtlasCache::purgeCachedData();
    FontFreeType::shutdownFreeType();
    label->setString("Parvolux again");
    EXPECT_GT(label->getContentSize().width, 0.0f);
    label->release();
    PoolManager::getInstance()->getCurrentPool()->clear();
}

TEST_F(LabelContent, TextIsStoredWholeAndShownUpToTheCap)
{
    Label* label = ttfLabel("ab");
    label->getContentSize();
    EXPECT_FALSE(label->isContentDirty());
    label->setString("ab");
    EXPECT_FALSE(label->isContentDirty());

    testsupport::LogCapture log;
    const std::string longText(kLabelMaxStringLength + 1, 'x');
    label->setString(longText);
    EXPECT_TRUE(log.contains("Error: Label text is too long 16385 > 16384"));
    EXPECT_EQ(label->getString(), longText);
    label->getContentSize();
    EXPECT_EQ(label->getLayout().lengthOfString, kLabelMaxStringLength);

    label->setTag(5);
    label->setString("Hi");
    EXPECT_EQ(label->getDescription(), "<Label | Tag = 5, Label = >Hi");
}

TEST_F(LabelContent, TrueTypeLabelLaysOutLinesAndAlignment)
{
    Label* label = ttfLabel("ab\ncd");
    const Size size = label->getContentSize();
    const LabelLayout& layout = label->getLayout();
    EXPECT_EQ(layout.numberOfLines, 2);
    EXPECT_GT(size.width, 0);
    EXPECT_FLOAT_EQ(size.height, layout.textDesiredHeight);
    // The second line is one line height below the first.
    EXPECT_FLOAT_EQ(layout.letters[0].positionY - layout.letters[3].positionY,
                    label->getFontAtlas()->getLineHeight());
    ASSERT_EQ(label->getBatchNodes().size(), 1u);
    EXPECT_EQ(label->getBatchNodes().at(0)->getTextureAtlas()->getTotalQuads(), 4);

    label->setDimensions(200, 0);
    label->setAlignment(TextHAlignment::RIGHT, TextVAlignment::TOP);
    label->getContentSize();
    EXPECT_FLOAT_EQ(layout.lineOffsetsX[0], 200 - layout.lineWidths[0]);
}

TEST_F(LabelContent, ShrinkLowersTheFontUntilTheTextFits)
{
    Label* label = ttfLabel("Shrink this text to fit", 30);
    label->setOverflow(Label::Overflow::SHRINK);
    label->setDimensions(80, 30);
    label->getContentSize();
    label->getContentSize();
    EXPECT_LT(label->getTTFConfig().fontSize, 30);
    EXPECT_LE(label->getLayout().textDesiredHeight, 30);
}

struct ClipCase {
    const char* text;
    float width, height;
};

// A character map has one size, so SHRINK cannot fit the text: it clips it as CLAMP does.
TEST_F(LabelContent, CharacterMapWithShrinkClipsInsteadOfShrinking)
{
    const ClipCase cases[] = {
        {"abcdefgh abcdefgh abcdefgh", 40, 12},  // too tall: lines of five cells
        {"abcd      \nx", 40, 100},              // too wide: the spaces kept before a line feed
    };
    for (const ClipCase& c : cases) {
        int clampedQuads = -1;
        for (Label::Overflow overflow : {Label::Overflow::CLAMP, Label::Overflow::SHRINK}) {
            SCOPED_TRACE(testing::Message() << c.text << " overflow " << int(overflow));
            Label* label = Label::createWithSystemFont("", "Helvetica", 12);
            ASSERT_TRUE(label->setCharMapTexture(charMap(), 8, 8, ' '));
            label->setOverflow(overflow);
            label->setDimensions(c.width, c.height);
            label->setString(c.text);
            const float lineHeight = label->getLineHeight();
            label->getContentSize();
            EXPECT_FALSE(label->isContentDirty());
            EXPECT_EQ(label->getLineHeight(), lineHeight);
            const int quads = static_cast<int>(
                label->getBatchNodes().at(0)->getTextureAtlas()->getTotalQuads());
            EXPECT_GT(quads, 0);
            EXPECT_LT(quads, label->getStringLength());
            if (clampedQuads < 0) {
                clampedQuads = quads;
            } else {
                EXPECT_EQ(quads, clampedQuads);
            }
        }
    }
}

TEST_F(LabelContent, BoldAddsKerningOnceAndDisablingTakesItBack)
{
    Label* label = ttfLabel("ab");
    label->enableBold();
    label->enableBold();
    EXPECT_FLOAT_EQ(label->getAdditionalKerning(), 1);
    EXPECT_TRUE(label->isShadowEnabled());
    label->disableEffect(LabelEffect::BOLD);
    EXPECT_FLOAT_EQ(label->getAdditionalKerning(), 0);
    EXPECT_FALSE(label->isShadowEnabled());
    // Values outside the effects change nothing; outline size 0 without outline does nothing.
    label->disableEffect(static_cast<LabelEffect>(42));
    label->enableOutline(Color4B::RED, 0);
    EXPECT_EQ(label->getLabelEffectType(), LabelEffect::NORMAL);
}

TEST_F(LabelContent, UnderlinesSitUnderEveryLine)
{
    Label* label = ttfLabel("a\nb\nc");
    label->enableUnderline();
    label->getContentSize();
    ASSERT_NE(label->getUnderlineNode(), nullptr);
    EXPECT_GT(label->getUnderlineNode()->getLineVertexCount() +
                  label->getUnderlineNode()->getTriangleVertexCount(),
              0);
    label->disableEffect(LabelEffect::UNDERLINE);
    EXPECT_EQ(label->getUnderlineNode(), nullptr);
}

// A glyph page that GL refuses is not kept: the glyphs on it draw nothing, and the rows
// rendered into it later are not sent to a texture without pixels.
TEST_F(LabelContent, PageThatFailsToUploadDrawsNothing)
{
    gl.refuseTexImages = true;
    {
        SCOPED_TRACE("the first page");
        testsupport::LogCapture log;
        Label* label = Label::createWithSystemFont("", "Helvetica", 12);
        ASSERT_TRUE(label->setTTFConfig(TTFConfig(texttest::kLiberationSans, 20)));
        EXPECT_EQ(label->getFontAtlas()->getNumPages(), 0);
        label->setString("ab");
        label->getContentSize();
        EXPECT_TRUE(label->getBatchNodes().empty());
        EXPECT_EQ(gl.count("texSubImage2D"), 0);
        EXPECT_GT(log.count("page 0 of LiberationSans-Regular.ttf could not be uploaded"), 0);
    }
    {
        SCOPED_TRACE("a page started by a long text");
        gl.refuseTexImages = false;
        Label* label = ttfLabel("", 120);
        gl.refuseTexImages = true;
        testsupport::LogCapture log;
        label->setString("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
        label->getContentSize();
        EXPECT_EQ(label->getFontAtlas()->getNumPages(), 1);
        ASSERT_EQ(label->getBatchNodes().size(), 1u);
        FontLetterDefinition z;
        ASSERT_TRUE(label->getFontAtlas()->getLetterDefinition(U'z', z));
        EXPECT_EQ(z.textureID, 1);
        EXPECT_EQ(label->getLetter(51), nullptr);
        EXPECT_GT(log.count("page 1 of LiberationSans-Regular.ttf could not be uploaded"), 0);
    }
    gl.refuseTexImages = false;
}

// Ink (non-zero coverage) inside a glyph's cell, as its page holds it in GL.
int inkOfGlyph(const gltest::GLRecorder& gl, FontAtlas* atlas, char32_t letter)
{
    FontLetterDefinition d;
    if (!atlas->getLetterDefinition(letter, d)) return -1;
    Texture2D* page = atlas->getTexture(d.textureID);
    if (page == nullptr) return -1;
    auto found = gl.texImages.find(page->getName());
    if (found == gl.texImages.end()) return -1;
    const gltest::GLRecorder::TexImage& image = found->second;
    const float scale = Director::getInstance()->getContentScaleFactor();
    const int x0 = static_cast<int>(d.U * scale);
    const int y0 = static_cast<int>(d.V * scale);
    const int x1 = std::min(image.width, static_cast<int>((d.U + d.width) * scale));
    const int y1 = std::min(image.height, static_cast<int>((d.V + d.height) * scale));
    int ink = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            ink += image.pixels[(static_cast<size_t>(y) * image.width + x) * image.bytesPerPixel] != 0
                       ? 1
                       : 0;
        }
    }
    return ink;
}

// The glyph pages' retry clock, steered by the test: it starts at 0 and moves only when told.
class SteeredPageRetryClock {
public:
    SteeredPageRetryClock()
    {
        now_ = 0;
        FontAtlas::setPageRetryClock([] { return now_; });
    }
    ~SteeredPageRetryClock() { FontAtlas::setPageRetryClock(nullptr); }
    void advance(double seconds) { now_ += seconds; }

private:
    static double now_;
};
double SteeredPageRetryClock::now_ = 0;

struct RefusedPageCase {
    const char* name;
    float size;
    const char* text;    // laid out while GL refuses every page
    const char* update;  // set once GL accepts them again; null: the label is only drawn
    size_t pages;
};

// GL refuses the glyph pages for a while (out of memory), then accepts them again. The pages
// are uploaded at the label's next update, holding every glyph drawn into them meanwhile, and
// the text is drawn from them: one passing failure does not leave the font blank.
TEST_F(LabelContent, RefusedGlyphPagesAreUploadedOnceGLAcceptsThem)
{
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    const RefusedPageCase cases[] = {
        {"nothing but the label's next update", 23, "ab", nullptr, 1},
        {"the same glyphs again", 21, "ab", "ba", 1},
        {"a later glyph", 22, "ab", "abc", 1},
        // The text fills the first page and moves on: its pixels left the page buffer while
        // GL still refused it.
        {"a page the text had left", 120, alphabet.c_str(), "zyxwA", 2},
    };
    gl.keepTexImages = true;
    SteeredPageRetryClock clock;
    for (const RefusedPageCase& c : cases) {
        SCOPED_TRACE(c.name);
        gl.refuseTexImages = true;
        Label* label = ttfLabel(c.text, c.size);
        label->getContentSize();
        EXPECT_TRUE(label->getBatchNodes().empty());
        gl.refuseTexImages = false;
        clock.advance(FontAtlas::kPageRetrySeconds);

        const std::string update = c.update != nullptr ? c.update : c.text;
        if (c.update != nullptr) label->setString(update);
        label->getContentSize();
        FontAtlas* atlas = label->getFontAtlas();
        ASSERT_EQ(atlas->getNumPages(), static_cast<int>(c.pages));
        ASSERT_EQ(label->getBatchNodes().size(), c.pages);
        int64_t quads = 0;
        for (SpriteBatchNode* batch : label->getBatchNodes()) {
            quads += batch->getTextureAtlas()->getTotalQuads();
        }
        EXPECT_EQ(quads, static_cast<int64_t>(update.size()));
        for (const std::string& text : {std::string(c.text), update}) {
            for (char letter : text) {
                SCOPED_TRACE(letter);
                EXPECT_GT(inkOfGlyph(gl, atlas, static_cast<char32_t>(letter)), 0);
            }
        }

        Scene* scene = Scene::create();
        scene->addChild(label);
        runScene(scene);
        gl.clear();
        frame();
        // Six indices a quad; the label is all the scene draws.
        long long indices = 0;
        for (const std::string& call : gl.matching("drawElements")) {
            std::istringstream fields(call.substr(std::string("drawElements").size()));
            long long mode = 0, count = 0;
            fields >> mode >> count;
            indices += count;
        }
        EXPECT_EQ(indices, 6 * quads);
    }
}

// A label that counts its layouts.
class CountingLabel : public Label {
public:
    static CountingLabel* create(const std::string& text, float size)
    {
        auto* label = new CountingLabel();
        label->autorelease();
        EXPECT_TRUE(label->setTTFConfig(TTFConfig(texttest::kLiberationSans, size)));
        label->setString(text);
        return label;
    }
    int layouts = 0;

protected:
    bool alignText() override
    {
        ++layouts;
        return Label::alignText();
    }
};

// GL keeps refusing a glyph page (out of memory for a long while): the label on it neither
// lays itself out again nor sends the page to GL at every frame. The page is tried again once
// a second, and the label laid out again once, when the page is there.
TEST_F(LabelContent, APageGLKeepsRefusingIsTriedAgainOnceASecond)
{
    SteeredPageRetryClock clock;
    gl.refuseTexImages = true;
    CountingLabel* label = CountingLabel::create("ab", 25);
    Scene* scene = Scene::create();
    scene->addChild(label);
    runScene(scene);
    EXPECT_TRUE(label->getBatchNodes().empty());
    const int layouts = label->layouts;
    gl.clear();
    // Three seconds at four frames a second.
    for (int i = 0; i < 12; ++i) {
        frame(0.25f);
        clock.advance(0.25);
    }
    EXPECT_EQ(label->layouts, layouts);
    EXPECT_EQ(gl.count("texImage2D"), 2);  // at one second and at two
    EXPECT_TRUE(label->getBatchNodes().empty());

    gl.refuseTexImages = false;
    gl.clear();
    frame(0.25f);  // the next try is due at three seconds: now
    EXPECT_EQ(gl.count("texImage2D"), 1);
    EXPECT_EQ(label->layouts, layouts + 1);
    ASSERT_EQ(label->getBatchNodes().size(), 1u);
    EXPECT_EQ(label->getBatchNodes().at(0)->getTextureAtlas()->getTotalQuads(), 2);
    frame(0.25f);
    clock.advance(5.0);
    frame(0.25f);
    EXPECT_EQ(label->layouts, layouts + 1);
    EXPECT_EQ(gl.count("texImage2D"), 1);
}

TEST_F(LabelContent, LettersAreReachableOnlyWhenEverythingHolds)
{
    Label* system = Label::createWithSystemFont("abc", "Helvetica", 12);
    EXPECT_EQ(system->getLetter(0), nullptr);

    Label* label = ttfLabel("a cd");
    EXPECT_EQ(label->getLetter(1), nullptr);   // a space has no glyph
    EXPECT_EQ(label->getLetter(4), nullptr);   // past the end
    EXPECT_EQ(label->getLetter(-1), nullptr);
    Sprite* first = label->getLetter(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(label->getLetter(0), first);
    Sprite* last = label->getLetter(3);
    ASSERT_NE(last, nullptr);
    last->retain();

    // Hiding a letter clears its quad's alpha and leaves the others.
    TextureAtlas* atlas = label->getBatchNodes().at(0)->getTextureAtlas();
    const int firstSlot = label->getLetterInfos()[0].atlasIndex;
    const int otherSlot = label->getLetterInfos()[2].atlasIndex;
    first->setVisible(false);
    EXPECT_FALSE(first->isVisible());
    EXPECT_EQ(atlas->getQuads()[firstSlot].tl.colors.a, 0);
    EXPECT_EQ(atlas->getQuads()[otherSlot].tl.colors.a, 255);

    // A shorter text drops the letters past its end.
    label->setString("ab");
    label->getContentSize();
    EXPECT_EQ(last->getParent(), nullptr);
    EXPECT_EQ(first->getParent(), label);
    last->release();
}

// A letter is bound to its page's batch atlas or to none, never to one the label let go of.
void expectLetterBoundToTheLabel(Sprite* letter, Label* label)
{
    TextureAtlas* atlas = letter->getTextureAtlas();
    if (atlas == nullptr) return;
    bool current = false;
    for (SpriteBatchNode* batchNode : label->getBatchNodes()) {
        current = current || batchNode->getTextureAtlas() == atlas;
    }
    EXPECT_TRUE(current) << "the letter writes into a batch atlas the label no longer has";
}

struct FontChange {
    const char* name;
    void (*change)(Label* label, Texture2D* charMap);
};

// Each change releases the batch nodes that own the atlas the letters write into.
const FontChange kFontChanges[] = {
    {"a TrueType size",
     [](Label* label, Texture2D*) {
         label->setTTFConfig(TTFConfig(texttest::kLiberationSans, 30));
     }},
    {"a character map",
     [](Label* label, Texture2D* charMap) { label->setCharMapTexture(charMap, 8, 8, ' '); }},
    {"a system font", [](Label* label, Texture2D*) { label->setSystemFontName("Sans"); }},
    {"a system font size", [](Label* label, Texture2D*) { label->setSystemFontSize(30); }},
};

TEST_F(LabelContent, LettersLetGoOfTheAtlasOfAFontTheLabelLeaves)
{
    AutoreleasePool* pool = PoolManager::getInstance()->getCurrentPool();
    for (const FontChange& c : kFontChanges) {
        SCOPED_TRACE(c.name);
        Label* label = ttfLabel("abc");
        label->retain();
        Sprite* letter = label->getLetter(2);
        ASSERT_NE(letter, nullptr);
        pool->clear();  // the batch nodes are now the label's alone

        c.change(label, charMap());
        // Before the next layout (an atlas font has gone) and after it (a system font's
        // layout lets go of the atlas): both colour changes reach every letter's quad.
        for (int layouts = 0; layouts < 2; ++layouts) {
            pool->clear();
            label->setOpacity(static_cast<uint8_t>(100 + layouts));
            label->setColor(Color3B::RED);
            expectLetterBoundToTheLabel(letter, label);
            label->getContentSize();
        }
        label->release();
    }
}

TEST_F(LabelContent, LetterThatLeavesItsLabelLetsGoOfTheAtlas)
{
    AutoreleasePool* pool = PoolManager::getInstance()->getCurrentPool();
    Label* label = ttfLabel("abc");
    label->retain();
    Sprite* dropped = label->getLetter(2);
    Sprite* kept = label->getLetter(0);
    ASSERT_NE(dropped, nullptr);
    ASSERT_NE(kept, nullptr);
    dropped->retain();
    kept->retain();

    label->setString("ab");  // drops letter 2
    label->getContentSize();
    pool->clear();
    label->setTTFConfig(TTFConfig(texttest::kLiberationSans, 30));
    label->getContentSize();
    pool->clear();
    dropped->setOpacity(100);
    EXPECT_EQ(dropped->getTextureAtlas(), nullptr);

    label->release();  // the label goes while a caller still holds one of its letters
    kept->setOpacity(100);
    EXPECT_EQ(kept->getTextureAtlas(), nullptr);
    dropped->release();
    kept->release();
}

// A label holds its own reference to its atlas and gives it back through the cache whatever
// became of the cache meanwhile: a purge of the font caches while the game runs, or the
// director's end, where the label no longer hears the purge's events.
struct AtlasKeptRow {
    const char* name;
    bool (*setFont)(Label* label, Texture2D* charMap);
    bool directorEnds;  // else the caches are purged under a running director
};

class LabelAtlasKept : public LabelContent, public testing::WithParamInterface<AtlasKeptRow> {};

bool useCharMap(Label* label, Texture2D* charMap)
{
    return label->setCharMapTexture(charMap, 8, 8, ' ');
}

bool useBitmapFont(Label* label, Texture2D*)
{
    return label->setBMFontFilePath(testsupport::dataFile("two-pages.fnt"));
}

bool useTrueType(Label* label, Texture2D*)
{
    return label->setTTFConfig(TTFConfig(texttest::kLiberationSans, 20));
}

TEST_P(LabelAtlasKept, TheLastHolderFreesTheAtlas)
{
    Label* label = Label::createWithSystemFont("", "Helvetica", 12);
    ASSERT_TRUE(GetParam().setFont(label, charMap()));
    label->setString("AB");
    label->getContentSize();
    label->retain();
    FontAtlas* atlas = label->getFontAtlas();
    ASSERT_NE(atlas, nullptr);
    atlas->retain();  // this test's hold, given back as a label gives its own

    if (GetParam().directorEnds) {
        director->end();
        frame();
        ASSERT_EQ(Director::getInstanceIfExists(), nullptr);
    } else {
        FontAtlasCache::purgeCachedData();
    }
    PoolManager::getInstance()->getCurrentPool()->clear();
    label->release();

    // The label's reference is back: the test's is the last, and giving it back frees the atlas
    // (a leak of it ends the program under LeakSanitizer).
    EXPECT_EQ(atlas->getReferenceCount(), 1u);
    EXPECT_TRUE(FontAtlasCache::releaseFontAtlas(atlas));
}

const AtlasKeptRow kAtlasKeptRows[] = {
    {"character map kept through a purge of the font caches", useCharMap, false},
    {"bitmap font kept through a purge of the font caches", useBitmapFont, false},
    {"character map of a label that outlives its director", useCharMap, true},
    {"bitmap font of a label that outlives its director", useBitmapFont, true},
    {"TrueType font of a label that outlives its director", useTrueType, true},
};

INSTANTIATE_TEST_SUITE_P(Fonts, LabelAtlasKept, testing::ValuesIn(kAtlasKeptRows),
                         testsupport::RowNamesFromDescriptions());

}  // namespace

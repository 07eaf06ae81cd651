/*
 * Checks how a nine-slice sprite turns cap insets into its centre slice, measured in points of a
 * 30 by 30 source image. The fixture builds that source from an opaque white RGBA texture. It
 * inits a Scale9Sprite on it with an empty rect and the given insets. Tests then read the centre
 * rect, switch slicing off and on, or load a missing file.
 */
#include "engine/widgets/Scale9Sprite.h"

#include "engine/platform/PixelFormat.h"
#include "engine/renderer/Texture2D.h"
#include "tests/support/LogCapture.h"
#include "tests/widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using namespace engine;
using engine::ui::Scale9Sprite;

namespace {

class NineSlice : public widgettest::WidgetFixture {
protected:
    // A sprite on a plain side x side texture.
    Sprite* source(int side)
    {
        std::vector<unsigned char> pixels(static_cast<size_t>(side * side * 4), 255);
        auto* texture = new Texture2D();
        texture->initWithData(pixels.data(), pixels.size(), PixelFormat::RGBA8888, side, side,
                              Size(static_cast<float>(side), static_cast<float>(side)));
        Sprite* sprite = Sprite::createWithTexture(texture);
        // Balances the reference taken by new, so the texture lives only as long as whatever else
        // holds it.
        texture->release();
        return sprite;
    }
    Scale9Sprite* sliced(const Rect& insets)
    {
        Scale9Sprite* sprite = Scale9Sprite::create();
        EXPECT_TRUE(sprite->init(source(30), Rect(), insets));
        return sprite;
    }
};

struct InsetCase {
    Rect given;
    Rect centre;  // points within the 30 x 30 image, from its top-left corner
};
// Empty insets select the middle third, 10 to 20 on each axis. An origin of 5 with width 100
// overruns the image: the width drops to 1 point and the height is kept. An origin past the image
// goes back to 0 and keeps its size.
const InsetCase kInsetCases[] = {
    {Rect(), Rect(10, 10, 10, 10)},                // the middle third
    {Rect(4, 6, 20, 10), Rect(4, 6, 20, 10)},      // as given
    {Rect(5, 5, 100, 20), Rect(5, 5, 1, 20)},      // wider than the image: one point
    {Rect(40, 50, 10, 10), Rect(0, 0, 10, 10)},    // origin past the image
};

TEST_F(NineSlice, InsetsBecomeTheCentreSlice)
{
    for (const InsetCase& c : kInsetCases) {
        SCOPED_TRACE(testing::Message() << c.given.origin.x << "," << c.given.origin.y << " "
                                        << c.given.size.width << "x" << c.given.size.height);
        Scale9Sprite* sprite = sliced(c.given);
        EXPECT_EQ(sprite->getRenderMode(), Sprite::RenderMode::NINE_SLICE);
        const Rect centre = sprite->getCenterRect();
        EXPECT_NEAR(centre.origin.x, c.centre.origin.x, 1e-4f);
        EXPECT_NEAR(centre.origin.y, c.centre.origin.y, 1e-4f);
        EXPECT_NEAR(centre.size.width, c.centre.size.width, 1e-4f);
        EXPECT_NEAR(centre.size.height, c.centre.size.height, 1e-4f);
    }
}

// Turning slicing off makes the whole image the centre, normalised 0 to 1. Turning it on again
// brings back the cap insets given at init, not the full-image centre. The preferred size then
// becomes the content size.
TEST_F(NineSlice, SlicingOffAndOnRestoresTheInsets)
{
    Scale9Sprite* sprite = sliced(Rect(4, 6, 20, 10));
    sprite->setScale9Enabled(false);
    EXPECT_TRUE(sprite->getCenterRectNormalized().equals(Rect(0, 0, 1, 1)));
    sprite->setScale9Enabled(true);
    EXPECT_TRUE(sprite->getCapInsets().equals(Rect(4, 6, 20, 10)));
    const Rect centre = sprite->getCenterRect();
    EXPECT_NEAR(centre.origin.x, 4.0f, 1e-4f);
    EXPECT_NEAR(centre.origin.y, 6.0f, 1e-4f);
    EXPECT_NEAR(centre.size.width, 20.0f, 1e-4f);
    EXPECT_NEAR(centre.size.height, 10.0f, 1e-4f);
    sprite->setPreferredSize(Size(90.0f, 45.0f));
    EXPECT_TRUE(sprite->getContentSize().equals(Size(90.0f, 45.0f)));
}

TEST_F(NineSlice, MissingImageLeavesTheInsetsAlone)
{
    Scale9Sprite* sprite = sliced(Rect(4, 6, 20, 10));
    testsupport::LogCapture log;
    // Loading fails and the insets set earlier are kept. The log capture stays alive through the
    // failing call.
    EXPECT_FALSE(sprite->initWithFile("no-such-image.png"));
    EXPECT_TRUE(sprite->getCapInsets().equals(Rect(4, 6, 20, 10)));
}

}  // namespace

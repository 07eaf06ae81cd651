/*
 * Checks layers and related scene nodes against a director fixture. It covers a plain layer's
 * default size, its anchor handling and its input switches, and how a touch layer keeps or
 * replaces its one listener as the touch switch and mode change. It also covers how the
 * accelerometer switch and interval reach the shared device, and how a multiplex swaps its shown
 * layer and refuses bad indexes. Further tests check how protected children stay out of the
 * ordinary child list yet draw and inherit state, and the corner positions, colours and blend of
 * colour and gradient layers. Tests that record events share the fixture's trace, which they clear
 * before the step they examine.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/foundation/Director.h"
#include "engine/foundation/EventDispatcher.h"
#include "engine/foundation/EventListenerTouch.h"
#include "engine/platform/linux/AccelerometerDispatcher.h"
#include "engine/renderer/Types.h"
#include "engine/scene/BlendProtocol.h"
#include "engine/scene/Layer.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/LayerMultiplex.h"
#include "engine/scene/ProtectedNode.h"
#include "engine/scene/Scene.h"
#include "tests/scene/SceneTestSupport.h"
#include "tests/support/DirectorFixture.h"
#include "tests/support/LogCapture.h"

using namespace engine;
using scenetest::TracingNode;

namespace {

class LayerTest : public testsupport::DirectorFixture {
protected:
    // TracingNode instances append their lifecycle and draw events here, so a test can compare the
    // exact order.
    std::vector<std::string> trace;
};

TEST_F(LayerTest, NewLayerFillsTheWindowAndIsPlacedByItsCorner)
{
    Layer* layer = Layer::create();
    // A new layer takes the window size as its content size.
    EXPECT_TRUE(layer->getContentSize().equals(director->getWinSize()));
    EXPECT_TRUE(layer->isIgnoreAnchorPointForPosition());
    EXPECT_FLOAT_EQ(layer->getAnchorPoint().x, 0.5f);
    // The layer ignores its anchor for position, so despite the 0.5 anchor the translation column
    // equals the position exactly: (30, 40), with no shift by half the window.
    layer->setPosition(30, 40);
    const float* m = layer->getNodeToParentTransform().m;
    EXPECT_FLOAT_EQ(m[12], 30.0f);
    EXPECT_FLOAT_EQ(m[13], 40.0f);
    // All three input switches start off.
    EXPECT_FALSE(layer->isTouchEnabled());
    EXPECT_FALSE(layer->isKeyboardEnabled());
    EXPECT_FALSE(layer->isAccelerometerEnabled());
}

// Counts the layer's touch listeners through the dispatcher's own bookkeeping.
class TouchLayer : public Layer {
public:
    // Built like the engine's own factories: construct, init, then autorelease, so the test never
    // releases it.
    static TouchLayer* create()
    {
        auto* layer = new TouchLayer();
        layer->init();
        layer->autorelease();
        return layer;
    }
    // Exposes the protected touch listener so tests can compare listener identity and kind.
    EventListener* listener() const { return touchListener_; }
};

TEST_F(LayerTest, TouchSwitchRegistersOneListenerOfTheModesKind)
{
    TouchLayer* layer = TouchLayer::create();
    layer->setTouchEnabled(true);
    EventListener* first = layer->listener();
    ASSERT_NE(first, nullptr);
    // Enabling again while already enabled keeps the same listener instead of registering a second
    // one.
    layer->setTouchEnabled(true);
    EXPECT_EQ(layer->listener(), first);
    EXPECT_EQ(first->getListenerID(), EventListenerTouchAllAtOnce::LISTENER_ID);

    // Changing the mode while touch is on replaces the listener with a one-by-one listener, which
    // swallows touches.
    layer->setTouchMode(Layer::kTouchModeOneByOne);
    ASSERT_NE(layer->listener(), nullptr);
    EXPECT_EQ(layer->listener()->getListenerID(), EventListenerTouchOneByOne::LISTENER_ID);
    EXPECT_TRUE(static_cast<EventListenerTouchOneByOne*>(layer->listener())->isSwallowTouches());

    // Turning touch off drops the listener, leaving the pointer null.
    layer->setTouchEnabled(false);
    EXPECT_EQ(layer->listener(), nullptr);
}

// The layer's switch and interval reach the device; the interval only while the layer is
// running with the accelerometer on.
TEST_F(LayerTest, AccelerometerSwitchAndIntervalReachTheDevice)
{
    AccelerometerDispatcher* device = AccelerometerDispatcher::sharedAccelerometerDispatcher();
    // Saved so the end of the test can restore the shared device for later tests.
    const double initial = device->getAccelerometerInterval();
    Layer* layer = Layer::create();
    layer->setAccelerometerEnabled(true);
    EXPECT_TRUE(device->isAccelerometerEnabled());
    // The interval is not forwarded to the device at this point, so the device keeps its saved
    // value.
    layer->setAccelerometerInterval(0.25);  // not running yet
    EXPECT_DOUBLE_EQ(device->getAccelerometerInterval(), initial);

    Scene* scene = Scene::create();
    scene->addChild(layer);
    runScene(scene);
    layer->setAccelerometerInterval(0.25);
    EXPECT_DOUBLE_EQ(device->getAccelerometerInterval(), 0.25);
    layer->setAccelerometerEnabled(false);
    EXPECT_FALSE(device->isAccelerometerEnabled());
    // With the accelerometer off, a new interval is not forwarded, and the device keeps 0.25.
    layer->setAccelerometerInterval(0.5);
    EXPECT_DOUBLE_EQ(device->getAccelerometerInterval(), 0.25);
    // Restores the singleton's interval; the setter takes a float, hence the cast.
    device->setAccelerometerInterval(static_cast<float>(initial));
}

TEST_F(LayerTest, MultiplexSwitchesLayersAndRefusesBadIndexes)
{
    Scene* scene = Scene::create();
    TracingNode* a = TracingNode::create("a", &trace);
    TracingNode* b = TracingNode::create("b", &trace);
    Vector<Layer*> layers;
    Layer* la = Layer::create();
    Layer* lb = Layer::create();
    la->addChild(a);
    lb->addChild(b);
    layers.pushBack(la);
    layers.pushBack(lb);
    // The layer at index 0 is the one shown after creation, as the parent check below confirms.
    LayerMultiplex* multiplex = LayerMultiplex::createWithArray(layers);
    ASSERT_NE(multiplex, nullptr);
    scene->addChild(multiplex);
    runScene(scene);
    EXPECT_EQ(la->getParent(), multiplex);

    trace.clear();
    // Switching removes the shown layer with cleanup (exit start, exit, cleanup on its child)
    // before the new layer enters and finishes, all within this call.
    multiplex->switchTo(1);
    EXPECT_EQ(la->getParent(), nullptr);
    EXPECT_EQ(lb->getParent(), multiplex);
    EXPECT_EQ(trace, (std::vector<std::string>{"a:exitStart", "a:exit", "a:cleanup", "b:enter",
                                               "b:finish"}));
    trace.clear();
    multiplex->switchTo(1);  // the shown one: removed and added again
    EXPECT_EQ(trace.front(), "b:exitStart");
    EXPECT_EQ(lb->getParent(), multiplex);

    // Indexes 2 and -1 are both out of range: each logs once and leaves the shown layer and
    // enabled index at 1.
    testsupport::LogCapture logs;
    multiplex->switchTo(2);
    multiplex->switchTo(-1);
    EXPECT_EQ(logs.count("LayerMultiplex::switchTo"), 2);
    EXPECT_EQ(lb->getParent(), multiplex);
    EXPECT_EQ(multiplex->getEnabledLayer(), 1u);

    // An empty array yields no multiplex.
    EXPECT_EQ(LayerMultiplex::createWithArray(Vector<Layer*>()), nullptr);
}

// ---- protected node

TEST_F(LayerTest, ProtectedChildrenAreHiddenFromTheOrdinaryListButDrawAndFollow)
{
    ProtectedNode* widget = ProtectedNode::create();
    TracingNode* ordinary = TracingNode::create("ordinary", &trace);
    TracingNode* part = TracingNode::create("part", &trace);
    TracingNode* back = TracingNode::create("back", &trace);
    TracingNode* under = TracingNode::create("under", &trace);
    // The global z is set before the protected children arrive; the check below shows a protected
    // child takes the widget's value on being added.
    widget->setGlobalZOrder(3.0f);
    widget->addChild(ordinary, 0);
    widget->addChild(under, -1);
    widget->addProtectedChild(part, 0, 9);
    widget->addProtectedChild(back, -1);
    EXPECT_FLOAT_EQ(part->getGlobalZOrder(), 3.0f);
    // Only the two ordinary children are counted, and getChildByTag does not see protected
    // children.
    EXPECT_EQ(widget->getChildrenCount(), 2);
    EXPECT_EQ(widget->getChildByTag(9), nullptr);
    EXPECT_EQ(widget->getProtectedChildByTag(9), part);

    trace.clear();
    // Drawing merges both lists by local z: the z -1 children come first, ordinary "under" before
    // protected "back", then at z 0 the protected "part" precedes the ordinary child.
    widget->visit(director->getRenderer(), Mat4::IDENTITY, 0);
    EXPECT_EQ(trace, (std::vector<std::string>{"under", "back", "part", "ordinary"}));

    // Opacity 100 reaches the protected child but not the ordinary one, which keeps 255.
    widget->setOpacity(100);  // cascade off: protected children follow anyway
    EXPECT_EQ(part->getDisplayedOpacity(), 100);
    EXPECT_EQ(ordinary->getDisplayedOpacity(), 255);

    // removeAllChildren leaves protected children attached; they go only through
    // removeProtectedChild.
    widget->removeAllChildren();
    EXPECT_EQ(part->getParent(), widget);
    widget->removeProtectedChild(part, true);
    EXPECT_EQ(widget->getProtectedChildByTag(9), nullptr);
}

}  // namespace

// ---- coloured layers

namespace {

// Channels are floats derived from byte values over 255, so each is compared with a 1e-5
// tolerance.
void expectColor(const Color4F& actual, float r, float g, float b, float a)
{
    EXPECT_NEAR(actual.r, r, 1e-5f);
    EXPECT_NEAR(actual.g, g, 1e-5f);
    EXPECT_NEAR(actual.b, b, 1e-5f);
    EXPECT_NEAR(actual.a, a, 1e-5f);
}

}  // namespace

TEST_F(LayerTest, ColourLayerCornersColoursAndBlend)
{
    // The colour is given in bytes; every corner is expected as normalized floats, with alpha
    // 128/255.
    LayerColor* layer = LayerColor::create(Color4B(255, 0, 0, 128), 100, 50);
    ASSERT_NE(layer, nullptr);
    // Corner order is bottom-left, bottom-right, top-left, top-right, for a 100 by 50 layer.
    const Vec2 corners[] = {{0, 0}, {100, 0}, {0, 50}, {100, 50}};
    for (int i = 0; i < LayerColor::kCorners; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(layer->getCornerPositions()[i].equals(corners[i]));
        expectColor(layer->getCornerColors()[i], 1, 0, 0, 128 / 255.0f);
    }
    // A colour layer starts with the non-premultiplied alpha blend.
    EXPECT_EQ(layer->getBlendFunc(), BlendFunc::ALPHA_NON_PREMULTIPLIED);
    // Code that sets the blend of any blending node reaches a colour layer too.
    auto* blending = dynamic_cast<BlendProtocol*>(static_cast<Node*>(layer));
    ASSERT_NE(blending, nullptr);
    blending->setBlendFunc(BlendFunc::ADDITIVE);
    EXPECT_EQ(layer->getBlendFunc(), BlendFunc::ADDITIVE);
    // Opacity replaces the corner alpha: 51 / 255 = 0.2.
    layer->setOpacity(51);
    expectColor(layer->getCornerColors()[3], 1, 0, 0, 0.2f);
    // The default factory gives a window-sized, fully transparent black layer.
    LayerColor* window = LayerColor::create();
    EXPECT_TRUE(window->getContentSize().equals(director->getWinSize()));
    expectColor(window->getCornerColors()[0], 0, 0, 0, 0);
}

TEST_F(LayerTest, GradientCornerColours)
{
    struct Case {
        const char* name;
        Vec2 along;
        // start weight per corner: bottom-left, bottom-right, top-left, top-right
        float startWeight[4];
    };
    // A direction of (0, -1) puts the start colour on the top corners (weights 0, 0, 1, 1). (1, 0)
    // puts it on the left corners, and a zero vector gives the plain start colour everywhere.
    const Case cases[] = {
        {"default, start on top", {0, -1}, {0, 0, 1, 1}},
        {"left to right", {1, 0}, {1, 0, 1, 0}},
        {"no direction: plain start colour", {0, 0}, {1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LayerGradient* layer = LayerGradient::create();
        ASSERT_NE(layer, nullptr);
        layer->setStartColor(Color3B(255, 0, 0));
        layer->setEndColor(Color3B(0, 0, 255));
        layer->setVector(c.along);
        for (int i = 0; i < LayerColor::kCorners; ++i) {
            const float w = c.startWeight[i];
            // Start is pure red and end pure blue, so red carries the start weight w and blue
            // carries 1 - w; for example, w = 0 gives (0, 0, 1, 1).
            expectColor(layer->getCornerColors()[i], w, 0, 1 - w, 1);
        }
    }
}

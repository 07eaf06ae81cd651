#include "game/data/LocalizeManager.h"
#include "game/ui/BaseDialog.h"
#include "game/ui/LocalizeLabel.h"
#include "game/ui/MenuLayer.h"
#include "game/ui/MessagePopup.h"

#include "engine/foundation/AutoreleasePool.h"
#include "engine/foundation/Director.h"
#include "engine/foundation/PoolManager.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Scene.h"
#include "game/data/AppGlobals.h"
#include "tests/support/FakeGLView.h"
#include "tests/support/HeadlessGLContext.h"
#include "tests/support/TempDir.h"
#include "tests/ui/UiTestSupport.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <new>
#include <string>
#include <vector>

using namespace engine;
using namespace uitest;

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 480;
// The screen behind every overlay; the dimming layer darkens it.
const Color4B kBackdrop(120, 160, 200, 255);

struct Language {
    const char* name;
    int id;
    const char* title;   // the dialog's and the bar's title in that language
    const char* page;    // a popup page
};
const Language kLanguages[] = {
    {"Latin", 0, "Settings", "Drag the red block out through the exit."},
    {"CJK", 2, "設定", "赤いブロックを出口まで動かしてください。"},
    {"Thai", 1, "การตั้งค่า", "เลื่อนบล็อกสีแดงออกทางทางออก"},
};

struct Frame {
    std::vector<unsigned char> rgba;
    bool valid = false;

    const unsigned char* at(int x, int y) const { return &rgba[(y * kWidth + x) * 4]; }
    bool near(int x, int y, const Color4B& c, int slack = 3) const
    {
        const unsigned char* p = at(x, y);
        return std::abs(p[0] - c.r) <= slack && std::abs(p[1] - c.g) <= slack &&
               std::abs(p[2] - c.b) <= slack;
    }
};

// Pixels of one kind inside a rectangle of the frame.
struct Ink {
    int count = 0;
    int minX = kWidth, minY = kHeight, maxX = -1, maxY = -1;
};

// A screen-sized layer to show overlays on.
class Screen : public PVLayer {
public:
    static Screen* create()
    {
        auto* screen = new (std::nothrow) Screen();
        if (screen != nullptr && screen->init()) {
            screen->autorelease();
            return screen;
        }
        delete screen;
        return nullptr;
    }
};

class BarScreen : public MenuLayer {
public:
    static BarScreen* create(const std::string& title)
    {
        auto* screen = new (std::nothrow) BarScreen();
        if (screen != nullptr && screen->init()) {
            screen->addNavigationBar(title, kStringNone);
            screen->autorelease();
            return screen;
        }
        delete screen;
        return nullptr;
    }
};

// Draws one frame of a scene built by `build` on a headless context, in the given language.
class UiRenderGL : public testing::Test {
protected:
    void SetUp() override { AppGlobals::getInstance()->firstMenuEntry = true; }

    Frame draw(int language, const std::function<void(Scene*, Screen*)>& build)
    {
        Frame frame;
        testsupport::HeadlessGLContext context(kWidth, kHeight);
        if (!context.isValid()) {
            ADD_FAILURE() << context.error();
            return frame;
        }
        Director* director = Director::getInstance();
        testsupport::FakeGLView* view = testsupport::attachContextView(director, kWidth, kHeight);
        useTestBundle(data.path());
        addKitFrames();
        LocalizeManager::getInstance()->setLanguage(language);

        Scene* scene = Scene::create();
        scene->addChild(LayerColor::create(kBackdrop));
        Screen* screen = Screen::create();
        scene->addChild(screen);
        build(scene, screen);
        director->runWithScene(scene);
        director->mainLoop();

        frame.rgba.resize(kWidth * kHeight * 4);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, frame.rgba.data());
        frame.valid = true;

        director->end();
        director->mainLoop();
        PoolManager::getInstance()->getCurrentPool()->clear();
        view->release();
        forgetServices();
        return frame;
    }

    // The label's box in the frame's pixels (one pixel per point).
    static Rect worldBox(Node* node)
    {
        const Rect local(Vec2(), node->getContentSize());
        const Vec2 a = node->convertToWorldSpace(local.origin);
        const Vec2 b = node->convertToWorldSpace(Vec2(local.getMaxX(), local.getMaxY()));
        return Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x),
                    std::abs(b.y - a.y));
    }

    // Pixels in the area that are not the background colour (text, its shadow, anti-aliasing).
    static Ink inkIn(const Frame& frame, const Rect& area, const Color4B& background)
    {
        Ink ink;
        const int x0 = std::max(0, static_cast<int>(area.origin.x));
        const int y0 = std::max(0, static_cast<int>(area.origin.y));
        const int x1 = std::min(kWidth, static_cast<int>(area.getMaxX() + 0.5f));
        const int y1 = std::min(kHeight, static_cast<int>(area.getMaxY() + 0.5f));
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                if (frame.near(x, y, background, 12)) continue;
                ++ink.count;
                ink.minX = std::min(ink.minX, x);
                ink.maxX = std::max(ink.maxX, x);
                ink.minY = std::min(ink.minY, y);
                ink.maxY = std::max(ink.maxY, y);
            }
        }
        return ink;
    }

    // Text on a panel: ink, the box inside the panel, ink spread over most of the box (nothing
    // lost or clipped), and no ink on the panel outside the boxes of its labels and buttons
    // (a pixel or two of slack for filtering and shadows).
    static void expectTextInside(const Frame& frame, Node* label, const Rect& panel,
                                 const Color4B& panelColour, std::vector<Rect> others = {})
    {
        const Rect box = worldBox(label);
        SCOPED_TRACE(testing::Message() << "label box " << box.origin.x << "," << box.origin.y
                                        << " " << box.size.width << "x" << box.size.height);
        EXPECT_GT(box.size.width, 8);
        EXPECT_GT(box.size.height, 8);
        EXPECT_GE(box.origin.x, panel.origin.x);
        EXPECT_GE(box.origin.y, panel.origin.y);
        EXPECT_LE(box.getMaxX(), panel.getMaxX());
        EXPECT_LE(box.getMaxY(), panel.getMaxY());
        const Ink inside = inkIn(frame, box, panelColour);
        EXPECT_GT(inside.count, 20);
        // Glyphs reach across the box, so no letter was dropped on the way.
        EXPECT_GT(inside.maxX - inside.minX, box.size.width * 0.6f);
        others.push_back(box);
        int stray = 0;
        for (int y = int(panel.origin.y); y < int(panel.getMaxY()); ++y) {
            for (int x = int(panel.origin.x); x < int(panel.getMaxX()); ++x) {
                if (frame.near(x, y, panelColour, 12)) continue;
                bool covered = false;
                for (const Rect& other : others) {
                    covered = covered || (x >= other.origin.x - 2 && x < other.getMaxX() + 2 &&
                                          y >= other.origin.y - 2 && y < other.getMaxY() + 2);
                }
                stray += covered ? 0 : 1;
            }
        }
        EXPECT_EQ(stray, 0);
    }

    // Pixels of the box close to the colour (strong in its bright channels, weak in the others).
    static int pixelsOfColour(const Frame& frame, const Rect& box, const Color4B& colour)
    {
        int count = 0;
        for (int y = int(box.origin.y); y < int(box.getMaxY()); ++y) {
            for (int x = int(box.origin.x); x < int(box.getMaxX()); ++x) {
                const unsigned char* p = frame.at(x, y);
                const unsigned char want[] = {colour.r, colour.g, colour.b};
                bool match = true;
                for (int c = 0; c < 3; ++c) {
                    match = match && (want[c] > 128 ? p[c] > 190 : p[c] < 110);
                }
                count += match ? 1 : 0;
            }
        }
        return count;
    }

    // Two glyphs of different characters draw differently: a font without them would show the
    // same empty box twice.
    static void expectDistinctHalves(const Frame& frame, Node* label, const Color4B& panelColour)
    {
        const Rect box = worldBox(label);
        const Ink ink = inkIn(frame, box, panelColour);
        const int mid = (ink.minX + ink.maxX + 1) / 2;
        const int half = mid - ink.minX;
        int differing = 0;
        for (int y = ink.minY; y <= ink.maxY; ++y) {
            for (int dx = 0; dx < half; ++dx) {
                const bool left = !frame.near(ink.minX + dx, y, panelColour, 12);
                const bool right = !frame.near(mid + dx, y, panelColour, 12);
                differing += left != right ? 1 : 0;
            }
        }
        EXPECT_GT(differing, 20);
    }

    testsupport::TempDir data;
};

TEST_F(UiRenderGL, DialogTitleInEveryScript)
{
    for (const Language& language : kLanguages) {
        SCOPED_TRACE(language.name);
        TitledDialog* dialog = nullptr;
        Rect panel;
        Rect title;
        Frame frame = draw(language.id, [&](Scene*, Screen* screen) {
            dialog = TitledDialog::create(language.title);
            dialog->retain();
            dialog->show(screen, nullptr, 1, 255);
        });
        ASSERT_TRUE(frame.valid);
        panel = Rect(kWidth / 2 - kDialogPanel.width / 2, kHeight / 2 - kDialogPanel.height / 2,
                     kDialogPanel.width, kDialogPanel.height);
        // The panel's own colour away from the title, and the dimmed screen around it.
        EXPECT_TRUE(frame.near(kWidth / 2, kHeight / 2 - 40, kPanelColour));
        const Color4B dimmed(kBackdrop.r * 55 / 255, kBackdrop.g * 55 / 255,
                             kBackdrop.b * 55 / 255, 255);
        EXPECT_TRUE(frame.near(10, 10, dimmed, 4));
        expectTextInside(frame, dialog->getTitleLabel(), panel, kPanelColour);
        // The title is white.
        EXPECT_GT(pixelsOfColour(frame, worldBox(dialog->getTitleLabel()), Color4B::WHITE), 10);
        expectDistinctHalves(frame, dialog->getTitleLabel(), kPanelColour);
        EXPECT_EQ(dialog->getTitleLabel()->isUsingThaiFont(), language.id == 1);
        dialog->release();
    }
}

TEST_F(UiRenderGL, PopupPageAndTitleInEveryScript)
{
    for (const Language& language : kLanguages) {
        SCOPED_TRACE(language.name);
        MessagePopup* popup = nullptr;
        Frame frame = draw(language.id, [&](Scene*, Screen* screen) {
            popup = MessagePopup::create(language.title, std::string(language.page),
                                         Vec2(kWidth / 2, kHeight / 2), false);
            popup->retain();
            popup->show(screen, nullptr, 1, 10);
        });
        ASSERT_TRUE(frame.valid);
        const Rect panel(kWidth / 2 - kPopupPanel.width / 2, kHeight / 2 - kPopupPanel.height / 2,
                         kPopupPanel.width, kPopupPanel.height);
        EXPECT_TRUE(frame.near(int(panel.origin.x) + 2, int(panel.origin.y) + 2, kPanelColour));
        // Title, page and tap hint each stay in their own box on the panel.
        LocalizeLabel* labels[] = {popup->getTitleLabel(), popup->getPageLabel(),
                                   popup->getTapLabel()};
        for (LocalizeLabel* label : labels) {
            std::vector<Rect> others;
            for (LocalizeLabel* other : labels) {
                if (other != label) others.push_back(worldBox(other));
            }
            if (label == popup->getTapLabel()) {
                // The hint starts its blink transparent: only check it stays on the panel.
                const Rect box = worldBox(label);
                EXPECT_GE(box.origin.y, panel.origin.y);
                EXPECT_LE(box.getMaxY(), panel.getMaxY());
                continue;
            }
            expectTextInside(frame, label, panel, kPanelColour, others);
        }
        // The title is yellow, the page white.
        EXPECT_GT(pixelsOfColour(frame, worldBox(popup->getTitleLabel()), Color4B(255, 255, 0, 255)),
                  10);
        EXPECT_GT(pixelsOfColour(frame, worldBox(popup->getPageLabel()), Color4B::WHITE), 10);
        popup->release();
    }
}

TEST_F(UiRenderGL, NavigationBarInEveryScript)
{
    for (const Language& language : kLanguages) {
        SCOPED_TRACE(language.name);
        BarScreen* menu = nullptr;
        Frame frame = draw(language.id, [&](Scene* scene, Screen*) {
            menu = BarScreen::create(language.title);
            menu->retain();
            scene->addChild(menu, 1);
        });
        ASSERT_TRUE(frame.valid);
        NavigationBar* bar = menu->getNavigationBar();
        const Rect barBox(0, kHeight - kBarSize.height, kWidth, kBarSize.height);
        // The bar spans the top edge in its colour, with the back button at its left end.
        EXPECT_TRUE(frame.near(kWidth - 3, kHeight - 3, kBarColour));
        EXPECT_TRUE(frame.near(23, kHeight - 20, kButtonColour));
        EXPECT_TRUE(frame.near(kWidth / 2, kHeight - kBarSize.height - 5, kBackdrop));
        expectTextInside(frame, bar->getTitleLabel(), barBox, kBarColour,
                         {worldBox(bar->getBackButton())});
        EXPECT_GT(pixelsOfColour(frame, worldBox(bar->getTitleLabel()), Color4B::WHITE), 10);
        menu->release();
    }
}

}  // namespace

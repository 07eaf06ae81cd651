/*
 * Tests menu items: how MenuItemToggle cycles and bounds its index, how MenuItemSprite shows and
 * replaces its three images, how MenuItemLabel zooms, greys out and keeps its label, and what
 * label MenuItemFont builds. Items are made from plain nodes given a content size, so sizes,
 * positions, parents and visibility can be checked directly. The label test runs a scene and steps
 * the director's action manager by hand to drive the zoom actions.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/scene/ActionManager.h"
#include "engine/scene/Label.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Scene.h"
#include "tests/actions/ActionTestSupport.h"
#include "tests/support/LogCapture.h"

using namespace engine;

namespace {

class MenuItemTest : public testsupport::DirectorFixture {
public:
    // Returns a plain node of the given size, used wherever an item needs an image or label.
    Node* image(float width, float height)
    {
        Node* node = Node::create();
        node->setContentSize(Size(width, height));
        return node;
    }
    MenuItemSprite* spriteItem(float width = 40.0f, float height = 20.0f)
    {
        // Each slot gets its own node, so the three images are distinct but the same size.
        return MenuItemSprite::create(image(width, height), image(width, height),
                                      image(width, height));
    }
};

TEST_F(MenuItemTest, ToggleCyclesAndTheCallbackSeesTheNewIndex)
{
    std::vector<unsigned int> seen;
    MenuItemToggle* toggle = MenuItemToggle::createWithCallback(
        [&](Ref* sender) {
            // The callback reads the index after activate has already advanced it.
            seen.push_back(static_cast<MenuItemToggle*>(sender)->getSelectedIndex());
        },
        spriteItem(10, 10), spriteItem(30, 20), spriteItem(50, 40), nullptr);
    ASSERT_EQ(toggle->getSubItems().size(), 3);
    EXPECT_EQ(toggle->getSelectedIndex(), 0u);
    // The toggle takes the size of the shown sub-item, here the first, 10 wide.
    EXPECT_EQ(toggle->getContentSize().width, 10.0f);
    for (int i = 0; i < 3; ++i) {
        toggle->activate();
    }
    // Three activations move from 0 to 1, 1 to 2, then wrap from 2 back to 0.
    EXPECT_EQ(seen, (std::vector<unsigned int>{1, 2, 0}));
    // Only the shown sub-item is a child of the toggle.
    EXPECT_EQ(toggle->getChildrenCount(), 1);
    EXPECT_EQ(toggle->getChildren().at(0), toggle->getSubItems().at(0));

    // Shown sub-item sits at the toggle's centre; changing the index calls no callback.
    toggle->setSelectedIndex(2);
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_EQ(toggle->getContentSize().height, 40.0f);
    // With the 50 by 40 item shown, its position (25, 20) is half the toggle's new size.
    EXPECT_TRUE(toggle->getSelectedItem()->getPosition().equals(Vec2(25, 20)));
}

TEST_F(MenuItemTest, ToggleRefusesAnIndexPastTheEndAndCopesWithoutSubItems)
{
    MenuItemToggle* toggle =
        MenuItemToggle::createWithCallback(nullptr, spriteItem(), spriteItem(), nullptr);
    toggle->setSelectedIndex(1);
    testsupport::LogCapture capture;
    // Index 2 is past the end of two sub-items: one log line, and index 1 is kept.
    toggle->setSelectedIndex(2);
    EXPECT_EQ(capture.count("MenuItemToggle::setSelectedIndex"), 1);
    EXPECT_EQ(toggle->getSelectedIndex(), 1u);
    EXPECT_EQ(toggle->getSelectedItem(), toggle->getSubItems().at(1));

    // With no sub-items, select, activate and unselect must all be tolerated, and there is no
    // selected item.
    MenuItemToggle* empty = MenuItemToggle::createWithCallback(nullptr, nullptr);
    empty->selected();
    empty->activate();
    empty->unselected();
    EXPECT_EQ(empty->getSelectedItem(), nullptr);
}

TEST_F(MenuItemTest, SpriteImagesFollowSelectionAndEnabling)
{
    MenuItemSprite* item = spriteItem();
    Node* normal = item->getNormalImage();
    Node* selected = item->getSelectedImage();
    Node* disabled = item->getDisabledImage();
    struct Step {
        const char* what;
        void (*apply)(MenuItemSprite*);
        bool normal, selected, disabled;
    };
    const Step steps[] = {
        {"fresh", [](MenuItemSprite*) {}, true, false, false},
        {"pressed", [](MenuItemSprite* i) { i->selected(); }, false, true, false},
        {"released", [](MenuItemSprite* i) { i->unselected(); }, true, false, false},
        {"disabled", [](MenuItemSprite* i) { i->setEnabled(false); }, false, false, true},
        {"enabled", [](MenuItemSprite* i) { i->setEnabled(true); }, true, false, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // Each step is applied to the same item, so every row depends on the rows before it.
        step.apply(item);
        EXPECT_EQ(normal->isVisible(), step.normal);
        EXPECT_EQ(selected->isVisible(), step.selected);
        EXPECT_EQ(disabled->isVisible(), step.disabled);
    }
}

TEST_F(MenuItemTest, ImageSettersCompareWithTheirOwnSlot)
{
    MenuItemSprite* item = spriteItem();
    Node* selected = item->getSelectedImage();
    Node* disabled = item->getDisabledImage();
    testsupport::LogCapture capture;
    // Setting a slot to the image it already holds logs nothing and keeps all three images as
    // children.
    item->setSelectedImage(selected);
    item->setDisabledImage(disabled);
    EXPECT_TRUE(capture.lines().empty());
    EXPECT_EQ(item->getSelectedImage(), selected);
    EXPECT_EQ(selected->getParent(), item);
    EXPECT_EQ(disabled->getParent(), item);
    EXPECT_EQ(item->getChildrenCount(), 3);

    Node* other = image(60, 30);
    // The old selected image is detached, the new one is anchored at the origin, and the item
    // stays 40 wide though the new image is 60.
    item->setSelectedImage(other);
    EXPECT_EQ(selected->getParent(), nullptr);
    EXPECT_TRUE(other->getAnchorPoint().equals(Vec2(0, 0)));
    EXPECT_EQ(item->getContentSize().width, 40.0f);  // only the normal image sizes the item
}

TEST_F(MenuItemTest, TheNormalImageOfferedForAnotherStateChangesNothing)
{
    struct Case {
        const char* what;
        MenuItemSprite* (*make)(Node* normal, Node* other);
        bool keepsOther;  // the item's other image is its selected one
    };
    const Case cases[] = {
        {"created with one node for all three",
         [](Node* normal, Node*) { return MenuItemSprite::create(normal, normal, normal); },
         false},
        {"selected image set to the normal one",
         [](Node* normal, Node* other) {
             MenuItemSprite* item = MenuItemSprite::create(normal, other, nullptr);
             item->setSelectedImage(normal);
             return item;
         },
         true},
        {"disabled image set to the normal one",
         [](Node* normal, Node* other) {
             MenuItemSprite* item = MenuItemSprite::create(normal, other, nullptr);
             item->setDisabledImage(normal);
             return item;
         },
         true},
    };
    // In every case the normal node stays only in the normal slot, the slot offered it is left
    // empty, and nothing is logged.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Node* normal = image(40, 20);
        Node* other = image(40, 20);
        testsupport::LogCapture capture;
        MenuItemSprite* item = c.make(normal, other);
        EXPECT_TRUE(capture.lines().empty());
        EXPECT_EQ(item->getNormalImage(), normal);
        EXPECT_EQ(item->getSelectedImage(), c.keepsOther ? other : nullptr);
        EXPECT_EQ(item->getDisabledImage(), nullptr);
        EXPECT_EQ(normal->getParent(), item);
        EXPECT_EQ(item->getChildrenCount(), c.keepsOther ? 2 : 1);
        EXPECT_TRUE(normal->isVisible());  // the button shows at rest
        item->selected();
        // When pressed, the normal image hides only if a separate selected image exists.
        EXPECT_EQ(normal->isVisible(), !c.keepsOther);
        item->unselected();
        item->setEnabled(false);
        EXPECT_TRUE(normal->isVisible());  // no disabled image: the normal one stays
    }
}

TEST_F(MenuItemTest, LabelItemZoomsAndReturnsToItsSavedScale)
{
    ActionManager* manager = director->getActionManager();
    Node* label = image(80, 20);
    MenuItemLabel* item = MenuItemLabel::create(label, nullptr);
    // The test's own reference keeps the item alive across frames until its actions are removed at
    // the end.
    item->retain();
    Scene* scene = Scene::create();
    scene->addChild(item);
    runScene(scene);
    // 0.5 is the rest scale the zoom must come back to.
    item->setScale(0.5f);
    EXPECT_EQ(item->getContentSize().width, 80.0f);
    EXPECT_TRUE(label->getAnchorPoint().equals(Vec2(0, 0)));

    item->selected();
    manager->update(0.0f);
    // After the first step and 0.05 s more, the item has grown past its rest scale.
    manager->update(0.05f);
    EXPECT_GT(item->getScale(), 0.5f);
    item->unselected();
    // Pressed again during the zoom back: the saved scale holds.
    item->selected();
    item->unselected();
    // Five more 0.05 frames let the zoom back finish exactly at 0.5, not at a scale taken
    // mid-zoom.
    for (int i = 0; i < 5; ++i) {
        manager->update(0.05f);
    }
    EXPECT_EQ(item->getScale(), 0.5f);

    item->setColor(Color3B(10, 20, 30));
    item->setEnabled(false);
    // Disabled shows a fixed grey; enabling again restores the colour set before.
    EXPECT_EQ(item->getColor(), Color3B(126, 126, 126));
    item->setEnabled(true);
    EXPECT_EQ(item->getColor(), Color3B(10, 20, 30));

    // Setting the label it already has keeps it.
    item->setLabel(label);
    EXPECT_EQ(label->getParent(), item);
    // The item's actions are removed before the test lets go of it, so none keep running into
    // teardown.
    manager->removeAllActionsFromTarget(item);
    item->release();
}

TEST_F(MenuItemTest, FontItemShowsItsTextInASystemFontLabel)
{
    MenuItemFont* item = MenuItemFont::create("Play", [](Ref*) {});
    ASSERT_NE(item, nullptr);
    // The label must be a Label holding the given text and anchored at the origin.
    auto* label = dynamic_cast<Label*>(item->getLabel());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), "Play");
    EXPECT_EQ(label->getAnchorPoint().x, 0.0f);
    EXPECT_EQ(label->getAnchorPoint().y, 0.0f);
}

}  // namespace

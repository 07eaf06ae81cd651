/*
 * Turns single touches into presses of the MenuItem children. initWithArray sizes the menu to the
 * window, adds the items in order and asks for one-by-one, swallowing touches. A touch goes
 * through onTouchBegan, which picks the item under it and enters TRACKING; then onTouchMoved,
 * which moves the selection between items; then onTouchEnded, which activates the item, or
 * onTouchCancelled, which does not. Both of those return to IDLE. state_, selectedItem_ and
 * selectedWithCamera_ are shared by these handlers. removeChild, removeAllChildrenWithCleanup and
 * onExit clear the selection so the handlers never reach an item that is gone.
 */
#include "engine/scene/Menu.h"

#include <new>

#include "engine/foundation/CallbackGuards.h"
#include "engine/foundation/Director.h"
#include "engine/foundation/StringUtils.h"
#include "engine/foundation/Touch.h"
#include "engine/scene/Camera.h"

namespace engine {

Menu* Menu::createWithArray(const Vector<MenuItem*>& items)
{
    // On an allocation or init failure the menu is deleted and null is returned; only a fully
    // initialised menu is autoreleased.
    auto* menu = new (std::nothrow) Menu();
    if (menu != nullptr && menu->initWithArray(items)) {
        menu->autorelease();
        return menu;
    }
    delete menu;
    return nullptr;
}

std::string Menu::getDescription() const
{
    return StringUtils::format("<Menu | Tag = %d>", getTag());
}

bool Menu::init()
{
    // An empty list gives a menu with no items that still takes touches.
    return initWithArray(Vector<MenuItem*>());
}

bool Menu::initWithArray(const Vector<MenuItem*>& items)
{
    if (!Layer::init()) {
        return false;
    }
    enabled_ = true;
    // The menu covers the whole window and is placed at its centre.
    const Size& winSize = Director::getInstance()->getWinSize();
    setContentSize(winSize);
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setPosition(winSize.width / 2.0f, winSize.height / 2.0f);
    // Items get rising z in list order; three items get z 0, 1 and 2.
    int z = 0;
    for (MenuItem* item : items) {
        addChild(item, z++);
    }
    selectedItem_ = nullptr;
    state_ = IDLE;
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);

    // One swallowing one-by-one listener bound to this menu's touch handlers.
    setTouchMode(kTouchModeOneByOne);
    setSwallowsTouches(true);
    setTouchEnabled(true);
    return true;
}

void Menu::removeChild(Node* child, bool cleanup)
{
    // The selection is a weak pointer, so it is dropped before the child goes; otherwise later
    // touch handlers would use a removed item.
    if (child != nullptr && child == selectedItem_) {
        selectedItem_ = nullptr;
    }
    Layer::removeChild(child, cleanup);
}

void Menu::removeAllChildrenWithCleanup(bool cleanup)
{
    // Every child goes, so the selection is cleared with no comparison.
    selectedItem_ = nullptr;
    Layer::removeAllChildrenWithCleanup(cleanup);
}

void Menu::onExit()
{
    // A menu leaving mid-touch unselects its item and drops back to IDLE; onTouchMoved watches for
    // exactly this change.
    if (state_ == TRACKING) {
        takeSelectedItem();
        state_ = IDLE;
    }
    Layer::onExit();
}

// The field is cleared before unselected() runs, so code run by that call sees no selected item.
MenuItem* Menu::takeSelectedItem()
{
    MenuItem* item = selectedItem_;
    selectedItem_ = nullptr;
    if (item != nullptr) {
        item->unselected();
    }
    return item;
}

bool Menu::onTouchBegan(Touch* touch, Event* /*event*/)
{
    const Camera* camera = Camera::getVisitingCamera();
    // A false return declines the touch; a menu already tracking refuses a second finger.
    if (state_ != IDLE || !isVisible() || !enabled_ || camera == nullptr) {
        return false;
    }
    // A hidden ancestor hides the menu on screen even when the menu's own flag says visible.
    for (Node* ancestor = getParent(); ancestor != nullptr; ancestor = ancestor->getParent()) {
        if (!ancestor->isVisible()) {
            return false;
        }
    }
    selectedItem_ = getItemForTouch(touch, camera);
    if (selectedItem_ == nullptr) {
        return false;
    }
    state_ = TRACKING;
    // The begin camera is kept so that later moves are hit-tested through the same camera.
    selectedWithCamera_ = camera;
    selectedItem_->selected();
    return true;
}

void Menu::onTouchMoved(Touch* touch, Event* /*event*/)
{
    MenuItem* item = getItemForTouch(touch, selectedWithCamera_);
    // This also covers a finger that stays off every item, since null equals null.
    if (item == selectedItem_) {
        return;
    }
    // The item left may remove the item under the finger, the menu or both as it is
    // unselected; a menu that stopped tracking meanwhile (it left the scene) selects nothing
    // more, and an item no longer in it is not selected.
    RefHold holdMenu(this);
    RefHold holdItem(item);
    const State before = state_;
    if (selectedItem_ != nullptr) {
        selectedItem_->unselected();
    }
    if (before == TRACKING && state_ != TRACKING) {
        return;
    }
    // An item removed from the menu while the old one was unselected is not selected; the finger
    // then rests on nothing.
    selectedItem_ = item != nullptr && item->getParent() == this ? item : nullptr;
    if (selectedItem_ != nullptr) {
        selectedItem_->selected();
    }
}

void Menu::onTouchEnded(Touch* /*touch*/, Event* /*event*/)
{
    // The callback may remove the item, the menu or both; they stay alive until it returns.
    RefHold holdMenu(this);
    // The item stays the selected one once the touch is over; only leaving the scene forgets it.
    MenuItem* item = selectedItem_;
    // Tracking ends before the item runs, so anything the callback does sees an idle menu.
    state_ = IDLE;
    selectedWithCamera_ = nullptr;
    if (item != nullptr) {
        RefHold holdItem(item);
        // The item is unselected first, then activated, so its pressed look is undone before the
        // callback.
        item->unselected();
        item->activate();
    }
}

void Menu::onTouchCancelled(Touch* /*touch*/, Event* /*event*/)
{
    RefHold holdMenu(this);
    // A cancelled touch only unselects; nothing is activated.
    if (selectedItem_ != nullptr) {
        selectedItem_->unselected();
    }
    state_ = IDLE;
    selectedWithCamera_ = nullptr;
}

MenuItem* Menu::getItemForTouch(Touch* touch, const Camera* camera)
{
    const Vec2 location = touch->getLocation();
    for (Node* child : getChildren()) {
        auto* item = dynamic_cast<MenuItem*>(child);
        if (item == nullptr || !item->isVisible() || !item->isEnabled()) {
            continue;
        }
        // The hit rectangle is in the item's own space, from the origin to its content size; a
        // 100x40 item tests (0,0)-(100,40) against the touch mapped through the camera and the
        // world-to-node transform.
        const Rect rect(Vec2(), item->getContentSize());
        if (isScreenPointInRect(location, camera, item->getWorldToNodeTransform(), rect, nullptr)) {
            return item;
        }
    }
    return nullptr;
}

void Menu::alignItemsVerticallyWithPadding(float padding)
{
    // The total starts at minus one padding because n children have n-1 gaps. With heights 40 and
    // 60 and padding 10 the total is 110, so y starts at 55. The first child goes to 35 and spans
    // 15..55. The second goes to -25 and spans -55..5. Scale is included in each height.
    float height = -padding;
    for (Node* child : getChildren()) {
        height += child->getContentSize().height * child->getScaleY() + padding;
    }
    float y = height / 2.0f;
    for (Node* child : getChildren()) {
        const float childHeight = child->getContentSize().height * child->getScaleY();
        child->setPosition(0.0f, y - childHeight / 2.0f);
        y -= childHeight + padding;
    }
}

void Menu::alignItemsHorizontallyWithPadding(float padding)
{
    float width = -padding;
    for (Node* child : getChildren()) {
        width += child->getContentSize().width * child->getScaleX() + padding;
    }
    // With widths 40 and 60 and padding 10, x starts at -55. The first child goes to -35 and the
    // second to 25, leaving a gap of 10 between them.
    float x = -width / 2.0f;
    for (Node* child : getChildren()) {
        const float childWidth = child->getContentSize().width * child->getScaleX();
        child->setPosition(x + childWidth / 2.0f, 0.0f);
        x += childWidth + padding;
    }
}

}  // namespace engine

/*
 * Implements the menu item family. MenuItem stores the callback and the selected and enabled
 * flags. MenuItemLabel zooms with tagged ScaleTo actions and greys itself when disabled.
 * MenuItemFont builds a system-font label from a process-wide default name and size.
 * MenuItemSprite shows one of three image nodes. MenuItemToggle shows one sub-item and steps to
 * the next on each activation. Label and image nodes all go through replaceSlot, which keeps them
 * as retained children. Each create follows the same path: nothrow new, init, then autorelease
 * through finishCreate.
 */
#include "engine/scene/MenuItem.h"

#include <new>

#include "engine/foundation/CallbackGuards.h"
#include "engine/foundation/Lasting.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/StringUtils.h"
#include "engine/scene/Label.h"
#include "engine/scene/ScaleTo.h"

namespace engine {

namespace {

// Seconds of a label item's zoom in and out.
constexpr float kZoomDuration = 0.1f;
// A pressed label item grows by this factor.
constexpr float kZoomFactor = 1.2f;

// Items are anchored at their centre; nodes in slots are anchored bottom-left so they fill the
// item from its origin.
const Vec2 kCentre(0.5f, 0.5f);
const Vec2 kBottomLeft(0.0f, 0.0f);

// The default is copied into each item when it is made, so changing it later leaves existing items
// alone.
int gFontSize = MenuItemFont::kDefaultFontSize;

std::string& fontNameDefault()
{
    // This is a function-local static, made on the first call, which read and set both reach.
    static Lasting<std::string> name(MenuItemFont::kDefaultFontName);
    return *name;
}

template <class Item>
Item* finishCreate(Item* item)
{
    // A failed allocation yields null, which is passed through as is.
    if (item != nullptr) {
        item->autorelease();
    }
    return item;
}

// The one place that makes a text item's label: a system-font label, left and top aligned,
// with no fixed dimensions.
Node* createSystemFontLabel(const std::string& text, const std::string& fontName, int fontSize)
{
    return Label::createWithSystemFont(text, fontName, static_cast<float>(fontSize), Size(),
                                       TextHAlignment::LEFT, TextVAlignment::TOP);
}

}  // namespace

// ---- MenuItem

std::string MenuItem::getDescription() const
{
    return StringUtils::format("<MenuItem | tag = %d>", getTag());
}

bool MenuItem::initWithCallback(const Callback& callback)
{
    // This always succeeds; subclasses call it first and then set their own state.
    setAnchorPoint(kCentre);
    callback_ = callback;
    selected_ = false;
    enabled_ = true;
    return true;
}

void MenuItem::activate()
{
    // A copy runs: the callback may give its own item another one (a Start item that
    // becomes a Stop item).
    if (enabled_ && callback_) {
        callCopy(callback_, this);
    }
}

void MenuItem::selected()
{
    selected_ = true;
}

void MenuItem::unselected()
{
    selected_ = false;
}

void MenuItem::setEnabled(bool enabled)
{
    enabled_ = enabled;
}

bool MenuItem::replaceSlot(Node*& slot, Node* node)
{
    // Re-adding the node a slot already holds would first be refused as a child and then
    // removed as the old one.
    if (node == slot) {
        return false;
    }
    // The slot holds its node as well as the children do: a caller may take the item's children
    // out, and the item still shows, hides and hands back what its slots name.
    if (node != nullptr) {
        node->retain();
        addChild(node);
        node->setAnchorPoint(kBottomLeft);
    }
    // The old node is read before the slot changes, then removed with cleanup and released,
    // balancing the retain it got on entering the slot.
    Node* const old = slot;
    slot = node;
    if (old != nullptr) {
        removeChild(old, true);
        old->release();
    }
    return true;
}

// ---- MenuItemLabel

MenuItemLabel* MenuItemLabel::create(Node* label, const Callback& callback)
{
    auto* item = new (std::nothrow) MenuItemLabel();
    if (item != nullptr) {
        item->initWithLabel(label, callback);
    }
    return finishCreate(item);
}

bool MenuItemLabel::initWithLabel(Node* label, const Callback& callback)
{
    initWithCallback(callback);
    // Each init resets the zoom scale and the colours, whatever the fields held before.
    originalScale_ = 1.0f;
    colorBackup_ = Color3B::WHITE;
    disabledColor_ = Color3B(126, 126, 126);
    setLabel(label);
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    return true;
}

MenuItemLabel::~MenuItemLabel()
{
    assignRetained<Node>(label_, nullptr);
}

void MenuItemLabel::setLabel(Node* label)
{
    if (replaceSlot(label_, label) && label != nullptr) {
        setContentSize(label->getContentSize());
    }
}

void MenuItemLabel::activate()
{
    if (!enabled_) {
        return;
    }
    // The press zoom is stopped and the rest scale restored before the callback. An item zooming
    // toward 1.2 from 1 is back at 1 when its callback runs.
    stopAllActions();
    setScale(originalScale_);
    MenuItem::activate();
}

void MenuItemLabel::selected()
{
    if (!enabled_) {
        return;
    }
    MenuItem::selected();
    // A zoom still running belongs to a quick release; the rest scale saved before it holds.
    Action* zoom = getActionByTag(kZoomActionTag);
    // A running zoom means the current scale is mid-animation, so it must not become the rest
    // scale. With a rest of 1 and a quick release leaving the scale at 1.1, re-reading it would
    // make 1.1 the rest and the next zoom would aim at 1.32.
    if (zoom != nullptr) {
        stopAction(zoom);
    } else {
        originalScale_ = getScale();
    }
    // The zoom target is the rest scale times 1.2, so a rest of 1 zooms to 1.2.
    Action* zoomIn = ScaleTo::create(kZoomDuration, originalScale_ * kZoomFactor);
    zoomIn->setTag(kZoomActionTag);
    runAction(zoomIn);
}

void MenuItemLabel::unselected()
{
    // A disabled label neither zooms nor changes its flag.
    if (!enabled_) {
        return;
    }
    MenuItem::unselected();
    // Any zoom-in still running is stopped, then the item scales back to the saved rest scale.
    stopActionByTag(kZoomActionTag);
    Action* zoomOut = ScaleTo::create(kZoomDuration, originalScale_);
    zoomOut->setTag(kZoomActionTag);
    runAction(zoomOut);
}

void MenuItemLabel::setEnabled(bool enabled)
{
    // Colours change only on a real change, so disabling twice does not overwrite the saved colour
    // with the grey.
    if (enabled_ != enabled) {
        if (enabled) {
            setColor(colorBackup_);
        } else {
            colorBackup_ = getColor();
            setColor(disabledColor_);
        }
    }
    MenuItem::setEnabled(enabled);
}

// ---- MenuItemFont

const char* const MenuItemFont::kDefaultFontName = "Marker Felt";

void MenuItemFont::setFontSize(int size)
{
    gFontSize = size;
}

int MenuItemFont::getFontSize()
{
    return gFontSize;
}

void MenuItemFont::setFontName(const std::string& name)
{
    fontNameDefault() = name;
}

const std::string& MenuItemFont::getFontName()
{
    return fontNameDefault();
}

MenuItemFont* MenuItemFont::create(const std::string& text, const Callback& callback)
{
    auto* item = new (std::nothrow) MenuItemFont();
    if (item != nullptr) {
        item->initWithString(text, callback);
    }
    return finishCreate(item);
}

bool MenuItemFont::initWithString(const std::string& text, const Callback& callback)
{
    // The current defaults are copied, so each item keeps the font it was made with.
    fontName_ = fontNameDefault();
    fontSize_ = gFontSize;
    return initWithLabel(createSystemFontLabel(text, fontName_, fontSize_), callback);
}

// ---- MenuItemSprite

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Node* disabled)
{
    return create(normal, selected, disabled, Callback());
}

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, const Callback& callback)
{
    return create(normal, selected, nullptr, callback);
}

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Node* disabled,
                                       const Callback& callback)
{
    auto* item = new (std::nothrow) MenuItemSprite();
    if (item != nullptr) {
        item->initWithNormalSprite(normal, selected, disabled, callback);
    }
    return finishCreate(item);
}

bool MenuItemSprite::initWithNormalSprite(Node* normal, Node* selected, Node* disabled,
                                          const Callback& callback)
{
    initWithCallback(callback);
    // The normal image is set first; setExtraImage compares against it.
    setNormalImage(normal);
    setSelectedImage(selected);
    setDisabledImage(disabled);
    if (normalImage_ != nullptr) {
        setContentSize(normalImage_->getContentSize());
    }
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    return true;
}

MenuItemSprite::~MenuItemSprite()
{
    assignRetained<Node>(normalImage_, nullptr);
    assignRetained<Node>(selectedImage_, nullptr);
    assignRetained<Node>(disabledImage_, nullptr);
}

void MenuItemSprite::setNormalImage(Node* image)
{
    // An unchanged slot leaves size and visibility as they are.
    if (!replaceSlot(normalImage_, image)) {
        return;
    }
    if (image != nullptr) {
        setContentSize(image->getContentSize());
    }
    updateImagesVisibility();
}

void MenuItemSprite::setSelectedImage(Node* image)
{
    setExtraImage(selectedImage_, image);
}

void MenuItemSprite::setDisabledImage(Node* image)
{
    setExtraImage(disabledImage_, image);
}

void MenuItemSprite::setExtraImage(Node*& slot, Node* image)
{
    // The normal image offered again (one node passed for several states) is already shown
    // where it belongs: moving it would leave the button without a picture at rest.
    if (image != nullptr && image == normalImage_) {
        return;
    }
    if (replaceSlot(slot, image)) {
        updateImagesVisibility();
    }
}

void MenuItemSprite::selected()
{
    MenuItem::selected();
    // Without a normal image only the flag changes.
    if (normalImage_ == nullptr) {
        return;
    }
    if (disabledImage_ != nullptr) {
        disabledImage_->setVisible(false);
    }
    // The pressed picture is the selected image when there is one; otherwise the normal image
    // stays shown.
    if (selectedImage_ != nullptr) {
        normalImage_->setVisible(false);
        selectedImage_->setVisible(true);
    } else {
        normalImage_->setVisible(true);
    }
}

void MenuItemSprite::unselected()
{
    MenuItem::unselected();
    // updateImagesVisibility brings back the resting picture and always hides the selected image.
    updateImagesVisibility();
}

void MenuItemSprite::setEnabled(bool enabled)
{
    if (enabled_ != enabled) {
        MenuItem::setEnabled(enabled);
        updateImagesVisibility();
    }
}

void MenuItemSprite::updateImagesVisibility()
{
    // The disabled image shows only when the item is disabled and has one; a disabled item with no
    // disabled image keeps its normal image.
    const bool showDisabled = !enabled_ && disabledImage_ != nullptr;
    if (normalImage_ != nullptr) {
        normalImage_->setVisible(!showDisabled);
    }
    if (selectedImage_ != nullptr) {
        selectedImage_->setVisible(false);
    }
    if (disabledImage_ != nullptr) {
        disabledImage_->setVisible(showDisabled);
    }
}

// ---- MenuItemToggle

MenuItemToggle* MenuItemToggle::createWithList(const Callback& callback,
                                               std::initializer_list<MenuItem*> items)
{
    auto* toggle = new (std::nothrow) MenuItemToggle();
    if (toggle != nullptr) {
        toggle->initWithCallback(callback, items);
    }
    return finishCreate(toggle);
}

bool MenuItemToggle::initWithCallback(const Callback& callback,
                                      std::initializer_list<MenuItem*> items)
{
    MenuItem::initWithCallback(callback);
    // Items after the first null are ignored.
    for (MenuItem* item : items) {
        if (item == nullptr) {
            break;
        }
        subItems_.pushBack(item);
    }
    // No index is current yet, so the equality check below cannot swallow the switch to 0.
    selectedIndex_ = kNoIndex;
    setSelectedIndex(0);
    return true;
}

void MenuItemToggle::setSelectedIndex(unsigned int index)
{
    // An empty toggle shows nothing, and its index stays the no-index value.
    if (index == selectedIndex_ || subItems_.empty()) {
        return;
    }
    if (index >= static_cast<unsigned int>(subItems_.size())) {
        log("MenuItemToggle::setSelectedIndex: index %u is past the last of %td sub-items", index,
            subItems_.size());
        return;
    }
    // The leaving item's exit and the shown item's enter may switch the toggle again: a later
    // switch showed its own item, and this one stops.
    const unsigned switchNumber = ++switches_;
    selectedIndex_ = index;
    if (selectedItem_ != nullptr) {
        // The leaving sub-item is removed without cleanup; subItems_ still holds it for a later
        // switch.
        removeChild(selectedItem_, false);
        // The counter changed while the child left, so a nested switch has already shown its own
        // item.
        if (switches_ != switchNumber) {
            return;
        }
    }
    selectedItem_ = subItems_.at(index);
    addChild(selectedItem_);
    if (switches_ != switchNumber) {
        return;
    }
    // The toggle takes the sub-item's size, and the sub-item, centre-anchored, sits at its middle:
    // an 80x30 sub-item goes to (40, 15).
    const Size& size = selectedItem_->getContentSize();
    setContentSize(size);
    selectedItem_->setPosition(size.width / 2.0f, size.height / 2.0f);
}

void MenuItemToggle::activate()
{
    if (enabled_ && !subItems_.empty()) {
        // The index wraps, so with three sub-items index 2 goes to 0. The switch happens before
        // the callback, which therefore sees the new index.
        setSelectedIndex((selectedIndex_ + 1) % static_cast<unsigned int>(subItems_.size()));
    }
    MenuItem::activate();
}

void MenuItemToggle::selected()
{
    MenuItem::selected();
    if (selectedItem_ != nullptr) {
        selectedItem_->selected();
    }
}

void MenuItemToggle::unselected()
{
    MenuItem::unselected();
    if (selectedItem_ != nullptr) {
        selectedItem_->unselected();
    }
}

void MenuItemToggle::setEnabled(bool enabled)
{
    if (enabled_ == enabled) {
        return;
    }
    MenuItem::setEnabled(enabled);
    // Every sub-item, shown or not, follows the toggle's state.
    for (MenuItem* item : subItems_) {
        item->setEnabled(enabled);
    }
}

void MenuItemToggle::cleanup()
{
    // Sub-items are cleaned up whether or not they are currently shown.
    for (MenuItem* item : subItems_) {
        item->cleanup();
    }
    MenuItem::cleanup();
}

}  // namespace engine

#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>

#include "engine/foundation/Color.h"
#include "engine/foundation/Vector.h"
#include "engine/scene/Node.h"

namespace engine {

// A button inside a Menu: the menu selects it while a finger is on it and activates it when
// the finger lifts, which calls its callback with the item.
class MenuItem : public Node {
public:
    using Callback = std::function<void(Ref*)>;

    std::string getDescription() const override;

    // Calls the callback when enabled.
    virtual void activate();
    virtual void selected();
    virtual void unselected();
    virtual bool isEnabled() const { return enabled_; }
    virtual void setEnabled(bool enabled);
    virtual bool isSelected() const { return selected_; }

    void setCallback(const Callback& callback) { callback_ = callback; }

protected:
    MenuItem() = default;
    ~MenuItem() override = default;

    // Centre anchor, the callback, enabled and not selected.
    bool initWithCallback(const Callback& callback);
    // Puts the node into a slot of this item's children: nothing when the slot already holds
    // it; a new node is added with anchor (0, 0) and the old one removed with cleanup. The slot
    // retains its node. False when nothing changed.
    bool replaceSlot(Node*& slot, Node* node);

    bool selected_ = false;
    bool enabled_ = false;
    Callback callback_;
};

// A label that zooms while pressed and greys when disabled.
class MenuItemLabel : public MenuItem {
public:
    // Tag of the zoom action, so a press can stop the release's zoom and back.
    static constexpr int kZoomActionTag = 0x5CA1E002;

    static MenuItemLabel* create(Node* label, const Callback& callback);

    void activate() override;
    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

    // The label becomes a child anchored at (0, 0) and the item takes its size.
    void setLabel(Node* label);
    Node* getLabel() const { return label_; }
    void setDisabledColor(const Color3B& color) { disabledColor_ = color; }
    const Color3B& getDisabledColor() const { return disabledColor_; }

protected:
    MenuItemLabel() = default;
    ~MenuItemLabel() override;

    bool initWithLabel(Node* label, const Callback& callback);

private:
    Color3B colorBackup_ = Color3B::WHITE;
    float originalScale_ = 1.0f;  // the scale the zoom returns to
    Color3B disabledColor_ = Color3B(126, 126, 126);
    Node* label_ = nullptr;  // retained, and a child while the caller leaves it there
};

// A label item made from text in the process-wide default font.
class MenuItemFont : public MenuItemLabel {
public:
    static constexpr int kDefaultFontSize = 32;
    static const char* const kDefaultFontName;

    static MenuItemFont* create(const std::string& text, const Callback& callback);

    // Defaults for items made afterwards.
    static void setFontSize(int size);
    static int getFontSize();
    static void setFontName(const std::string& name);
    static const std::string& getFontName();

protected:
    MenuItemFont() = default;
    ~MenuItemFont() override = default;

    bool initWithString(const std::string& text, const Callback& callback);

private:
    int fontSize_ = kDefaultFontSize;
    std::string fontName_;
};

// An item of three image nodes: normal, pressed and disabled.
class MenuItemSprite : public MenuItem {
public:
    static MenuItemSprite* create(Node* normal, Node* selected, Node* disabled = nullptr);
    static MenuItemSprite* create(Node* normal, Node* selected, const Callback& callback);
    static MenuItemSprite* create(Node* normal, Node* selected, Node* disabled,
                                  const Callback& callback);

    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

    // The item takes the normal image's size.
    void setNormalImage(Node* image);
    void setSelectedImage(Node* image);
    void setDisabledImage(Node* image);
    Node* getNormalImage() const { return normalImage_; }
    Node* getSelectedImage() const { return selectedImage_; }
    Node* getDisabledImage() const { return disabledImage_; }

    bool initWithNormalSprite(Node* normal, Node* selected, Node* disabled,
                              const Callback& callback);

protected:
    MenuItemSprite() = default;
    ~MenuItemSprite() override;

    virtual void updateImagesVisibility();

    // Retained, and children while the caller leaves them there.
    Node* normalImage_ = nullptr;
    Node* selectedImage_ = nullptr;
    Node* disabledImage_ = nullptr;

private:
    // The selected or disabled slot takes image (unless it is the normal image).
    void setExtraImage(Node*& slot, Node* image);
};

// Shows one of its sub-items; each activation advances to the next (wrapping) before the
// callback runs.
class MenuItemToggle : public MenuItem {
public:
    // The sub-items up to the first null.
    template <class... Items>
    static MenuItemToggle* createWithCallback(const Callback& callback, MenuItem* first,
                                              Items... rest)
    {
        return createWithList(callback, {first, static_cast<MenuItem*>(rest)...});
    }

    void cleanup() override;
    void activate() override;
    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

    // An index past the last sub-item is refused.
    void setSelectedIndex(unsigned int index);
    unsigned int getSelectedIndex() const { return selectedIndex_; }
    MenuItem* getSelectedItem() const { return selectedItem_; }
    const Vector<MenuItem*>& getSubItems() const { return subItems_; }

protected:
    MenuItemToggle() = default;
    ~MenuItemToggle() override = default;

    bool initWithCallback(const Callback& callback, std::initializer_list<MenuItem*> items);

private:
    static MenuItemToggle* createWithList(const Callback& callback,
                                          std::initializer_list<MenuItem*> items);

    // No sub-item shown yet, so that the first setSelectedIndex takes effect.
    static constexpr unsigned int kNoIndex = 0xFFFFFFFFu;

    unsigned int selectedIndex_ = 0;
    unsigned int switches_ = 0;  // switches begun, so that one a nested switch overtook stops
    MenuItem* selectedItem_ = nullptr;  // weak: held by subItems_
    Vector<MenuItem*> subItems_;
};

}  // namespace engine

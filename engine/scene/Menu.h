#pragma once

#include <initializer_list>
#include <string>

#include "engine/foundation/Vector.h"
#include "engine/scene/Layer.h"
#include "engine/scene/MenuItem.h"

namespace engine {

class Camera;
class Event;
class Touch;

// A full-screen layer that turns one touch at a time into button presses: it highlights the
// item under the finger, follows the finger from item to item and activates the item under
// it when the finger lifts.
class Menu : public Layer {
public:
    enum State : int {
        IDLE = 0,
        TRACKING = 1,
    };

    // The items up to the first null (none at all gives an empty menu).
    template <class... Items>
    static Menu* create(Items... items)
    {
        Vector<MenuItem*> list;
        for (MenuItem* item : std::initializer_list<MenuItem*>{static_cast<MenuItem*>(items)...}) {
            if (item == nullptr) {
                break;
            }
            list.pushBack(item);
        }
        return createWithArray(list);
    }
    static Menu* createWithArray(const Vector<MenuItem*>& items);

    std::string getDescription() const override;
    bool init() override;
    bool initWithArray(const Vector<MenuItem*>& items);

    // Forgets the selected item when it goes.
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void onExit() override;
    void setOpacityModifyRGB(bool /*value*/) override {}
    bool isOpacityModifyRGB() const override { return false; }

    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;

    // A disabled menu takes no new touch; one already tracked continues.
    virtual bool isEnabled() const { return enabled_; }
    virtual void setEnabled(bool enabled) { enabled_ = enabled; }
    // The first visible, enabled item (in child order) under the touch, or null.
    virtual MenuItem* getItemForTouch(Touch* touch, const Camera* camera);

    // Stacks the children top to bottom, or left to right, around the menu's origin.
    void alignItemsVerticallyWithPadding(float padding);
    void alignItemsHorizontallyWithPadding(float padding);

    State getState() const { return state_; }
    MenuItem* getSelectedItem() const { return selectedItem_; }

protected:
    Menu() = default;
    ~Menu() override = default;

private:
    // Ends tracking: the selected item is unselected and forgotten.
    MenuItem* takeSelectedItem();

    bool enabled_ = false;
    State state_ = IDLE;
    MenuItem* selectedItem_ = nullptr;            // weak: a child; cleared when it goes
    const Camera* selectedWithCamera_ = nullptr;  // weak: the camera the touch began through
};

}  // namespace engine

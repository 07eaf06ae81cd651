#pragma once

#include "engine/scene/Layer.h"

namespace engine {
class EventListenerKeyboard;
class EventListenerTouchOneByOne;
class Menu;
}  // namespace engine

// A screen-sized layer of the game that is either active or inactive: its touch and keyboard
// listeners exist only while it is active and wanted. Dialogs and popups switch their parent
// inactive to be modal; menu slides switch the sliding layer inactive while it moves. The back
// key (Escape or AC Back) plays the click and runs onKeyBack.
class PVLayer : public engine::Layer {
public:
    // Registers (when active) or removes the one-by-one, swallowing touch listener.
    virtual void setTouchListenerEnabled(bool enabled);
    // What the back key and every back button do; nothing here.
    virtual void onKeyBack();
    // Registers the wanted listeners and enables the main menu, or removes both listeners and
    // disables it. Harmless when repeated.
    virtual void setActive(bool active);
    virtual bool isActive() const { return active_; }

    // The keyboard listener under the same rule as the touch listener; the engine layer's own
    // keyboard switch is not used.
    void setKeyboardEnabled(bool enabled) override;

    // A plain layer claims no touch, so touches pass to what lies behind it.
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
    void onTouchCancelled(engine::Touch* touch, engine::Event* event) override;
    void onKeyPressed(engine::EventKeyboard::KeyCode keyCode, engine::Event* event) override;
    // The back key only: any other key is ignored.
    void onKeyReleased(engine::EventKeyboard::KeyCode keyCode, engine::Event* event) override;

    bool isTouchListenerWanted() const { return touchWanted_; }
    bool isKeyboardListenerWanted() const { return keysWanted_; }
    bool hasTouchListener() const { return activeTouchListener_ != nullptr; }
    bool hasKeyboardListener() const { return activeKeyboardListener_ != nullptr; }

    // A button menu enabled and disabled together with the layer (the node tree holds it).
    void setMainMenu(engine::Menu* menu) { mainMenu_ = menu; }
    engine::Menu* getMainMenu() const { return mainMenu_; }

    static bool isBackKey(engine::EventKeyboard::KeyCode keyCode);

protected:
    PVLayer() = default;
    ~PVLayer() override = default;

    engine::Menu* mainMenu_ = nullptr;  // weak: a child of the layer

private:
    void registerTouchListener();
    void registerKeyboardListener();
    void removeTouchListener();
    void removeKeyboardListener();

    bool active_ = true;
    bool touchWanted_ = false;
    bool keysWanted_ = false;
    engine::EventListenerTouchOneByOne* activeTouchListener_ = nullptr;  // weak: the dispatcher's
    engine::EventListenerKeyboard* activeKeyboardListener_ = nullptr;    // weak: the dispatcher's
};

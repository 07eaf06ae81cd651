#pragma once

// The hostile subclasses: one acting mixin over each engine class, so that an armed hook acts
// in any override a subclass may have, before or after the base call, and so that every enter,
// exit, listener call and timer of the object is counted. A mixin reads its own members after
// the base call, as a subclass's own code would: if the base call let go of the object, that
// read is a use of freed memory.

#include <utility>
#include <vector>

#include "engine/foundation/Action.h"
#include "engine/foundation/ActionInterval.h"
#include "engine/foundation/EventKeyboard.h"
#include "engine/renderer/CustomCommand.h"
#include "engine/renderer/Renderer.h"
#include "engine/scene/ActionTween.h"
#include "engine/scene/Component.h"
#include "engine/scene/Layer.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Node.h"
#include "engine/widgets/Layout.h"
#include "engine/widgets/LayoutComponent.h"
#include "engine/widgets/TableView.h"
#include "engine/widgets/TextEditBox.h"
#include "engine/widgets/Widget.h"
#include "engine/widgets/WidgetScrollView.h"
#include "fuzz/callers/World.h"

namespace callers {

// Every engine node class: the lifecycle, per-frame, drawing, colour and size hooks.
template <class Base>
class ActingNode : public Base {
public:
    template <class... Args>
    explicit ActingNode(Args&&... args) : Base(std::forward<Args>(args)...)
    {
    }

    // Counts the object as one of the script's; called once its engine initialiser ran.
    void track(Kind kind)
    {
        id_ = World::current().track(this, kind,
                                     static_cast<engine::SchedulerSelector>(&ActingNode::tick));
    }
    int trackId() const { return id_; }

    // The selector of the timers the script schedules.
    void tick(float /*dt*/)
    {
        World::current().timerCalled(id_, this, "a timer");
        around(Hook::Update, [] {});
    }

    void onEnter() override
    {
        World::current().entering(id_);
        around(Hook::Enter, [this] { Base::onEnter(); });
    }
    void onEnterTransitionDidFinish() override
    {
        around(Hook::Entered, [this] { Base::onEnterTransitionDidFinish(); });
    }
    void onExitTransitionDidStart() override
    {
        around(Hook::Leaving, [this] { Base::onExitTransitionDidStart(); });
    }
    void onExit() override
    {
        World::current().exiting(id_);
        around(Hook::Exit, [this] { Base::onExit(); });
    }
    void cleanup() override
    {
        around(Hook::Cleanup, [this] { Base::cleanup(); });
    }
    void update(float dt) override
    {
        World::current().timerCalled(id_, this, "its per-frame update");
        around(Hook::Update, [this, dt] { Base::update(dt); });
    }
    // The draw also queues a command of its own, as a subclass that draws with GL does: the
    // renderer runs it later in the frame, and its function is a hook of the node.
    void draw(engine::Renderer* renderer, const engine::Mat4& transform, uint32_t flags) override
    {
        around(Hook::Draw, [&] { Base::draw(renderer, transform, flags); });
        if (renderer != nullptr) {
            command_.init(this->getGlobalZOrder(), transform, flags);
            command_.func = [this] {
                World::current().fire(id_, this, Hook::RenderCommand, false);
            };
            renderer->addCommand(&command_);
        }
    }
    void visit(engine::Renderer* renderer, const engine::Mat4& parentTransform,
               uint32_t parentFlags) override
    {
        World::current().visited(id_);
        around(Hook::Visit, [&] { Base::visit(renderer, parentTransform, parentFlags); });
    }
    void updateDisplayedColor(const engine::Color3B& parentColor) override
    {
        around(Hook::Color, [&] { Base::updateDisplayedColor(parentColor); });
    }
    void updateDisplayedOpacity(uint8_t parentOpacity) override
    {
        around(Hook::Color, [&] { Base::updateDisplayedOpacity(parentOpacity); });
    }
    void setContentSize(const engine::Size& size) override
    {
        around(Hook::Size, [&] { Base::setContentSize(size); });
    }

protected:
    ~ActingNode() override { World::current().destroyed(id_); }

    void updateColor() override
    {
        around(Hook::Color, [this] { Base::updateColor(); });
    }

    // The armed act before the base call, the base call, the armed act after it. Reading id_
    // after the base call is the subclass's own code going on.
    template <class Call>
    void around(Hook hook, Call&& base)
    {
        World::current().fire(id_, this, hook, false);
        base();
        World::current().fire(id_, this, hook, true);
    }

    int id_ = -1;
    engine::CustomCommand command_;
};

// Layers and what derives from them: the handlers their touch and keyboard listeners call.
template <class Base>
class ActingLayer : public ActingNode<Base> {
public:
    using ActingNode<Base>::ActingNode;

    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override
    {
        listened("its touch listener");
        bool claimed = false;
        this->around(Hook::Touch, [&] { claimed = Base::onTouchBegan(touch, event); });
        return claimed;
    }
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override
    {
        listened("its touch listener");
        this->around(Hook::Touch, [&] { Base::onTouchMoved(touch, event); });
    }
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override
    {
        listened("its touch listener");
        this->around(Hook::Touch, [&] { Base::onTouchEnded(touch, event); });
    }
    void onTouchCancelled(engine::Touch* touch, engine::Event* event) override
    {
        listened("its touch listener");
        this->around(Hook::Touch, [&] { Base::onTouchCancelled(touch, event); });
    }
    void onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event) override
    {
        listened("its touch listener");
        this->around(Hook::Touch, [&] { Base::onTouchesBegan(touches, event); });
    }
    void onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event) override
    {
        listened("its touch listener");
        this->around(Hook::Touch, [&] { Base::onTouchesMoved(touches, event); });
    }
    void onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event) override
    {
        listened("its touch listener");
        this->around(Hook::Touch, [&] { Base::onTouchesEnded(touches, event); });
    }
    void onTouchesCancelled(const std::vector<engine::Touch*>& touches,
                            engine::Event* event) override
    {
        listened("its touch listener");
        this->around(Hook::Touch, [&] { Base::onTouchesCancelled(touches, event); });
    }
    void onKeyPressed(engine::EventKeyboard::KeyCode code, engine::Event* event) override
    {
        listened("its keyboard listener");
        this->around(Hook::Key, [&] { Base::onKeyPressed(code, event); });
    }
    void onKeyReleased(engine::EventKeyboard::KeyCode code, engine::Event* event) override
    {
        listened("its keyboard listener");
        this->around(Hook::Key, [&] { Base::onKeyReleased(code, event); });
    }

private:
    void listened(const char* what) { World::current().listenerCalled(this->id_, this, what); }
};

// Menu items: selection and activation (the callback is armed separately, as WidgetEvent's
// sibling ItemActivate, by the maker).
template <class Base>
class ActingItem : public ActingNode<Base> {
public:
    using ActingNode<Base>::ActingNode;

    void activate() override
    {
        this->around(Hook::ItemActivate, [this] { Base::activate(); });
    }
    void selected() override
    {
        this->around(Hook::ItemSelect, [this] { Base::selected(); });
    }
    void unselected() override
    {
        this->around(Hook::ItemSelect, [this] { Base::unselected(); });
    }
};

// Widgets: the handlers of their touch listener, the intercept of a child's touch, the focus
// search, and the protected hooks of size, press state and drawing.
template <class Base>
class ActingWidget : public ActingNode<Base> {
public:
    using ActingNode<Base>::ActingNode;

    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override
    {
        listened();
        bool claimed = false;
        this->around(Hook::Touch, [&] { claimed = Base::onTouchBegan(touch, event); });
        return claimed;
    }
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override
    {
        listened();
        this->around(Hook::Touch, [&] { Base::onTouchMoved(touch, event); });
    }
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override
    {
        listened();
        this->around(Hook::Touch, [&] { Base::onTouchEnded(touch, event); });
    }
    void onTouchCancelled(engine::Touch* touch, engine::Event* event) override
    {
        listened();
        this->around(Hook::Touch, [&] { Base::onTouchCancelled(touch, event); });
    }
    void interceptTouchEvent(engine::ui::Widget::TouchEventType type, engine::ui::Widget* sender,
                             engine::Touch* touch) override
    {
        this->around(Hook::Touch, [&] { Base::interceptTouchEvent(type, sender, touch); });
    }
    engine::ui::Widget* findNextFocusedWidget(engine::ui::Widget::FocusDirection direction,
                                              engine::ui::Widget* current) override
    {
        World& world = World::current();
        world.fire(this->id_, this, Hook::Focus, false);
        world.enteringFocusSearch(this);
        engine::ui::Widget* next = Base::findNextFocusedWidget(direction, current);
        world.fire(this->id_, this, Hook::Focus, true);
        return next;
    }

protected:
    void onSizeChanged() override
    {
        this->around(Hook::Size, [this] { Base::onSizeChanged(); });
    }
    void onPressStateChangedToNormal() override
    {
        this->around(Hook::WidgetEvent, [this] { Base::onPressStateChangedToNormal(); });
    }
    void onPressStateChangedToPressed() override
    {
        this->around(Hook::WidgetEvent, [this] { Base::onPressStateChangedToPressed(); });
    }
    void releaseUpEvent() override
    {
        this->around(Hook::WidgetEvent, [this] { Base::releaseUpEvent(); });
    }
    void cancelUpEvent() override
    {
        this->around(Hook::WidgetEvent, [this] { Base::cancelUpEvent(); });
    }
    void adaptRenderers() override
    {
        this->around(Hook::Draw, [this] { Base::adaptRenderers(); });
    }

private:
    void listened() { World::current().listenerCalled(this->id_, this, "its touch listener"); }
};

template <class Base>
class ActingLayout : public ActingWidget<Base> {
public:
    using ActingWidget<Base>::ActingWidget;

    void doLayout() override
    {
        this->around(Hook::Layout, [this] { Base::doLayout(); });
    }
};

// Widget scroll views, lists and page views: the container's moves and the release.
template <class Base>
class ActingScroller : public ActingLayout<Base> {
public:
    using ActingLayout<Base>::ActingLayout;

protected:
    void moveInnerContainer(const engine::Vec2& delta, bool canStartBounceBack) override
    {
        this->around(Hook::Scroll, [&] { Base::moveInnerContainer(delta, canStartBounceBack); });
    }
    void handleReleaseLogic(engine::Touch* touch) override
    {
        this->around(Hook::Touch, [&] { Base::handleReleaseLogic(touch); });
    }
};

// An interval action that does nothing of its own but call out: its start, each step and its
// stop are hooks of the node it runs on. A step on a node outside the running scene is an
// action left live there.
class ActingAction : public engine::ActionInterval {
public:
    static ActingAction* create(float seconds);

    ActingAction* clone() const override { return create(getDuration()); }
    ActingAction* reverse() const override { return create(getDuration()); }
    void startWithTarget(engine::Node* target) override;
    void update(float progress) override;
    void stop() override;

private:
    ActingAction() = default;
};

// A component whose hooks are hooks of its owner: the plain component, or a layout component.
template <class Base>
class ActingComponentOf : public Base {
public:
    void update(float delta) override
    {
        hook(false);
        Base::update(delta);
    }
    void onEnter() override
    {
        hook(false);
        Base::onEnter();
    }
    void onExit() override
    {
        Base::onExit();
        hook(true);
    }
    void onAdd() override
    {
        Base::onAdd();
        hook(true);
    }
    void onRemove() override
    {
        hook(false);
        Base::onRemove();
    }

protected:
    ActingComponentOf() = default;

private:
    void hook(bool after) { World::current().componentHook(this, this->getOwner(), after); }
};

class ActingComponent : public ActingComponentOf<engine::Component> {
public:
    static ActingComponent* create(const std::string& name);

private:
    ActingComponent() = default;
};

class ActingLayoutComponent : public ActingComponentOf<engine::ui::LayoutComponent> {
public:
    static ActingLayoutComponent* create();

private:
    ActingLayoutComponent() = default;
};

// A tween whose start and stop are hooks of its target, like the acting action's; what it
// hands on is the target's own, when the target is a tween's delegate.
class ActingTween : public engine::ActionTween {
public:
    static ActingTween* create(float seconds, const std::string& key);

    ActingTween* clone() const override;
    ActingTween* reverse() const override { return clone(); }
    void startWithTarget(engine::Node* target) override;
    void stop() override;

private:
    ActingTween() = default;
    std::string key_;
};

// A plain object a caller autoreleases, counted until it goes.
class LooseObject : public engine::Ref {
public:
    LooseObject();
    ~LooseObject() override;
};

// A plain node that is also a tween's delegate: each value a tween hands it is a hook.
class ActingTweenNode : public ActingNode<engine::Node>, public engine::ActionTweenDelegate {
public:
    void tweenValueChanged(float value, const std::string& key) override;
};

}  // namespace callers

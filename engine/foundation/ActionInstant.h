#pragma once

#include <functional>

#include "engine/foundation/Action.h"

namespace engine {

// An action that does its work in one step and is then done.
class ActionInstant : public FiniteTimeAction {
public:
    bool isDone() const override { return done_; }
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    void update(float progress) override;

protected:
    ActionInstant() = default;
    ~ActionInstant() override = default;

    bool done_ = false;
};

// Calls a function once when it is reached.
class CallFunc : public ActionInstant {
public:
    // A member of the selector target, called with no argument.
    using Selector = void (Ref::*)();

    static CallFunc* create(const std::function<void()>& function);
    static CallFunc* create(Ref* selectorTarget, Selector selector);

    CallFunc* clone() const override;
    CallFunc* reverse() const override;
    void update(float progress) override;
    virtual void execute();

    // Replaces the object the selector is called on; always true.
    bool initWithTarget(Ref* selectorTarget);

protected:
    CallFunc() = default;
    ~CallFunc() override;

    Ref* selectorTarget_ = nullptr;  // retained
    Selector selector_ = nullptr;
    std::function<void()> function_;
};

// Calls a function once with the node the action runs on.
class CallFuncN : public CallFunc {
public:
    using SelectorN = void (Ref::*)(Node*);

    static CallFuncN* create(const std::function<void(Node*)>& function);
    static CallFuncN* create(Ref* selectorTarget, SelectorN selector);

    CallFuncN* clone() const override;
    CallFuncN* reverse() const override;
    void execute() override;

protected:
    CallFuncN() = default;
    ~CallFuncN() override = default;

    SelectorN selectorN_ = nullptr;
    std::function<void(Node*)> functionN_;
};

}  // namespace engine

#pragma once

#include <initializer_list>

#include "engine/foundation/Action.h"

namespace engine {

// An action that runs over a duration and turns the time passed into a progress from 0 to 1.
class ActionInterval : public FiniteTimeAction {
public:
    // Shortest duration in seconds; shorter ones (0 included) are raised to it, so every
    // interval finishes on its first step at the latest.
    static constexpr float kMinimumDuration = 1e-6f;

    ActionInterval* clone() const override { return nullptr; }
    ActionInterval* reverse() const override { return nullptr; }
    bool isDone() const override { return done_; }
    void startWithTarget(Node* target) override;
    // The first step counts as kMinimumDuration whatever dt is; the last update receives
    // exactly 1.
    void step(float dt) override;

    // Seconds counted so far.
    float getElapsed() const { return elapsed_; }

    bool initWithDuration(float duration);

protected:
    ActionInterval() = default;
    ~ActionInterval() override = default;

    float elapsed_ = 0.0f;
    bool firstTick_ = true;
    bool done_ = false;
};

// Runs two actions one after the other; longer chains are nested pairs.
class Sequence : public ActionInterval {
public:
    // The actions up to the first null, in running order; null when the first is null.
    template <class... Actions>
    static Sequence* create(FiniteTimeAction* first, Actions... rest)
    {
        return createFromList({first, static_cast<FiniteTimeAction*>(rest)...});
    }
    static Sequence* createWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second);

    Sequence* clone() const override;
    Sequence* reverse() const override;
    bool isDone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float progress) override;

    bool initWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second);

protected:
    Sequence() = default;
    ~Sequence() override;

private:
    static Sequence* createFromList(std::initializer_list<FiniteTimeAction*> actions);

    FiniteTimeAction* actions_[2] = {nullptr, nullptr};  // retained, in running order
    float split_ = 0.0f;       // the first action's share of the whole duration
    int last_ = -1;            // index of the action updated last; -1 before the first update
    unsigned int starts_ = 0;  // times started, to see a restart from inside an update
};

// Repeats an interval action without end, carrying each cycle's overshoot into the next.
class RepeatForever : public ActionInterval {
public:
    static RepeatForever* create(ActionInterval* action);

    RepeatForever* clone() const override;
    RepeatForever* reverse() const override;
    bool isDone() const override { return false; }
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    void update(float progress) override;

    ActionInterval* getInnerAction() const { return innerAction_; }
    bool initWithAction(ActionInterval* action);

protected:
    RepeatForever() = default;
    ~RepeatForever() override;

private:
    ActionInterval* innerAction_ = nullptr;  // retained
};

// Waits its duration and does nothing else.
class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float duration);

    DelayTime* clone() const override;
    DelayTime* reverse() const override;
    void update(float progress) override;

protected:
    DelayTime() = default;
    ~DelayTime() override = default;
};

}  // namespace engine

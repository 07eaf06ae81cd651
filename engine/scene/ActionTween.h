#pragma once

#include <string>

#include "engine/foundation/ActionInterval.h"

namespace engine {

// What a tween drives: a node that also derives from this receives the tweened value, with
// the tween's key, on every step.
class ActionTweenDelegate {
public:
    virtual ~ActionTweenDelegate() = default;
    virtual void tweenValueChanged(float value, const std::string& key) = 0;
};

// Moves a named value from one number to another over the duration and hands each step's
// value to its target, which must be an ActionTweenDelegate (other targets are left alone).
class ActionTween : public ActionInterval {
public:
    static ActionTween* create(float duration, const std::string& key, float from, float to);

    ActionTween* clone() const override;
    ActionTween* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float progress) override;

    bool initWithDuration(float duration, const std::string& key, float from, float to);

protected:
    ActionTween() = default;
    ~ActionTween() override = default;

private:
    std::string key_;
    float from_ = 0.0f;
    float to_ = 0.0f;
    ActionTweenDelegate* delegate_ = nullptr;  // weak: the target, held by the action manager
};

}  // namespace engine

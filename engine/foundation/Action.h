#pragma once

#include <string>

#include "engine/foundation/Clonable.h"
#include "engine/foundation/Ref.h"

namespace engine {

class Node;

// Something that changes a node over time, or does one thing once, while the action manager
// steps it every frame. A running action belongs to one node; clone it to run it elsewhere.
class Action : public Ref, public Clonable {
public:
    static constexpr int INVALID_TAG = -1;

    virtual std::string description() const;
    // A fresh copy, autoreleased; null for kinds that cannot be copied.
    Action* clone() const override;
    // The opposite action, autoreleased; null for kinds that have none.
    virtual Action* reverse() const;
    virtual bool isDone() const;
    virtual void startWithTarget(Node* target);
    virtual void stop();
    // Advances by dt seconds.
    virtual void step(float dt);
    // Applies the progress, 0 at the start and 1 at the end.
    virtual void update(float progress);

    Node* getTarget() const { return target_; }
    void setTarget(Node* target) { target_ = target; }
    Node* getStartTarget() const { return startTarget_; }
    void setStartTarget(Node* startTarget) { startTarget_ = startTarget; }
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    unsigned int getFlags() const { return flags_; }
    void setFlags(unsigned int flags) { flags_ = flags; }

protected:
    Action();
    ~Action() override;

    // weak: the action manager retains the node while the action runs on it
    Node* startTarget_ = nullptr;
    // weak: as above; null once stopped
    Node* target_ = nullptr;
    int tag_ = INVALID_TAG;
    unsigned int flags_ = 0;
    int scriptType_ = 0;
};

// An action with a length in seconds.
class FiniteTimeAction : public Action {
public:
    float getDuration() const { return duration_; }
    void setDuration(float duration) { duration_ = duration; }

    FiniteTimeAction* clone() const override { return nullptr; }
    FiniteTimeAction* reverse() const override { return nullptr; }

protected:
    FiniteTimeAction() = default;
    ~FiniteTimeAction() override = default;

    float duration_ = 0.0f;  // seconds
};

// Does nothing and is done at once; pads a sequence of one action.
class ExtraAction : public FiniteTimeAction {
public:
    static ExtraAction* create();

    ExtraAction* clone() const override;
    ExtraAction* reverse() const override;
    void step(float dt) override;
    void update(float progress) override;

protected:
    ExtraAction() = default;
    ~ExtraAction() override = default;
};

}  // namespace engine

#pragma once

#include "engine/foundation/EventListener.h"

#include <functional>
#include <vector>

namespace engine {

class Touch;

// Offered each touch on its own; a true answer from onTouchBegan claims the touch, and only
// claimed touches reach the other three callbacks.
class EventListenerTouchOneByOne : public EventListener {
public:
    static const std::string LISTENER_ID;

    static EventListenerTouchOneByOne* create();

    bool checkAvailable() override;
    // Copies the callbacks and the swallow flag; the clone claims nothing.
    EventListenerTouchOneByOne* clone() override;

    // A swallowing listener that claims a touch keeps it from every listener after it.
    void setSwallowTouches(bool needSwallow) { needSwallow_ = needSwallow; }
    bool isSwallowTouches() const { return needSwallow_; }

    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;

    // Kept by the dispatcher: touches claimed and not yet ended or cancelled.
    std::vector<Touch*>& getClaimedTouches() { return claimedTouches_; }
    const std::vector<Touch*>& getClaimedTouches() const { return claimedTouches_; }
    // Claimed touches the listener stopped hearing when it was paused or disabled; each is
    // cancelled for it when the touch ends.
    std::vector<Touch*>& getInterruptedTouches() { return interruptedTouches_; }
    const std::vector<Touch*>& getInterruptedTouches() const { return interruptedTouches_; }
    // Takes the touch out of the interrupted touches (and, when asked, the claimed ones);
    // true when it was there.
    bool dropClaim(Touch* touch, bool alsoListening);

protected:
    EventListenerTouchOneByOne();
    ~EventListenerTouchOneByOne() override;
    bool init();
    void interruptClaims() override;
    void forgetClaims() override;

private:
    std::vector<Touch*> claimedTouches_;      // weak: compared by pointer only
    std::vector<Touch*> interruptedTouches_;  // weak: compared by pointer only
    bool needSwallow_ = false;
};

// Offered every touch of an event at once (minus those a one-by-one listener swallowed).
class EventListenerTouchAllAtOnce : public EventListener {
public:
    static const std::string LISTENER_ID;

    static EventListenerTouchAllAtOnce* create();

    bool checkAvailable() override;
    EventListenerTouchAllAtOnce* clone() override;

    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesBegan;
    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesMoved;
    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesEnded;
    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesCancelled;

protected:
    EventListenerTouchAllAtOnce();
    ~EventListenerTouchAllAtOnce() override;
    bool init();
};

}  // namespace engine

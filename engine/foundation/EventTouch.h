#pragma once

#include "engine/foundation/Event.h"

#include <cstdint>
#include <vector>

namespace engine {

class Touch;

// One platform touch callback's worth of touches, all in the same phase.
class EventTouch : public Event {
public:
    enum class EventCode : int32_t {
        BEGAN = 0,
        MOVED = 1,
        ENDED = 2,
        CANCELLED = 3,
    };

    // The most fingers the GL view tracks at once: its touch slots.
    static constexpr int kMaxTouches = 15;

    EventTouch();
    ~EventTouch() override;

    EventCode getEventCode() const { return eventCode_; }
    void setEventCode(EventCode code) { eventCode_ = code; }

    const std::vector<Touch*>& getTouches() const { return touches_; }
    // The source fills the touches before dispatching.
    void setTouches(const std::vector<Touch*>& touches) { touches_ = touches; }
    void addTouch(Touch* touch) { touches_.push_back(touch); }
    void clearTouches() { touches_.clear(); }

private:
    EventCode eventCode_ = EventCode::BEGAN;
    std::vector<Touch*> touches_;  // weak: the GL view owns the touches
};

}  // namespace engine

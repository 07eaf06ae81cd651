#pragma once

#include "engine/foundation/Event.h"

#include <string>

namespace engine {

// A named notification; the name is also the listener id its listeners register under.
class EventCustom : public Event {
public:
    explicit EventCustom(const std::string& eventName);
    ~EventCustom() override;

    const std::string& getEventName() const { return eventName_; }
    void setUserData(void* data) { userData_ = data; }
    void* getUserData() const { return userData_; }

private:
    void* userData_ = nullptr;  // weak: whatever the dispatching code passes
    std::string eventName_;
};

}  // namespace engine

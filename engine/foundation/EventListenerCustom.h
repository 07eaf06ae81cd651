/*
 * Declares the listener for named custom events. Its listener id is the name given to create, and
 * it is available only while onCustomEvent is set.
 */
#pragma once

#include "engine/foundation/EventListener.h"

#include <functional>
#include <string>

namespace engine {

class EventCustom;

// Receives the custom events whose name equals its listener id.
class EventListenerCustom : public EventListener {
public:
    // Returns null only when allocation fails. An empty callback still produces a listener, which
    // checkAvailable then rejects.
    static EventListenerCustom* create(const std::string& eventName,
                                       const std::function<void(EventCustom*)>& callback);

    bool checkAvailable() override;
    EventListenerCustom* clone() override;

    std::function<void(EventCustom*)> onCustomEvent;

protected:
    EventListenerCustom();
    ~EventListenerCustom() override;
    bool init(const std::string& eventName, const std::function<void(EventCustom*)>& callback);
};

}  // namespace engine

#pragma once

#include "engine/foundation/EventListenerTouch.h"

namespace engine {
class Event;
class Touch;
}  // namespace engine

// A swallowing one-by-one touch listener whose four callbacks call the target's virtual
// onTouchBegan, onTouchMoved, onTouchEnded and onTouchCancelled (so overrides are reached).
template <class Target>
engine::EventListenerTouchOneByOne* makeSwallowingTouchListener(Target* target)
{
    using engine::Event;
    using engine::Touch;
    engine::EventListenerTouchOneByOne* listener = engine::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [target](Touch* touch, Event* event) {
        return target->onTouchBegan(touch, event);
    };
    listener->onTouchMoved = [target](Touch* touch, Event* event) {
        target->onTouchMoved(touch, event);
    };
    listener->onTouchEnded = [target](Touch* touch, Event* event) {
        target->onTouchEnded(touch, event);
    };
    listener->onTouchCancelled = [target](Touch* touch, Event* event) {
        target->onTouchCancelled(touch, event);
    };
    return listener;
}

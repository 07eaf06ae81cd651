/*
 * Hands a function to the frames' queue and acts on the state it reports: queued, run at once when
 * unattended, or answered false when closed.
 */
#include "game/services/MainThread.h"

#include "engine/foundation/MainThreadQueue.h"

bool performInMainThread(std::function<void()> function)
{
    using State = engine::MainThreadQueue::State;
    switch (engine::MainThreadQueue::frames().post(std::move(function))) {
    case State::kOpen:
        return true;
    case State::kUnattended:
        function();
        return true;
    case State::kClosed:
        break;
    }
    return false;
}

#include "game/services/MainThread.h"

#include "engine/foundation/Director.h"
#include "engine/foundation/Scheduler.h"

void performInMainThread(std::function<void()> function)
{
    engine::Director* director = engine::Director::getInstanceIfExists();
    engine::Scheduler* scheduler = director != nullptr ? director->getScheduler() : nullptr;
    if (scheduler == nullptr) {
        function();
        return;
    }
    scheduler->performFunctionInMainThread(std::move(function));
}

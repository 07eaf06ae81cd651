#pragma once

#include <functional>

// Queues the function to run on the main thread during the next frame, through the director's
// scheduler; without a director (nothing drives frames) it runs at once. Any thread.
void performInMainThread(std::function<void()> function);

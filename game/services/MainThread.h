#pragma once

#include <functional>

// Queues the function to run on the main thread during the next frame, through the engine's
// frames' queue (engine::MainThreadQueue::frames()), never through the director, so any thread
// may call it at any time, the director's end included. Without a director (nothing drives
// frames) it runs at once; while a director ends it is dropped unrun, its answer moot: the
// program is ending. Returns whether it was queued or run.
bool performInMainThread(std::function<void()> function);

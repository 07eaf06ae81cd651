#pragma once

#include "engine/foundation/Director.h"
#include "tests/support/Waiting.h"

#include <functional>

namespace testsupport {

// Ends the director through its main loop, as the platform's frame driver does.
void endThroughTheMainLoop(engine::Director* director);

// Runs the hook on the main thread at the last step of the director's end, once the director
// has let go of its scheduler: as its event dispatcher goes it drops a listener that the
// notification node added as it left, and the hook runs as that listener's callback goes.
void atTheDirectorsLastStep(engine::Director* director, std::function<void()> hook);

// Ends the director through its main loop, letting the worker do its part at the last step of
// the end (joined there), then runs the frames of a director made afterwards.
void endWithTheWorkerAtTheLastStep(engine::Director* director, WorkerAt& worker);

// Runs a scene whose exit calls the hook, then ends the director through its main loop: the
// hook runs as the scene graph leaves, the end already under way.
void endWithAHookAsTheSceneLeaves(engine::Director* director, std::function<void()> hook);

// Makes a director once another has ended, runs two of its frames and ends it: whatever the
// ended director left behind must not run in them.
void framesOfTheNextDirector();

}  // namespace testsupport

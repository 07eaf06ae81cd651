#pragma once

#include "engine/foundation/Director.h"
#include "tests/support/FakeGLView.h"

#include <gtest/gtest.h>

namespace testsupport {

// A director with a fake GL view (so its event dispatcher is enabled), ended and purged
// through its own main loop after each test, as the platform would.
class DirectorFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs the scene and draws one frame, so it is the running scene.
    void runScene(engine::Scene* scene);
    // One frame with the given delta in seconds.
    void frame(float dt = 1.0f / 60.0f);

    engine::Director* director = nullptr;
    FakeGLView* view = nullptr;  // retained
};

}  // namespace testsupport

/*
 * A gtest fixture that gives each test the director with a retained fake GL view. It ends the
 * director through its main loop afterwards, then drains the current autorelease pool before
 * releasing the view.
 */
#include "tests/support/DirectorFixture.h"

#include "engine/foundation/AutoreleasePool.h"
#include "engine/foundation/PoolManager.h"

namespace testsupport {

void DirectorFixture::SetUp()
{
    director = engine::Director::getInstance();
    ASSERT_NE(director, nullptr);
    view = FakeGLView::create();
    // Retained so the view survives the pool clear in TearDown and is released only afterwards.
    view->retain();
    director->setOpenGLView(view);
}

void DirectorFixture::TearDown()
{
    // The director is ended only if it still exists, since a test may already have ended it.
    if (engine::Director::getInstanceIfExists() != nullptr) {
        director->end();
        director->mainLoop();
    }
    director = nullptr;
    // Autoreleased objects from the test are freed here, before the view is released.
    engine::PoolManager::getInstance()->getCurrentPool()->clear();
    if (view != nullptr) {
        view->release();
        view = nullptr;
    }
}

void DirectorFixture::runScene(engine::Scene* scene)
{
    director->runWithScene(scene);
    frame();
}

void DirectorFixture::frame(float dt)
{
    director->mainLoop(dt);
}

}  // namespace testsupport

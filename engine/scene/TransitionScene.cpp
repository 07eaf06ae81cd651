#include "engine/scene/TransitionScene.h"

#include "engine/foundation/Director.h"
#include "engine/foundation/EventDispatcher.h"
#include "engine/foundation/Log.h"

namespace engine {

namespace {

// Back to the untransformed state a scene runs in.
void resetScene(Scene* scene, bool visible)
{
    scene->setVisible(visible);
    scene->setPosition(0.0f, 0.0f);
    scene->setScale(1.0f);
    scene->setRotation(0.0f);
    scene->setAdditionalTransform(nullptr);
}

}  // namespace

TransitionScene::~TransitionScene()
{
    if (inScene_ != nullptr) {
        inScene_->release();
    }
    if (outScene_ != nullptr) {
        outScene_->release();
    }
}

bool TransitionScene::initWithDuration(float duration, Scene* scene)
{
    Director* director = Director::getInstance();
    if (scene == nullptr) {
        log("TransitionScene::initWithDuration: the incoming scene is null");
        return false;
    }
    if (scene == director->getRunningScene()) {
        log("TransitionScene::initWithDuration: the incoming scene %p is the running scene",
            static_cast<void*>(scene));
        return false;
    }
    if (!Scene::init()) {
        return false;
    }
    duration_ = duration;
    inScene_ = scene;
    inScene_->retain();
    outScene_ = director->getRunningScene();
    if (outScene_ == nullptr) {
        outScene_ = Scene::create();
        if (outScene_ == nullptr) {
            return false;
        }
        enterUnlessRunning(outScene_);
    }
    outScene_->retain();
    sceneOrder();
    return true;
}

void TransitionScene::sceneOrder()
{
    isInSceneOnTop_ = true;
}

void TransitionScene::draw(Renderer* renderer, const Mat4& transform, uint32_t flags)
{
    Scene::draw(renderer, transform, flags);
    if (!standsIn_) {
        return;
    }
    if (isInSceneOnTop_) {
        outScene_->visit(renderer, transform, flags);
        inScene_->visit(renderer, transform, flags);
    } else {
        inScene_->visit(renderer, transform, flags);
        outScene_->visit(renderer, transform, flags);
    }
}

void TransitionScene::onEnter()
{
    Scene::onEnter();
    // Decided at the enter, not at the exit: by its exit the director may run another scene
    // already, and this transition still has to stop the scenes it started.
    standsIn_ = Director::getInstance()->getRunningScene() == this;
    if (!standsIn_) {
        return;
    }
    getEventDispatcher()->setEnabled(false);
    if (outScene_->isRunning()) {
        outScene_->onExitTransitionDidStart();
    }
    enterUnlessRunning(inScene_);
}

void TransitionScene::onExit()
{
    Scene::onExit();
    if (!standsIn_) {
        return;
    }
    getEventDispatcher()->setEnabled(true);
    // Only what still runs is told: a transition told of its exit without having run (the
    // director's notification node at its end) or told twice stands in for nothing, and
    // a scene another holder has stopped meanwhile has heard its exit.
    exitIfRunning(outScene_);
    if (!inSceneTakesOver()) {
        // Ended before the incoming scene took over (the director ended, or another change
        // replaced this transition or the scene it handed over): it leaves with the
        // transition, which alone had entered it.
        exitIfRunning(inScene_);
    } else if (inScene_->isRunning()) {
        inScene_->onEnterTransitionDidFinish();
    }
}

void TransitionScene::cleanup()
{
    Scene::cleanup();
    if (!standsIn_) {
        return;
    }
    Director* director = Director::getInstance();
    if (inSceneTakesOver()) {
        if (handedOver_ ? isSendCleanupToScene_ : director->isSendCleanupToScene()) {
            outScene_->cleanup();
        }
        return;
    }
    // Nobody else will stop the actions and timers of the scenes this transition was still
    // running; a node with a running action is held by the action manager it holds itself.
    if (director->isSendCleanupToScene()) {
        outScene_->cleanup();
    }
    inScene_->cleanup();
}

bool TransitionScene::inSceneTakesOver() const
{
    // The director makes the scene that replaces this one the running scene before this one
    // exits.
    return Director::getInstance()->getRunningScene() == inScene_;
}

void TransitionScene::finish()
{
    if (!standsIn_) {
        return;
    }
    resetScene(inScene_, true);
    resetScene(outScene_, false);
    schedule(static_cast<SchedulerSelector>(&TransitionScene::setNewScene), 0.0f);
}

void TransitionScene::setNewScene(float /*dt*/)
{
    unschedule(static_cast<SchedulerSelector>(&TransitionScene::setNewScene));
    Director* director = Director::getInstance();
    if (director->getRunningScene() != this) {
        // Another change replaced this transition (or made it the outgoing scene of the
        // next one) before its end: that change decides what runs next.
        return;
    }
    isSendCleanupToScene_ = director->isSendCleanupToScene();
    handedOver_ = true;
    director->replaceScene(inScene_);
    outScene_->setVisible(true);
}

void TransitionScene::hideOutShowIn()
{
    if (!standsIn_) {
        return;
    }
    inScene_->setVisible(true);
    outScene_->setVisible(false);
}

}  // namespace engine

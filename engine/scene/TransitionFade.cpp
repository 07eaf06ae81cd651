#include "engine/scene/TransitionFade.h"

#include <new>

#include "engine/foundation/ActionInstant.h"
#include "engine/foundation/ActionInterval.h"
#include "engine/scene/FadeTo.h"
#include "engine/scene/LayerColor.h"

namespace engine {

TransitionFade* TransitionFade::create(float duration, Scene* scene, const Color3B& color)
{
    auto* transition = new (std::nothrow) TransitionFade();
    if (transition != nullptr && transition->initWithDuration(duration, scene, color)) {
        transition->autorelease();
        return transition;
    }
    delete transition;
    return nullptr;
}

TransitionFade* TransitionFade::create(float duration, Scene* scene)
{
    return create(duration, scene, Color3B::BLACK);
}

bool TransitionFade::initWithDuration(float duration, Scene* scene, const Color3B& color)
{
    if (!TransitionScene::initWithDuration(duration, scene)) {
        return false;
    }
    color_ = Color4B(color.r, color.g, color.b, 0);
    return true;
}

void TransitionFade::onEnter()
{
    TransitionScene::onEnter();
    LayerColor* layer = LayerColor::create(color_);
    if (layer == nullptr) {
        // Without the colour layer the swap still has to happen.
        hideOutShowIn();
        finish();
        return;
    }
    inScene_->setVisible(false);
    addChild(layer, 2, kSceneFadeTag);
    Node* fade = getChildByTag(kSceneFadeTag);
    const float half = duration_ / 2.0f;
    fade->runAction(
        Sequence::create(FadeIn::create(half), CallFunc::create([this] { hideOutShowIn(); }),
                         FadeOut::create(half), CallFunc::create([this] { finish(); }), nullptr));
}

void TransitionFade::onExit()
{
    TransitionScene::onExit();
    // With its cleanup: a transition that ends before its fade does (the director ended) must
    // stop the fade, whose action would otherwise keep the layer, and through it the action
    // manager, alive.
    removeChildByTag(kSceneFadeTag, true);
}

}  // namespace engine

/*
 * Launches the game: it checks for a view, picks the art set whose largest texture side the GPU
 * can hold (refusing the start through AppController when none fits), then sets the frame
 * interval, design resolution, content scale and search path from that choice, and runs the
 * splash. After each scene change, a listener asks the texture cache to drop unused textures.
 * Going to the background stops the frame loop and pauses music and effects; coming back resumes
 * them. The art is chosen before the scale and search path are set and before the splash is made.
 */
#include "game/app/AppDelegate.h"

#include "engine/audio/SDSoundEngine.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/foundation/Configuration.h"
#include "engine/foundation/Director.h"
#include "engine/foundation/EventDispatcher.h"
#include "engine/foundation/Log.h"
#include "engine/renderer/TextureCache.h"
#include "engine/platform/FileUtils.h"
#include "game/app/AppController.h"
#include "game/app/ArtChoice.h"
#include "game/app/Splash.h"

using engine::Director;

AppDelegate::AppDelegate() = default;

// The sound engine is also ended in AppController::run once the application's run returns.
AppDelegate::~AppDelegate()
{
    engine::audio::SimpleAudioEngine::end();
}

void AppDelegate::initGLContextAttrs()
{
    engine::GLContextAttrs attrs;
    attrs.redBits = 8;
    attrs.greenBits = 8;
    attrs.blueBits = 8;
    attrs.alphaBits = 8;
    attrs.depthBits = 24;
    attrs.stencilBits = 8;
    attrs.multisamplingCount = 0;
    engine::GLView::setGLContextAttrs(attrs);
}

engine::ResolutionPolicy AppDelegate::policyForWindow(const engine::Size& window, bool tablet)
{
    // A zero width gives a ratio of 0, which falls to fixed height. Example: 320 by 480 gives 1.5,
    // above 1.34, so fixed width unless on a tablet; 768 by 1024 gives 1.333, so fixed height.
    const float ratio = window.width > 0.0f ? window.height / window.width : 0.0f;
    engine::log("ratio : %f", ratio);
    return ratio <= kFixedHeightRatio || tablet ? engine::ResolutionPolicy::FIXED_HEIGHT
                                                : engine::ResolutionPolicy::FIXED_WIDTH;
}

bool AppDelegate::applicationDidFinishLaunching()
{
    Director* director = Director::getInstance();
    if (director->getOpenGLView() == nullptr) {
        engine::log("AppDelegate: no view to draw into (%s)", kWindowName);
        return false;
    }
    // The art the GL context can hold, chosen before anything of the player's is opened: with
    // none, the start ends here.
    const bool tablet = getTargetPlatform() == Platform::IPAD;
    const engine::Configuration* gpu = engine::Configuration::getInstance();
    // With no configuration the limit is 0, and choose then accepts the first candidate with
    // images in the bundle.
    const int maxTextureSize = gpu != nullptr ? gpu->getMaxTextureSize() : 0;
    const artchoice::Choice art = artchoice::choose(artchoice::candidatesFor(tablet),
                                                    maxTextureSize, artchoice::largestTextureSide);
    // Fits is false only when some folder had images and each folder found needed more than the
    // GPU holds; the choice then names the smallest need, for the refusal message.
    if (!art.fits) {
        AppController::getInstance()->refuseToStart(artchoice::refusal(art, maxTextureSize));
        return false;
    }
    engine::log("AppDelegate: the art of %s, textures up to %d pixels a side (the GPU holds %d)",
                art.art.folder.c_str(), art.needs, maxTextureSize);

    // The sound engine is first made by the boot, after the splash's sheets; its device opens
    // meanwhile, while the splash draws.
    engine::audio::SDSoundEngine::openDeviceAhead();
    AppController::getInstance()->applicationDidFinishLaunching();
    director->setAnimationInterval(kFrameInterval);

    const engine::ResolutionPolicy policy = policyForWindow(director->getWinSize(), tablet);
    director->getOpenGLView()->setDesignResolutionSize(kDesignWidth, kDesignHeight, policy);
    // The content scale is 4 for the tablet folder and 2 for the phone folder.
    director->setContentScaleFactor(art.art.contentScale);
    engine::FileUtils::getInstance()->setSearchPaths({art.art.folder});

    // A scene that goes takes its art with it: what no other screen uses is given back.
    director->getEventDispatcher()->addCustomEventListener(
        Director::EVENT_AFTER_SET_NEXT_SCENE, [director](engine::EventCustom*) {
            // The cache may be absent; the lambda captures the director pointer by value.
            if (engine::TextureCache* cache = director->getTextureCache()) {
                cache->removeUnusedTexturesSoon();
            }
        });

    engine::Scene* splash = Splash::createScene();
    if (splash == nullptr) {
        return false;
    }
    director->runWithScene(splash);
    return true;
}

void AppDelegate::applicationDidEnterBackground()
{
    Director::getInstance()->stopAnimation();
    engine::audio::SimpleAudioEngine* audio = engine::audio::SimpleAudioEngine::getInstance();
    audio->pauseBackgroundMusic();
    audio->pauseAllEffects();
}

void AppDelegate::applicationWillEnterForeground()
{
    Director::getInstance()->startAnimation();
    engine::audio::SimpleAudioEngine* audio = engine::audio::SimpleAudioEngine::getInstance();
    audio->resumeBackgroundMusic();
    audio->resumeAllEffects();
    // AppController asks for tracking permission only the first time, so this repeated call only
    // logs once.
    AppController::getInstance()->applicationDidBecomeActive();
}

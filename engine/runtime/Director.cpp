#include "engine/foundation/Director.h"

#include "engine/audio/SDAudioManager.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/builtin/BuiltinImages.h"
#include "engine/foundation/AsyncTaskPool.h"
#include "engine/foundation/AutoreleasePool.h"
#include "engine/foundation/CallbackGuards.h"
#include "engine/foundation/Configuration.h"
#include "engine/foundation/EventCustom.h"
#include "engine/foundation/EventDispatcher.h"
#include "engine/foundation/Lasting.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/MainThreadQueue.h"
#include "engine/foundation/ObjectFactory.h"
#include "engine/foundation/PoolManager.h"
#include "engine/foundation/SceneChanges.h"
#include "engine/foundation/Scheduler.h"
#include "engine/foundation/ScriptEngineManager.h"
#include "engine/foundation/Value.h"
#include "engine/foundation/Vec3.h"
#include "engine/foundation/Vec4.h"
#include "engine/network/HttpClient.h"
#include "engine/platform/Application.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/GLView.h"
#include "engine/platform/Image.h"
#include "engine/platform/UserDefault.h"
#include "engine/renderer/FrameBuffer.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/GLProgramStateCache.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/RenderState.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "engine/runtime/Console.h"
#include "engine/runtime/DirectorRenderHost.h"
#include "engine/scene/ActionManager.h"
#include "engine/scene/AnimationCache.h"
#include "engine/scene/BMFontConfiguration.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/FontAtlasCache.h"
#include "engine/scene/FontFreeType.h"
#include "engine/scene/LabelAtlas.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/TransitionScene.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <limits>
#include <new>

namespace engine {

namespace {

// Owned: one reference, dropped by purgeDirector. Cleared as the director's destruction
// begins, before anything it owns goes. Read from any thread (the frame driver's helpers, the
// log's callers), though only the thread that runs the frames may use what it points to.
std::atomic<Director*> gDirector{nullptr};
// Set from the start of a director's destruction until what it let go of has gone: getInstance
// then makes no other.
std::atomic<bool> gDestroying{false};

// The eye distance of the 3D projection is the window height over this (2 x tan 30 degrees).
constexpr float kZEyeDivisor = 1.1547005f;
constexpr float kFieldOfView = 60.0f;
constexpr float kPerspectiveNear = 10.0f;
constexpr float kOrthographicNear = -1024.0f;
constexpr float kOrthographicFar = 1024.0f;
// The statistics show the frame rate averaged over this many seconds.
constexpr float kStatsInterval = 0.5f;
// The statistics glyph strip: cells of 12 x 32 texels for the codes from '.' up.
constexpr int kStatsGlyphWidth = 12;
constexpr int kStatsGlyphHeight = 32;
constexpr int kStatsFirstGlyph = '.';
// Distance between the statistics lines, in pixels.
constexpr float kStatsLineSpacing = 22.0f;
constexpr size_t kStatsTextSize = 64;
const char* const kStatsTextureKey = "/engine_fps_images";
// Weight of the newest frame in the smoothed seconds per frame.
constexpr float kSecondsPerFrameSmoothing = 0.1f;
constexpr int kDefaultFps = 60;

}  // namespace

const char* Director::EVENT_PROJECTION_CHANGED = "director_projection_changed";
const char* Director::EVENT_BEFORE_SET_NEXT_SCENE = "director_before_set_next_scene";
const char* Director::EVENT_AFTER_SET_NEXT_SCENE = "director_after_set_next_scene";
const char* Director::EVENT_AFTER_DRAW = "director_after_draw";
const char* Director::EVENT_BEFORE_DRAW = "director_before_draw";
const char* Director::EVENT_AFTER_VISIT = "director_after_visit";
const char* Director::EVENT_BEFORE_UPDATE = "director_before_update";
const char* Director::EVENT_AFTER_UPDATE = "director_after_update";
const char* Director::EVENT_RESET = "director_reset";

Director* Director::getInstance()
{
    Director* director = gDirector.load();
    if (director == nullptr) {
        if (gDestroying.load()) {
            // Code run by the destruction (a destructor, a callback going) finds no director,
            // rather than one made as the program ends.
            log("Director::getInstance: the director is being destroyed; none is made");
            return nullptr;
        }
        // The drawing code asks the director through this host; it answers standalone again
        // once the director is gone.
        static Lasting<DirectorRenderHost> directorHost;
        setDefaultRenderHost(directorHost.get());
        director = new (std::nothrow) Director();
        gDirector = director;
        if (director != nullptr) {
            director->init();
        }
    }
    return director;
}

Director* Director::getInstanceIfExists()
{
    return gDirector.load();
}

Director::Director() = default;

bool Director::init()
{
    setDefaultValues();
    scenesStack_.reserve(kReservedScenes);
    lastUpdate_ = Clock::now();

    console_ = new (std::nothrow) Console();
    // Lines logged on any thread reach the console by its sink alone, never through the
    // director: the destructor removes the sink, which waits for the calls under way, before
    // the console goes.
    if (console_ != nullptr) {
        Console* console = console_;
        consoleLogSink_ = addLogSink([console](const char* text) { console->log(text); });
    }

    // Other threads hand their work to the frames' queue, which outlives every director; this
    // director runs it from now until its end closes it.
    scheduler_ = new (std::nothrow) Scheduler(&MainThreadQueue::frames());
    MainThreadQueue::frames().open();
    AsyncTaskPool::reopen();
    actionManager_ = new (std::nothrow) ActionManager();
    if (scheduler_ == nullptr || actionManager_ == nullptr) {
        return false;
    }
    scheduleActionManager();
    eventDispatcher_ = new (std::nothrow) EventDispatcher();

    eventProjectionChanged_ = new (std::nothrow) EventCustom(EVENT_PROJECTION_CHANGED);
    eventBeforeDraw_ = new (std::nothrow) EventCustom(EVENT_BEFORE_DRAW);
    eventAfterDraw_ = new (std::nothrow) EventCustom(EVENT_AFTER_DRAW);
    eventAfterVisit_ = new (std::nothrow) EventCustom(EVENT_AFTER_VISIT);
    eventBeforeUpdate_ = new (std::nothrow) EventCustom(EVENT_BEFORE_UPDATE);
    eventAfterUpdate_ = new (std::nothrow) EventCustom(EVENT_AFTER_UPDATE);
    eventResetDirector_ = new (std::nothrow) EventCustom(EVENT_RESET);
    eventBeforeSetNextScene_ = new (std::nothrow) EventCustom(EVENT_BEFORE_SET_NEXT_SCENE);
    eventAfterSetNextScene_ = new (std::nothrow) EventCustom(EVENT_AFTER_SET_NEXT_SCENE);
    for (EventCustom* event :
         {eventProjectionChanged_, eventBeforeDraw_, eventAfterDraw_, eventAfterVisit_,
          eventBeforeUpdate_, eventAfterUpdate_, eventBeforeSetNextScene_,
          eventAfterSetNextScene_}) {
        if (event != nullptr) {
            event->setUserData(this);
        }
    }

    initTextureCache();
    initMatrixStack();
    renderer_ = new (std::nothrow) Renderer();
    RenderState::StateBlock::initialize();
    return eventDispatcher_ != nullptr && renderer_ != nullptr;
}

Director::~Director()
{
    // Cleared before anything below goes: from here on nobody finds this director.
    gDestroying = true;
    gDirector = nullptr;
    releaseStatsLabels();
    if (runningScene_ != nullptr) {
        runningScene_->release();
        runningScene_ = nullptr;
    }
    if (notificationNode_ != nullptr) {
        notificationNode_->release();
        notificationNode_ = nullptr;
    }
    if (scheduler_ != nullptr) {
        scheduler_->release();
    }
    if (actionManager_ != nullptr) {
        actionManager_->release();
    }
    for (EventCustom* event :
         {eventProjectionChanged_, eventBeforeDraw_, eventAfterDraw_, eventAfterVisit_,
          eventBeforeUpdate_, eventAfterUpdate_, eventResetDirector_, eventBeforeSetNextScene_,
          eventAfterSetNextScene_}) {
        if (event != nullptr) {
            event->release();
        }
    }
    delete renderer_;
    if (eventDispatcher_ != nullptr) {
        eventDispatcher_->release();
    }
    Image::setTextureCapabilities(nullptr);
    Configuration::destroyInstance();
    // The factory keeps its registrations: they come from static initialisers, which never run
    // again, so a director made later in the same process must still find them.
    ScriptEngineManager::destroyInstance();
    removeLogSink(consoleLogSink_);
    delete console_;
}

void Director::scheduleActionManager()
{
    // Actions change nodes before any other per-frame update sees them.
    scheduler_->scheduleUpdate(actionManager_, Scheduler::kPrioritySystem, false);
    ActionManager* actions = actionManager_;
    scheduler_->setPerFrameIdleCheck(actions, [actions] { return !actions->hasActionsToStep(); });
}

void Director::setDefaultValues()
{
    Configuration* config = Configuration::getInstance();
    if (config == nullptr) {
        animationInterval_ = oldAnimationInterval_ = 1.0f / kDefaultFps;
        return;
    }

    const double fps = config->getValue("engine.fps", Value(kDefaultFps)).asDouble();
    const double interval = fps > 0.0 ? 1.0 / fps : 1.0 / kDefaultFps;
    animationInterval_ = oldAnimationInterval_ = static_cast<float>(interval);

    displayStats_ = config->getValue("engine.display_fps", Value(false)).asBool();

    const std::string projection =
        config->getValue("engine.gl.projection", Value("3d")).asString();
    if (projection == "3d") {
        projection_ = Projection::_3D;
    } else if (projection == "2d") {
        projection_ = Projection::_2D;
    } else if (projection == "custom") {
        projection_ = Projection::CUSTOM;
    }

    const std::string pngFormat =
        config->getValue("engine.texture.pixel_format_for_png", Value("rgba8888")).asString();
    if (pngFormat == "rgba8888") {
        Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::RGBA8888);
    } else if (pngFormat == "rgba4444") {
        Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::RGBA4444);
    } else if (pngFormat == "rgba5551") {
        Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::RGB5A1);
    }
    Image::setPVRImagesHavePremultipliedAlpha(
        config->getValue("engine.texture.pvrv2_has_alpha_premultiplied", Value(false)).asBool());
    Image::setTextureCapabilities(config);
}

void Director::setGLDefaultValues()
{
    GL::blendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    renderer_->setDepthTest(false);
    setProjection(projection_);
}

// ---- GL view

void Director::setOpenGLView(GLView* glView)
{
    if (glView == nullptr || glView == glView_) {
        return;
    }
    // Gathering needs a current context; a view that has none (a test's) skips it.
    Configuration* config = Configuration::getInstance();
    if (config != nullptr && glView->isOpenGLReady()) {
        config->gatherGPUInfo();
    }
    glView->retain();
    if (glView_ != nullptr) {
        glView_->release();
    }
    glView_ = glView;
    glView_->setSceneRenderFunction([](Scene* scene, Renderer* renderer) {
        scene->render(renderer, Mat4::IDENTITY, nullptr);
    });
    SceneChanges::note();
    winSizeInPoints_ = glView_->getDesignResolutionSize();
    statsLabelsDirty_ = true;
    setGLDefaultValues();
    renderer_->initGLView();
    eventDispatcher_->setEnabled(true);
}

// ---- frame loop

void Director::mainLoop(float dt)
{
    deltaTime_ = dt;
    deltaTimePassedByCaller_ = true;
    mainLoop();
}

void Director::mainLoop()
{
    // The frame is the outermost engine call: whatever the frame's call-outs let go of is
    // deleted as it returns, when no engine code is left to read it.
    const OutermostCall frame;
    if (purgeDirectorInNextLoop_) {
        purgeDirectorInNextLoop_ = false;
        // Destroys this director: nothing may follow.
        purgeDirector();
        return;
    }
    if (restartDirectorInNextLoop_) {
        restartDirectorInNextLoop_ = false;
        restartDirector();
        return;
    }
    if (invalid_) {
        return;
    }
    drawScene();
    PoolManager* pools = PoolManager::getInstance();
    if (pools != nullptr && pools->getCurrentPool() != nullptr) {
        pools->getCurrentPool()->clear();
    }
}

void Director::calculateDeltaTime()
{
    if (nextDeltaTimeZero_) {
        deltaTime_ = 0.0f;
        nextDeltaTimeZero_ = false;
        lastUpdate_ = Clock::now();
        return;
    }
    if (!deltaTimePassedByCaller_) {
        const Clock::time_point now = Clock::now();
        const auto micros =
            std::chrono::duration_cast<std::chrono::microseconds>(now - lastUpdate_).count();
        deltaTime_ = static_cast<float>(micros) / 1000000.0f;
        lastUpdate_ = now;
    }
    deltaTime_ = std::max(0.0f, deltaTime_);
}

void Director::dispatchDirectorEvent(EventCustom* event)
{
    if (event != nullptr) {
        eventDispatcher_->dispatchEvent(event);
    }
}

void Director::drawScene()
{
    calculateDeltaTime();

    if (glView_ != nullptr) {
        glView_->pollEvents();
    }

    if (!paused_) {
        dispatchDirectorEvent(eventBeforeUpdate_);
        scheduler_->update(deltaTime_);
        dispatchDirectorEvent(eventAfterUpdate_);
    }

    // Taken after the update, so what its callbacks changed is drawn now; whatever changes
    // from here on shows in the next frame.
    const uint64_t generation = SceneChanges::generation();
    lastFrameHadChanges_ =
        generation != drawnGeneration_ || nextScene_ != nullptr || displayStats_;
    if (drawOnDemand_ && !lastFrameHadChanges_) {
        return;
    }
    drawnGeneration_ = generation;

    renderer_->clear();
    FrameBuffer::clearAllFBOs();

    dispatchDirectorEvent(eventBeforeDraw_);

    if (nextScene_ != nullptr) {
        setNextScene();
    }

    pushMatrix(MatrixStackType::MATRIX_STACK_MODELVIEW);

    if (runningScene_ != nullptr) {
        runningScene_->stepPhysicsAndNavigation(deltaTime_);
        renderer_->clearDrawStats();
        if (glView_ != nullptr) {
            glView_->renderScene(runningScene_, renderer_);
        }
        dispatchDirectorEvent(eventAfterVisit_);
    }

    if (notificationNode_ != nullptr) {
        // Its drawing may set another notification node, letting go of this one.
        RefHold hold(notificationNode_);
        notificationNode_->visit(renderer_, Mat4::IDENTITY, 0);
    }

    // A zero delta (the first frame after a start or resume) has no rate to show.
    frameRate_ = deltaTime_ > 0.0f ? 1.0f / deltaTime_ : 0.0f;

    if (displayStats_) {
        showStats();
    }

    renderer_->render();

    dispatchDirectorEvent(eventAfterDraw_);

    popMatrix(MatrixStackType::MATRIX_STACK_MODELVIEW);

    ++totalFrames_;

    if (glView_ != nullptr) {
        glView_->swapBuffers();
    }

    if (displayStats_) {
        secondsPerFrame_ = kSecondsPerFrameSmoothing * deltaTime_ +
                           (1.0f - kSecondsPerFrameSmoothing) * previousSecondsPerFrame_;
        previousSecondsPerFrame_ = secondsPerFrame_;
    }
}

double Director::secondsUntilWork() const
{
    if (purgeDirectorInNextLoop_ || restartDirectorInNextLoop_) {
        return 0.0;
    }
    constexpr double kNever = std::numeric_limits<double>::infinity();
    if (invalid_) {
        return kNever;  // nothing is drawn until startAnimation, which counts as a change
    }
    if (displayStats_ || nextScene_ != nullptr ||
        SceneChanges::generation() != drawnGeneration_) {
        return 0.0;
    }
    // Paused, the scheduler does not tick: only input brings work.
    return paused_ ? kNever : scheduler_->secondsUntilWork();
}

void Director::skipIdleTime(double seconds)
{
    if (!paused_ && !invalid_ && seconds > 0.0) {
        scheduler_->advanceTimers(static_cast<float>(seconds));
    }
}

void Director::setNextScene()
{
    dispatchDirectorEvent(eventBeforeSetNextScene_);

    // One change ends before the next begins. The scenes' hooks below may ask for another
    // change (a scene that moves on as soon as it has entered, a screen that leaves from its
    // own exit): that one is pending afresh and happens at the next frame. So the pending
    // scene is taken first, and the incoming scene is the running one while the outgoing
    // scene's hooks run, which is what a transition made there leaves from.
    Scene* outgoing = runningScene_;  // the director's reference, dropped below
    Scene* incoming = nextScene_;
    nextScene_ = nullptr;
    if (incoming == nullptr) {
        dispatchDirectorEvent(eventAfterSetNextScene_);
        return;
    }
    const bool cleanupOutgoing = sendCleanupToScene_;
    const bool newIsTransition = dynamic_cast<TransitionScene*>(incoming) != nullptr;
    incoming->retain();
    runningScene_ = incoming;

    if (!newIsTransition && outgoing != nullptr) {
        // One that a transition it stood in for has stopped already hears nothing more.
        if (outgoing->isRunning()) {
            outgoing->onExitTransitionDidStart();
        }
        Node::exitIfRunning(outgoing);
        if (cleanupOutgoing) {
            outgoing->cleanup();
        }
    }
    if (outgoing != nullptr) {
        outgoing->release();
    }

    // A transition has entered its incoming scene already and lets it finish entering as it
    // exits; every other scene (also one that replaced a transition before its end) enters
    // here. A hook that asked for another change meanwhile leaves the incoming scene running
    // until that change.
    if (Node::enterUnlessRunning(incoming) && incoming->isRunning()) {
        incoming->onEnterTransitionDidFinish();
    }

    dispatchDirectorEvent(eventAfterSetNextScene_);
}

void Director::showStats()
{
    if (statsLabelsDirty_) {
        createStatsLabel();
        statsLabelsDirty_ = false;
    }
    ++frames_;
    accumDt_ += deltaTime_;
    if (!displayStats_ || fpsLabel_ == nullptr || drawnBatchesLabel_ == nullptr ||
        drawnVerticesLabel_ == nullptr) {
        return;
    }

    char text[kStatsTextSize];
    if (accumDt_ > kStatsInterval) {
        std::snprintf(text, sizeof(text), "%.1f / %.3f", frames_ / accumDt_, secondsPerFrame_);
        fpsLabel_->setString(text);
        frames_ = 0;
        accumDt_ = 0.0f;
    }
    const int64_t drawCalls = renderer_->getDrawnBatches();
    if (drawCalls != shownDrawCalls_) {
        shownDrawCalls_ = drawCalls;
        std::snprintf(text, sizeof(text), "GL calls:%6lu", static_cast<unsigned long>(drawCalls));
        drawnBatchesLabel_->setString(text);
    }
    const int64_t vertices = renderer_->getDrawnVertices();
    if (vertices != shownVertices_) {
        shownVertices_ = vertices;
        std::snprintf(text, sizeof(text), "GL verts:%6lu", static_cast<unsigned long>(vertices));
        drawnVerticesLabel_->setString(text);
    }

    drawnVerticesLabel_->visit(renderer_, Mat4::IDENTITY, 0);
    drawnBatchesLabel_->visit(renderer_, Mat4::IDENTITY, 0);
    fpsLabel_->visit(renderer_, Mat4::IDENTITY, 0);
}

void Director::createStatsLabel()
{
    std::string fpsText = "00.0";
    std::string drawCallsText = "000";
    std::string verticesText = "00000";
    if (fpsLabel_ != nullptr && drawnBatchesLabel_ != nullptr && drawnVerticesLabel_ != nullptr) {
        fpsText = fpsLabel_->getString();
        drawCallsText = drawnBatchesLabel_->getString();
        verticesText = drawnVerticesLabel_->getString();
    }
    releaseStatsLabels();
    if (textureCache_ == nullptr) {
        return;
    }
    textureCache_->removeTextureForKey(kStatsTextureKey);
    FileUtils* files = FileUtils::getInstance();
    if (files != nullptr) {
        files->purgeCachedEntries();
    }

    // The glyphs are plain white on clear: 4 bits per channel are enough for them.
    const Texture2D::PixelFormat previousFormat = Texture2D::getDefaultAlphaPixelFormat();
    Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::RGBA4444);
    Texture2D* texture = nullptr;
    auto* image = new (std::nothrow) Image();
    if (image != nullptr &&
        image->initWithImageData(kStatsGlyphImage.png,
                                 static_cast<int64_t>(kStatsGlyphImage.size))) {
        texture = textureCache_->addImage(image, kStatsTextureKey);
    } else {
        log("Director::createStatsLabel: cannot decode the statistics glyph image");
    }
    if (image != nullptr) {
        image->release();
    }

    const float scale = 1.0f / contentScaleFactor_;
    const auto makeLabel = [texture, scale](const std::string& text) -> LabelAtlas* {
        LabelAtlas* label = LabelAtlas::create();
        if (label == nullptr) {
            return nullptr;
        }
        label->setIgnoreContentScaleFactor(true);
        if (!label->initWithString(text, texture, kStatsGlyphWidth, kStatsGlyphHeight,
                                   kStatsFirstGlyph)) {
            return nullptr;
        }
        label->retain();
        label->setScale(scale);
        return label;
    };
    if (texture != nullptr) {
        fpsLabel_ = makeLabel(fpsText);
        drawnBatchesLabel_ = makeLabel(drawCallsText);
        drawnVerticesLabel_ = makeLabel(verticesText);
    }
    Texture2D::setDefaultAlphaPixelFormat(previousFormat);
    if (fpsLabel_ == nullptr || drawnBatchesLabel_ == nullptr || drawnVerticesLabel_ == nullptr) {
        releaseStatsLabels();
        return;
    }

    // Whole points, so the lines sit on the pixel grid at every scale.
    const float spacing =
        static_cast<float>(static_cast<int>(kStatsLineSpacing / contentScaleFactor_));
    const Vec2 origin = getVisibleOrigin();
    drawnVerticesLabel_->setPosition(origin + Vec2(0.0f, 2.0f * spacing));
    drawnBatchesLabel_->setPosition(origin + Vec2(0.0f, spacing));
    fpsLabel_->setPosition(origin);
}

void Director::releaseStatsLabels()
{
    for (LabelAtlas** label : {&fpsLabel_, &drawnBatchesLabel_, &drawnVerticesLabel_}) {
        if (*label != nullptr) {
            (*label)->release();
            *label = nullptr;
        }
    }
}

// ---- animation

void Director::startAnimation(SetIntervalReason reason)
{
    SceneChanges::note();
    lastUpdate_ = Clock::now();
    invalid_ = false;
    engineThreadId_ = std::this_thread::get_id();
    Application* application = Application::getInstance();
    if (application != nullptr) {
        application->setAnimationIntervalForReason(animationInterval_, reason);
    }
    nextDeltaTimeZero_ = true;
}

void Director::stopAnimation()
{
    invalid_ = true;
}

void Director::setAnimationInterval(float interval, SetIntervalReason reason)
{
    animationInterval_ = interval;
    if (!invalid_) {
        stopAnimation();
        startAnimation(reason);
    }
}

void Director::pause()
{
    if (paused_) {
        return;
    }
    oldAnimationInterval_ = animationInterval_;
    setAnimationInterval(kPausedAnimationInterval, SetIntervalReason::BY_DIRECTOR_PAUSE);
    paused_ = true;
    SceneChanges::note();
}

void Director::resume()
{
    if (!paused_) {
        return;
    }
    setAnimationInterval(oldAnimationInterval_, SetIntervalReason::BY_ENGINE);
    paused_ = false;
    SceneChanges::note();
    deltaTime_ = 0.0f;
    nextDeltaTimeZero_ = true;
}

// ---- scenes

void Director::runWithScene(Scene* scene)
{
    if (scene == nullptr) {
        log("Director::runWithScene: the scene is null");
        return;
    }
    sendCleanupToScene_ = false;
    scenesStack_.pushBack(scene);
    nextScene_ = scene;
    startAnimation(SetIntervalReason::BY_ENGINE);
}

void Director::replaceScene(Scene* scene)
{
    if (scene == nullptr) {
        log("Director::replaceScene: the scene is null");
        return;
    }
    if (runningScene_ == nullptr) {
        runWithScene(scene);
        return;
    }
    if (scene == nextScene_) {
        return;
    }
    // This change is complete before the scene it discards hears of it: that scene's exit or
    // cleanup may ask for another change, which then replaces this one as the pending change,
    // as a change asked for from any scene hook does. The discarded scene, held by the stack
    // alone until here, lives through its hooks.
    Scene* discarded = nextScene_;
    RefHold holdDiscarded(discarded);
    sendCleanupToScene_ = true;
    const std::ptrdiff_t index = scenesStack_.size() - 1;
    if (index >= 0) {
        scenesStack_.replace(index, scene);
    } else {
        scenesStack_.pushBack(scene);
    }
    nextScene_ = scene;
    // The running scene asked for as its own replacement is not thrown away here: the switch
    // leaves it, and it runs until then.
    if (discarded != nullptr && discarded != runningScene_) {
        Node::exitIfRunning(discarded);
        discarded->cleanup();
    }
}

void Director::setNotificationNode(Node* node)
{
    if (node == notificationNode_) {
        return;
    }
    if (notificationNode_ != nullptr) {
        notificationNode_->release();
    }
    notificationNode_ = node;
    if (notificationNode_ != nullptr) {
        notificationNode_->retain();
    }
    SceneChanges::note();
}

// ---- ending

void Director::end()
{
    purgeDirectorInNextLoop_ = true;
}

void Director::restart()
{
    restartDirectorInNextLoop_ = true;
}

// The end of the director, for good or before a restart, in the order the architecture notes
// give ("The program's end"). What runs before step 1 is the scene graph leaving on this
// thread: caller code still runs there, and the work it asks for (a save as a scene leaves) is
// taken and finished like any other.
void Director::reset(ResetFor why)
{
    if (runningScene_ != nullptr) {
        Node::exitIfRunning(runningScene_);
        runningScene_->cleanup();
        runningScene_->release();
    }
    runningScene_ = nullptr;
    nextScene_ = nullptr;

    if (eventDispatcher_ != nullptr) {
        eventDispatcher_->dispatchEvent(eventResetDirector_);
    }
    scheduler_->unscheduleAll();
    if (eventDispatcher_ != nullptr) {
        eventDispatcher_->removeAllEventListeners();
    }

    if (notificationNode_ != nullptr) {
        // Taken first: its exit may set another notification node (or none).
        Node* notification = notificationNode_;
        notificationNode_ = nullptr;
        notification->onExit();
        notification->cleanup();
        notification->release();
    }

    scenesStack_.clear();
    // Leaving scenes may still make objects (an unfinished transition finishes its incoming
    // scene's entry); they go now, while the caches and the context their textures need exist.
    // What the scenes' hooks and the pool let go of goes now too, while the caches and the
    // context its destructors reach are still there; and what those destructors autorelease in
    // turn, until the pool stays empty.
    PoolManager* pools = PoolManager::getInstance();
    AutoreleasePool* pool = pools != nullptr ? pools->getCurrentPool() : nullptr;
    do {
        if (pool != nullptr) {
            pool->clear();
        }
        releaseDeferredObjects();
    } while (pool != nullptr && pool->getObjectCount() > 0);
    // An action holds its node and every node holds the action manager, and nothing steps the
    // actions from here on (their update was unscheduled above): an action still running now
    // (one a hook ran as its scene was cleaned up, or one of a node taken out without cleanup
    // that only its actions hold) would keep its node and the manager for ever. So they go,
    // and the nodes only they held go with them, whose destructors may run more.
    while (actionManager_->getNumberOfRunningActions() > 0) {
        actionManager_->removeAllActions();
        releaseDeferredObjects();
    }
    stopAnimation();
    // The labels hold the glyph texture, which goes with the texture cache below.
    releaseStatsLabels();

    // 1. Work from other threads is no longer taken. For good, the frames' queue refuses what
    // they hand over and drops what waits in it; a restart keeps it, as the scheduler lives on.
    // No task pool is made again until the director starts again.
    if (why == ResetFor::kEnd) {
        MainThreadQueue::frames().close();
    }
    // 2. and 3. What is under way finishes or is cancelled, and every thread the engine started
    // is joined: the pool runs the tasks that change the disk and drops the rest; the HTTP
    // client ends its transfer (for good only: its thread uses nothing a restart frees, and
    // hands its answers to the scheduler, which lives on); the texture loaders and the audio's
    // threads, which read through the file layer, stop.
    AsyncTaskPool::close();
    if (why == ResetFor::kEnd) {
        network::HttpClient::destroyInstance();
    }
    if (textureCache_ != nullptr) {
        textureCache_->waitForQuit();
    }
    audio::SimpleAudioEngine::end();
    audio::SDAudioManager::end();

    // 4. Only now the singletons those threads used. The text caches (bitmap-font
    // configurations, font atlases, the font library), the shared draw state, the animation and
    // sprite-frame caches are purged in that order once they exist.
    FNTConfigPurgeCache();
    FontAtlasCache::purgeCachedData();
    FontFreeType::shutdownFreeType();
    releaseSharedDrawState();
    AnimationCache::destroyInstance();
    SpriteFrameCache::destroyInstance();
    // The program caches go after the text caches: an atlas that a label still holds rebuilds
    // its page when purged, and that texture fetches its program from the cache, which would
    // otherwise come back holding programs of a context about to go.
    GLProgramCache::destroyInstance();
    GLProgramStateCache::destroyInstance();
    destroyTextureCache();
    // The user defaults write through the file layer, so they go before it. The layer's state
    // ends here; the layer itself stays for threads of other parts still looking names up.
    UserDefault::destroyInstance();
    FileUtils::destroyInstance();
    GL::invalidateStateCache();
    RenderState::StateBlock::finalize();
}

void Director::purgeDirector()
{
    reset(ResetFor::kEnd);
    if (glView_ != nullptr) {
        glView_->end();
        glView_->release();
        glView_ = nullptr;
    }
    // The last reference: the destructor runs now and frees the scheduler and the rest, also
    // when this is called from inside an engine call. The platform's frame driver sees the
    // director gone (and the view ended) and leaves its loop; the process is not ended here.
    release();
    releaseDeferredObjects();
    // Only once what the destruction let go of has gone too does nothing run frames: until
    // then the frames' queue refuses, and no director is made.
    MainThreadQueue::frames().setUnattended();
    gDestroying = false;
}

void Director::restartDirector()
{
    reset(ResetFor::kRestart);
    RenderState::StateBlock::initialize();
    initTextureCache();
    scheduleActionManager();
    PoolManager* pools = PoolManager::getInstance();
    if (pools != nullptr && pools->getCurrentPool() != nullptr) {
        pools->getCurrentPool()->clear();
    }
    AsyncTaskPool::reopen();
    startAnimation(SetIntervalReason::BY_ENGINE);
    ScriptEngineManager::sendRestartEventToScript();
}

void Director::initTextureCache()
{
    textureCache_ = new (std::nothrow) TextureCache();
}

void Director::destroyTextureCache()
{
    if (textureCache_ != nullptr) {
        textureCache_->waitForQuit();
        textureCache_->release();
        textureCache_ = nullptr;
    }
}

// ---- sizes

Size Director::getWinSizeInPixels() const
{
    return Size(winSizeInPoints_.width * contentScaleFactor_,
                winSizeInPoints_.height * contentScaleFactor_);
}

Size Director::getVisibleSize() const
{
    return glView_ != nullptr ? glView_->getVisibleSize() : Size();
}

Vec2 Director::getVisibleOrigin() const
{
    return glView_ != nullptr ? glView_->getVisibleOrigin() : Vec2();
}

void Director::setContentScaleFactor(float scaleFactor)
{
    if (scaleFactor != contentScaleFactor_) {
        contentScaleFactor_ = scaleFactor;
        SceneChanges::note();
        statsLabelsDirty_ = true;
    }
}

float Director::getZEye() const
{
    return winSizeInPoints_.height / kZEyeDivisor;
}

Vec2 Director::convertToGL(const Vec2& point)
{
    if (glView_ == nullptr) {
        log("Director::convertToGL: no GL view is set");
        return point;
    }
    Mat4 transform;
    Mat4::multiply(getMatrix(MatrixStackType::MATRIX_STACK_PROJECTION),
                   getMatrix(MatrixStackType::MATRIX_STACK_MODELVIEW), &transform);
    const float zClip = transform.m[14] / transform.m[15];
    const Size& glSize = glView_->getDesignResolutionSize();
    Vec4 clipCoord(2.0f * point.x / glSize.width - 1.0f, 1.0f - 2.0f * point.y / glSize.height,
                   zClip, 1.0f);
    Mat4 inverse;
    transform.getInversed(&inverse);
    Vec4 glCoord;
    inverse.transformVector(clipCoord, &glCoord);
    const float w = glCoord.w;
    return w != 0.0f ? Vec2(glCoord.x / w, glCoord.y / w) : Vec2(glCoord.x, glCoord.y);
}

// ---- projection and matrix stacks

void Director::onDesignResolutionChanged(const Size& designSize)
{
    winSizeInPoints_ = designSize;
    statsLabelsDirty_ = true;
    setProjection(projection_);
}

void Director::setProjection(Projection projection)
{
    const Size size = winSizeInPoints_;
    if (size.width == 0.0f || size.height == 0.0f) {
        return;
    }
    if (glView_ != nullptr) {
        glView_->setViewPortInPoints(0.0f, 0.0f, size.width, size.height);
    }
    switch (projection) {
    case Projection::_2D: {
        Mat4 orthographic;
        Mat4::createOrthographicOffCenter(0.0f, size.width, 0.0f, size.height, kOrthographicNear,
                                          kOrthographicFar, &orthographic);
        loadMatrix(MatrixStackType::MATRIX_STACK_PROJECTION, orthographic);
        break;
    }
    case Projection::_3D: {
        const float zEye = getZEye();
        Mat4 perspective;
        Mat4 lookAt;
        Mat4::createPerspective(kFieldOfView, size.width / size.height, kPerspectiveNear,
                                zEye + size.height / 2.0f, &perspective);
        Mat4::createLookAt(Vec3(size.width / 2.0f, size.height / 2.0f, zEye),
                           Vec3(size.width / 2.0f, size.height / 2.0f, 0.0f),
                           Vec3(0.0f, 1.0f, 0.0f), &lookAt);
        Mat4 product;
        Mat4::multiply(perspective, lookAt, &product);
        loadMatrix(MatrixStackType::MATRIX_STACK_PROJECTION, product);
        break;
    }
    case Projection::CUSTOM:
        break;
    }
    projection_ = projection;
    SceneChanges::note();
    dispatchDirectorEvent(eventProjectionChanged_);
}

void Director::initMatrixStack()
{
    modelViewMatrixStack_.clear();
    projectionMatrixStackList_.clear();
    textureMatrixStack_.clear();
    modelViewMatrixStack_.push_back(Mat4::IDENTITY);
    projectionMatrixStackList_.emplace_back(1, Mat4::IDENTITY);
    textureMatrixStack_.push_back(Mat4::IDENTITY);
}

void Director::resetMatrixStack()
{
    initMatrixStack();
}

std::vector<Mat4>* Director::stackFor(MatrixStackType type)
{
    switch (type) {
    case MatrixStackType::MATRIX_STACK_MODELVIEW:
        return &modelViewMatrixStack_;
    case MatrixStackType::MATRIX_STACK_PROJECTION:
        return projectionMatrixStackList_.empty() ? nullptr : &projectionMatrixStackList_[0];
    case MatrixStackType::MATRIX_STACK_TEXTURE:
        return &textureMatrixStack_;
    }
    return nullptr;
}

void Director::pushMatrix(MatrixStackType type)
{
    std::vector<Mat4>* stack = stackFor(type);
    if (stack != nullptr && !stack->empty()) {
        stack->push_back(stack->back());
    }
}

void Director::loadIdentityMatrix(MatrixStackType type)
{
    loadMatrix(type, Mat4::IDENTITY);
}

void Director::loadMatrix(MatrixStackType type, const Mat4& mat)
{
    std::vector<Mat4>* stack = stackFor(type);
    if (stack != nullptr && !stack->empty()) {
        stack->back() = mat;
    }
}

const Mat4& Director::getMatrix(MatrixStackType type) const
{
    switch (type) {
    case MatrixStackType::MATRIX_STACK_TEXTURE:
        return textureMatrixStack_.back();
    case MatrixStackType::MATRIX_STACK_PROJECTION:
        return projectionMatrixStackList_[0].back();
    case MatrixStackType::MATRIX_STACK_MODELVIEW:
        break;
    }
    return modelViewMatrixStack_.back();
}

void Director::pushProjectionMatrix(size_t index)
{
    std::vector<Mat4>& stack = projectionMatrixStackList_[index];
    stack.push_back(stack.back());
}

void Director::popProjectionMatrix(size_t index)
{
    std::vector<Mat4>& stack = projectionMatrixStackList_[index];
    if (stack.size() > 1) {
        stack.pop_back();
    }
}

void Director::loadProjectionIdentityMatrix(size_t index)
{
    projectionMatrixStackList_[index].back() = Mat4::IDENTITY;
}

void Director::loadProjectionMatrix(const Mat4& mat, size_t index)
{
    projectionMatrixStackList_[index].back() = mat;
}

const Mat4& Director::getProjectionMatrix(size_t index) const
{
    return projectionMatrixStackList_[index].back();
}

}  // namespace engine

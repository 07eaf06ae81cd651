#pragma once

#include "engine/foundation/ApplicationProtocol.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/Mat4.h"
#include "engine/foundation/Ref.h"
#include "engine/foundation/Size.h"
#include "engine/foundation/Vec2.h"
#include "engine/foundation/Vector.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace engine {

class ActionManager;
class Console;
class EventCustom;
class EventDispatcher;
class GLView;
class LabelAtlas;
class Node;
class Renderer;
class Scene;
class Scheduler;
class TextureCache;

enum class MatrixStackType : int {
    MATRIX_STACK_MODELVIEW = 0,
    MATRIX_STACK_PROJECTION = 1,
    MATRIX_STACK_TEXTURE = 2,
};

// The process-wide owner of the frame loop, the running scene and the engine services. The
// platform's frame driver calls mainLoop once per frame. Main thread only: another thread never
// reaches the director (nor its scheduler) but hands its work over through
// MainThreadQueue::frames(), which outlives it.
class Director : public Ref {
public:
    enum class Projection : int {
        _2D = 0,
        _3D = 1,
        CUSTOM = 2,
        DEFAULT = _3D,
    };

    // Announcements of the phases of a frame, dispatched on the director's dispatcher.
    static const char* EVENT_PROJECTION_CHANGED;
    static const char* EVENT_BEFORE_SET_NEXT_SCENE;
    static const char* EVENT_AFTER_SET_NEXT_SCENE;
    static const char* EVENT_AFTER_DRAW;
    static const char* EVENT_BEFORE_DRAW;
    static const char* EVENT_AFTER_VISIT;
    static const char* EVENT_BEFORE_UPDATE;
    static const char* EVENT_AFTER_UPDATE;
    static const char* EVENT_RESET;

    // Created and initialised on first use; null only when no memory can be had, or while the
    // director is being destroyed (code that its destruction runs finds none).
    static Director* getInstance();
    // The director if it exists; never creates one. Null from the start of its destruction on.
    static Director* getInstanceIfExists();

    bool init();

    // ---- GL view
    void setOpenGLView(GLView* glView);
    GLView* getOpenGLView() const { return glView_; }

    // ---- frame loop
    // Called by the frame driver with the seconds since the last call.
    void mainLoop(float dt);
    void mainLoop();
    void drawScene();
    // On demand, a frame whose update left nothing changed since the last presented frame
    // (see SceneChanges) is not drawn or presented: the previous one still shows it. Off (the
    // default), every frame is drawn. The platform turns it on where it paces frames itself.
    void setDrawOnDemand(bool onDemand) { drawOnDemand_ = onDemand; }
    bool isDrawOnDemand() const { return drawOnDemand_; }
    // Whether the last drawScene found something changed (on demand or not): a frame it
    // would not have drawn on demand shows exactly what the one before it showed.
    bool lastFrameHadChanges() const { return lastFrameHadChanges_; }
    // Seconds on the frame driver's clock from the last frame until a frame has something to
    // do: 0 when the next one must run; infinity while only input could bring work (nothing
    // changed, nothing scheduled, paused or stopped). The same answer whether or not every
    // frame is drawn.
    double secondsUntilWork() const;
    // Seconds that passed with nothing due and no frame run: the timers move on by them (unless
    // paused or stopped, when they would not have moved), nothing else happens.
    void skipIdleTime(double seconds);

    // ---- animation
    virtual void startAnimation(SetIntervalReason reason);
    void startAnimation() { startAnimation(SetIntervalReason::BY_ENGINE); }
    // Nothing is drawn until startAnimation.
    void stopAnimation();
    virtual void setAnimationInterval(float interval, SetIntervalReason reason);
    void setAnimationInterval(float interval)
    {
        setAnimationInterval(interval, SetIntervalReason::BY_GAME);
    }
    float getAnimationInterval() const { return animationInterval_; }
    bool isValid() const { return !invalid_; }
    // Updates stop and drawing drops to the paused interval until resume.
    void pause();
    void resume();
    bool isPaused() const { return paused_; }

    // ---- scenes
    void runWithScene(Scene* scene);
    // The switch happens at the next drawn frame.
    void replaceScene(Scene* scene);
    Scene* getRunningScene() const { return runningScene_; }
    bool isSendCleanupToScene() const { return sendCleanupToScene_; }
    Node* getNotificationNode() const { return notificationNode_; }
    void setNotificationNode(Node* node);

    // ---- ending
    // The next main-loop pass tears the director down, in the order the architecture notes
    // give ("The program's end"): other threads' work is refused from then on, every write
    // already accepted reaches the disk, the engine's threads are joined, and only then the
    // singletons they used go. The platform then leaves its loop.
    void end();
    bool isPurgeScheduled() const { return purgeDirectorInNextLoop_; }
    // The same end before the next main-loop pass, except that the scheduler and the frames'
    // queue live on, and the director starts again.
    void restart();

    // ---- sizes
    const Size& getWinSize() const { return winSizeInPoints_; }
    Size getWinSizeInPixels() const;
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    void setContentScaleFactor(float scaleFactor);
    float getContentScaleFactor() const { return contentScaleFactor_; }
    float getZEye() const;
    // The GL view's design resolution changed: the window size and projection follow it.
    void onDesignResolutionChanged(const Size& designSize);
    // A view point (origin top left, points) to the GL coordinate system.
    Vec2 convertToGL(const Vec2& point);

    // ---- projection and matrix stacks
    void setProjection(Projection projection);
    Projection getProjection() const { return projection_; }
    void initMatrixStack();
    void resetMatrixStack();
    void pushMatrix(MatrixStackType type);
    // pushMatrix then loadMatrix, with one copy: what every node's visit does, hence inline.
    void pushMatrix(MatrixStackType type, const Mat4& mat)
    {
        std::vector<Mat4>* stack = type == MatrixStackType::MATRIX_STACK_MODELVIEW
                                       ? &modelViewMatrixStack_
                                       : stackFor(type);
        if (stack != nullptr && !stack->empty()) {
            stack->push_back(mat);
        }
    }
    void popMatrix(MatrixStackType type)
    {
        std::vector<Mat4>* stack = type == MatrixStackType::MATRIX_STACK_MODELVIEW
                                       ? &modelViewMatrixStack_
                                       : stackFor(type);
        // The bottom entry stays: every reader expects a top.
        if (stack != nullptr && stack->size() > 1) {
            stack->pop_back();
        }
    }
    void loadIdentityMatrix(MatrixStackType type);
    void loadMatrix(MatrixStackType type, const Mat4& mat);
    const Mat4& getMatrix(MatrixStackType type) const;
    size_t getProjectionMatrixStackSize() const { return projectionMatrixStackList_.size(); }
    void pushProjectionMatrix(size_t index);
    void popProjectionMatrix(size_t index);
    void loadProjectionIdentityMatrix(size_t index);
    void loadProjectionMatrix(const Mat4& mat, size_t index);
    const Mat4& getProjectionMatrix(size_t index) const;

    // ---- services
    Scheduler* getScheduler() const { return scheduler_; }
    ActionManager* getActionManager() const { return actionManager_; }
    EventDispatcher* getEventDispatcher() const { return eventDispatcher_; }
    Renderer* getRenderer() const { return renderer_; }
    Console* getConsole() const { return console_; }
    TextureCache* getTextureCache() const { return textureCache_; }
    void destroyTextureCache();

    // ---- statistics
    void setDisplayStats(bool displayStats) { displayStats_ = displayStats; }
    bool isDisplayStats() const { return displayStats_; }
    float getDeltaTime() const { return deltaTime_; }
    uint32_t getTotalFrames() const { return totalFrames_; }
    float getFrameRate() const { return frameRate_; }
    float getSecondsPerFrame() const { return secondsPerFrame_; }
    std::thread::id getEngineThreadId() const { return engineThreadId_; }

    // The paused frame interval, in seconds.
    static constexpr float kPausedAnimationInterval = 0.25f;
    static constexpr int kReservedScenes = 15;

protected:
    Director();
    ~Director() override;

private:
    using Clock = std::chrono::steady_clock;

    void setDefaultValues();
    void setGLDefaultValues();
    void calculateDeltaTime();
    void setNextScene();
    void showStats();
    void createStatsLabel();
    void releaseStatsLabels();
    void initTextureCache();
    enum class ResetFor { kEnd, kRestart };

    void purgeDirector();
    void reset(ResetFor why);
    void restartDirector();
    void dispatchDirectorEvent(EventCustom* event);
    void scheduleActionManager();
    std::vector<Mat4>* stackFor(MatrixStackType type);

    bool purgeDirectorInNextLoop_ = false;
    bool restartDirectorInNextLoop_ = false;
    std::vector<Mat4> modelViewMatrixStack_;
    std::vector<std::vector<Mat4>> projectionMatrixStackList_;
    std::vector<Mat4> textureMatrixStack_;

    Scheduler* scheduler_ = nullptr;              // owned (one reference)
    ActionManager* actionManager_ = nullptr;      // owned (one reference)
    EventDispatcher* eventDispatcher_ = nullptr;  // owned (one reference)
    // The nine frame announcements, allocated once and reused every frame.
    EventCustom* eventProjectionChanged_ = nullptr;    // owned
    EventCustom* eventBeforeDraw_ = nullptr;           // owned
    EventCustom* eventAfterDraw_ = nullptr;            // owned
    EventCustom* eventAfterVisit_ = nullptr;           // owned
    EventCustom* eventBeforeUpdate_ = nullptr;         // owned
    EventCustom* eventAfterUpdate_ = nullptr;          // owned
    EventCustom* eventResetDirector_ = nullptr;        // owned
    EventCustom* eventBeforeSetNextScene_ = nullptr;   // owned
    EventCustom* eventAfterSetNextScene_ = nullptr;    // owned

    float deltaTime_ = 0.0f;
    bool deltaTimePassedByCaller_ = false;
    GLView* glView_ = nullptr;  // retained
    TextureCache* textureCache_ = nullptr;  // owned once the texture cache exists
    float animationInterval_ = 0.0f;  // seconds per frame
    float oldAnimationInterval_ = 0.0f;
    bool displayStats_ = false;
    float accumDt_ = 0.0f;
    float frameRate_ = 0.0f;
    LabelAtlas* fpsLabel_ = nullptr;            // retained
    LabelAtlas* drawnBatchesLabel_ = nullptr;   // retained
    LabelAtlas* drawnVerticesLabel_ = nullptr;  // retained
    bool paused_ = false;
    uint32_t totalFrames_ = 0;
    uint32_t frames_ = 0;
    float secondsPerFrame_ = 1.0f;
    Scene* runningScene_ = nullptr;  // retained
    Scene* nextScene_ = nullptr;     // weak: the top of the scene stack
    bool sendCleanupToScene_ = false;
    Vector<Scene*> scenesStack_;
    Clock::time_point lastUpdate_;
    bool nextDeltaTimeZero_ = false;
    Projection projection_ = Projection::DEFAULT;
    Size winSizeInPoints_;
    float contentScaleFactor_ = 1.0f;
    Node* notificationNode_ = nullptr;  // retained
    Renderer* renderer_ = nullptr;      // owned
    Console* console_ = nullptr;        // owned
    bool statsLabelsDirty_ = true;
    std::thread::id engineThreadId_;
    bool invalid_ = false;
    float previousSecondsPerFrame_ = 0.0f;
    // The console's log sink, removed when the director goes.
    LogSinkId consoleLogSink_ = 0;
    // Statistics values last shown, so labels are rebuilt only when they change.
    int64_t shownDrawCalls_ = 0;
    int64_t shownVertices_ = 0;
    bool drawOnDemand_ = false;
    bool lastFrameHadChanges_ = true;
    // The change count when the last frame was drawn; none drawn yet at first.
    uint64_t drawnGeneration_ = UINT64_MAX;
};

}  // namespace engine

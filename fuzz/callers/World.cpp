#include "fuzz/callers/World.h"

#include <cstdio>
#include <cstdlib>

#include "engine/foundation/ActionInstant.h"
#include "engine/foundation/ActionInterval.h"
#include "engine/foundation/AutoreleasePool.h"
#include "engine/foundation/DeferredRelease.h"
#include "engine/foundation/Director.h"
#include "engine/foundation/EventDispatcher.h"
#include "engine/foundation/EventKeyboard.h"
#include "engine/foundation/PoolManager.h"
#include "engine/platform/GLView.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "engine/scene/ActionManager.h"
#include "engine/scene/AnimationCache.h"
#include "engine/scene/Component.h"
#include "engine/scene/FadeTo.h"
#include "engine/scene/FontAtlasCache.h"
#include "engine/scene/LayerMultiplex.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/MoveBy.h"
#include "engine/scene/ProtectedNode.h"
#include "engine/scene/RotateBy.h"
#include "engine/scene/ScaleTo.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/TransitionScene.h"
#include "engine/widgets/ScrollViewBar.h"
#include "engine/widgets/TableView.h"
#include "engine/widgets/TableViewCell.h"
#include "engine/widgets/Widget.h"
#include "fuzz/callers/Hostile.h"
#include "tests/support/HeadlessGLContext.h"

namespace callers {

using engine::Director;
using engine::Node;

namespace {

// The context every script draws into: Mesa's surfaceless software driver, made with the first
// script and kept for the life of the process (a driver unloaded at the end leaves blocks of its
// own that the leak check cannot name). Without it (no EGL on the machine) the scripts still
// play, but the classes that need textures made from images fail their initialisers.
bool drawsIntoAContext()
{
    // The software driver that needs no LLVM (softpipe). llvmpipe compiles each shader with
    // LLVM on this thread, and LLVM's library, loaded late with the driver, then takes a block
    // of this thread's storage from the heap. The leak check scans such a block after a guess
    // made for old C libraries: a block that starts 16 bytes into a page is taken to start at
    // the address in the 8 bytes before it, here the allocator's own header (a small number),
    // so about one process in 256 died in the check ("Tracer caught signal 11"). softpipe takes
    // no such block and draws the small frames as fast. A value set by whoever runs the process
    // is kept.
    static const auto* context = [] {
        setenv("GALLIUM_DRIVER", "softpipe", 0);
        return new testsupport::HeadlessGLContext(320, 480);
    }();
    return context->isValid();
}

}  // namespace

// A GL view without a window: the base class's real design resolution and touch intake,
// drawing into the headless context.
class FuzzView : public engine::GLView {
public:
    static FuzzView* create()
    {
        auto* view = new FuzzView();
        view->setFrameSize(kWidth, kHeight);
        view->setDesignResolutionSize(kWidth, kHeight, engine::ResolutionPolicy::EXACT_FIT);
        view->autorelease();
        return view;
    }
    void end() override {}
    bool isOpenGLReady() override { return drawsIntoAContext(); }
    void swapBuffers() override {}

    static constexpr float kWidth = 320.0f;
    static constexpr float kHeight = 480.0f;
};

namespace {

World gIdle;             // answers the hooks of objects that outlive the script's world
World* gWorld = &gIdle;  // the world playing a script

constexpr float kFrame = 1.0f / 60.0f;
constexpr float kLongFrame = 0.35f;

const engine::Vector<Node*>& childrenOf(const Node* node)
{
    // Node's own list: a widget scroll view answers getChildren with its content's children.
    return node->Node::getChildren();
}

const engine::Vector<Node*>* protectedChildrenOf(const Node* node)
{
    const auto* holder = dynamic_cast<const engine::ProtectedNode*>(node);
    return holder != nullptr ? &holder->getProtectedChildren() : nullptr;
}

// The kinds whose visit visits each of their children (and protected children) in turn; the
// others draw some of their children otherwise (a label's letters, a batch node's sprites), or
// some of them (a multiplex, a transition, the widgets' clipped and culled views).
bool visitsEveryChild(Kind kind)
{
    switch (kind) {
    case Kind::Node:
    case Kind::Scene:
    case Kind::Layer:
    case Kind::LayerColor:
    case Kind::LayerGradient:
    case Kind::Menu:
    case Kind::Sprite:
    case Kind::DrawNode:
    case Kind::ProtectedNode:
        return true;
    default:
        return false;
    }
}

bool lists(const Node* parent, const Node* child)
{
    for (Node* each : childrenOf(parent)) {
        if (each == child) {
            return true;
        }
    }
    if (const auto* protectedChildren = protectedChildrenOf(parent)) {
        for (Node* each : *protectedChildren) {
            if (each == child) {
                return true;
            }
        }
    }
    return false;
}


// PARVOLUX_CALLERS_TRACE=1 prints each step as it runs, and each hook that acts.
bool tracing()
{
    static const bool on = std::getenv("PARVOLUX_CALLERS_TRACE") != nullptr;
    return on;
}

std::string nodeText(const Node* node)
{
    if (node == nullptr) {
        return "nothing";
    }
    char text[64];
    std::snprintf(text, sizeof(text), "%p", static_cast<const void*>(node));
    return node->getDescription() + " at " + text;
}

}  // namespace

World& World::current()
{
    return *gWorld;
}

void World::play(const Script& script, Mode mode)
{
    World world;
    world.mode_ = mode;
    gWorld = &world;
    world.run(script);
    gWorld = &gIdle;
}

void World::playBothWays(const Script& script)
{
    play(script, Mode::InsideCalls);
    play(script, Mode::Direct);
}

void World::componentHook(engine::Component* component, Node* owner, bool after)
{
    engine::Component* outer = componentInHook_;
    componentInHook_ = component;
    fire(owner, Hook::Component, after);
    componentInHook_ = outer;
}

void World::fail(const std::string& what)
{
    std::fprintf(stderr, "engine-callers finding: %s\n  during: %s\n", what.c_str(),
                 stepText_.c_str());
    std::fflush(stderr);
    std::abort();
}

// ---- the hostile objects

int World::track(Node* node, Kind kind, engine::SchedulerSelector tick)
{
    if (this == &gIdle) {
        return -1;
    }
    Entry entry;
    entry.kind = kind;
    entry.node = node;
    entry.tick = tick;
    entries_.push_back(std::move(entry));
    const int id = static_cast<int>(entries_.size()) - 1;
    ids_[node] = id;
    return id;
}

void World::destroyed(int id)
{
    if (id < 0 || id >= static_cast<int>(entries_.size())) {
        return;
    }
    Node* node = entries_[static_cast<size_t>(id)].node;
    fire(id, node, Hook::Destroy, false);
    entries_[static_cast<size_t>(id)].node = nullptr;
    ids_.erase(node);
}

int World::idOf(const Node* node) const
{
    const auto found = ids_.find(node);
    return found != ids_.end() ? found->second : -1;
}

void World::fire(int id, Node* self, Hook hook, bool after)
{
    noteFocus();
    if (id < 0 || id >= static_cast<int>(entries_.size()) || depth_ >= kMaxArmDepth) {
        return;
    }
    std::vector<Arm>& arms = entries_[static_cast<size_t>(id)].arms;
    for (Arm& arm : arms) {
        if (arm.hook == hook && arm.after == after && arm.times > 0) {
            --arm.times;
            // The act may arm more hooks of this node, which moves the list.
            const std::shared_ptr<const Step> act = arm.act;
            if (tracing()) {
                std::fprintf(stderr, "%*s%s of %s, %s the base call, acts:\n", 4 * depth_, "",
                             hookName(hook), nodeText(self).c_str(), after ? "after" : "before");
            }
            // Played directly, a hook that fires with no engine call under way is the caller's
            // own override reached from its own call (a focus search, a size set): the caller
            // holds the object its override goes on with, as a careful caller does. What the
            // engine's own calls let go of is the engine's to keep.
            const bool ownCall = mode_ == Mode::Direct && self != nullptr &&
                                 hook != Hook::Destroy && !engine::releasesAreDeferred();
            if (ownCall) {
                self->retain();
            }
            ++depth_;
            runStep(*act, self, depth_);
            --depth_;
            if (ownCall) {
                const engine::CallOutScope goesOn;
                self->release();
            }
            return;
        }
    }
}

void World::visited(int id)
{
    if (id >= 0 && id < static_cast<int>(entries_.size())) {
        entries_[static_cast<size_t>(id)].visitFrame = frame_;
    }
}

void World::touchedInFrame(const Node* node)
{
    if (node != nullptr) {
        touched_.insert(node);
    }
}

std::unordered_set<const Node*> World::nodesToDraw() const
{
    std::unordered_set<const Node*> nodes;
    Director* director = Director::getInstanceIfExists();
    const Node* scene = director != nullptr ? director->getRunningScene() : nullptr;
    if (scene == nullptr || ended_) {
        return nodes;
    }
    for (const Entry& entry : entries_) {
        const Node* node = entry.node;
        // Only the hostile subclasses count their visits; a node the engine made and the
        // script holds does not.
        if (node == nullptr || entry.tick == nullptr || node->getReferenceCount() == 0 ||
            !node->isRunning()) {
            continue;
        }
        bool drawn = true;
        const Node* each = node;
        for (; each->getParent() != nullptr && drawn; each = each->getParent()) {
            const int parentId = idOf(each->getParent());
            drawn = each->isVisible() && parentId >= 0 &&
                    visitsEveryChild(entries_[static_cast<size_t>(parentId)].kind) &&
                    lists(each->getParent(), each);
        }
        if (drawn && each == scene && scene->isVisible()) {
            nodes.insert(node);
        }
    }
    return nodes;
}

void World::checkDrawn(const std::unordered_set<const Node*>& before)
{
    if (before.empty()) {
        return;
    }
    // Whether the scene is drawn at all is the director's (paused, ended, no camera left to
    // visit it): the walk is checked in a frame that visited the running scene.
    Director* director = Director::getInstanceIfExists();
    const Node* scene = director != nullptr ? director->getRunningScene() : nullptr;
    const int sceneId = idOf(scene);
    if (sceneId < 0 || entries_[static_cast<size_t>(sceneId)].visitFrame != frame_) {
        return;
    }
    const std::unordered_set<const Node*> after = nodesToDraw();
    for (const Node* node : before) {
        if (node == scene || after.count(node) == 0) {
            continue;
        }
        bool touched = false;
        for (const Node* each = node; each != nullptr && !touched; each = each->getParent()) {
            touched = touched_.count(each) != 0;
        }
        const Entry& entry = entries_[static_cast<size_t>(idOf(node))];
        if (!touched && entry.visitFrame != frame_) {
            fail(nodeText(node) + " is visible in the running scene before and after a frame, "
                 "and nothing moved it, but the frame did not draw it");
        }
    }
}

void World::entering(int id)
{
    if (id < 0) {
        return;
    }
    Entry& entry = entries_[static_cast<size_t>(id)];
    if (entry.enters != 0) {
        fail(nodeText(entry.node) + " entered again without an exit since its last enter");
    }
    entry.enters = 1;
    entry.enteredOnce = true;
}

void World::exiting(int id)
{
    if (id < 0) {
        return;
    }
    Entry& entry = entries_[static_cast<size_t>(id)];
    entry.exitFrame = frame_;
    noteFocus();  // still running: focus it holds now, it leaves the scene with
    // The director's reset tells its notification node (and what hangs under it) of its exit
    // although nothing ever entered it: a drawn-only node, by the engine's rules. What hangs
    // under it is read as it is told, since the end's own hooks may add to it; a node told so
    // stays the notification node's to the end of the purge, since its own exit hook may take
    // it out of the tree before it tells its children.
    const bool underNotificationNode = purging_ && hangsUnderNotificationNode(entry.node);
    if (underNotificationNode) {
        notificationNodes_.insert(entry.node);
    }
    if (entry.enters == 1) {
        entry.enters = 0;
        return;
    }
    if (underNotificationNode) {
        return;
    }
    fail(nodeText(entry.node) + " was told of its exit without an enter since its last exit");
}

void World::listenerCalled(int id, const Node* node, const char* what)
{
    // A node's listeners are paused from its exit to its next enter, and the dispatcher asks
    // each listener again as it reaches it: no window is allowed.
    if (id >= 0 && !node->isRunning()) {
        fail(std::string(what) + " called " + nodeText(node) +
             ", which is outside the running scene (a live listener of a node out of the tree)");
    }
}

void World::timerCalled(int id, const Node* node, const char* what)
{
    if (id < 0 || node->isRunning()) {
        return;
    }
    // The scheduler decides whether a target is paused as its walk reaches the target: a node
    // that left the tree in this frame may still finish the frame's turn of its timers.
    if (entries_[static_cast<size_t>(id)].exitFrame == frame_) {
        return;
    }
    fail(std::string(what) + " of " + nodeText(node) +
         " ran while the node is outside the running scene (a live timer of a node out of the "
         "tree)");
}

// ---- playing

void World::run(const Script& script)
{
    named_.assign(static_cast<size_t>(script.namedCount), -1);
    start();
    for (size_t i = 0; i < script.steps.size(); ++i) {
        const Step& step = script.steps[i];
        topStep_ = &step;
        stepText_ = std::string(mode_ == Mode::Direct ? "called directly, " : "") + "step " +
                    std::to_string(i + 1) + ": " + describe(step);
        if (mode_ == Mode::InsideCalls) {
            // In the program a caller's code runs only inside an outermost engine call (the
            // launch, a frame, a window event), so what its own overrides let go of waits for
            // the call's end like everything else: a step is one such call.
            const engine::OutermostCall caller;
            runStep(step, nullptr, 0);
        } else {
            // A test, a tool or a program's own code calls the engine with nothing of the
            // engine below it: the engine's promise holds there too.
            runStep(step, nullptr, 0);
        }
        checkInvariants("after the step");
    }
    topStep_ = nullptr;
    finish();
}

void World::start()
{
    stepText_ = "the start: n0 = Scene, run and drawn once";
    drawsIntoAContext();  // current before the director makes its first GL call
    Director* director = Director::getInstance();
    view_ = FuzzView::create();
    view_->retain();
    director->setOpenGLView(view_);
    Node* scene = make(Kind::Scene, nullptr, 0, 0);
    named_[0] = idOf(scene);
    lastMade_ = named_[0];
    director->runWithScene(static_cast<engine::Scene*>(scene));
    frame(kFrame);
    checkInvariants("after the first frame");
}

void World::finish()
{
    stepText_ = "the end: two frames, then the director ended and purged";
    letGoOfHeld();
    frame(kFrame);
    frame(kFrame);
    if (Director* director = Director::getInstanceIfExists()) {
        // Also a director that engine code made again after the script's was purged.
        if (!director->isPurgeScheduled()) {
            director->end();
        }
        ended_ = false;
        frame(kFrame);
    }
    // The end's own hooks may have taken and held more.
    letGoOfHeld();
    // The world goes as the program's teardown does: the pool cleared until it stays empty
    // (a clear leaves what its own destructors autorelease to the next one).
    engine::AutoreleasePool* pool = engine::PoolManager::getInstance()->getCurrentPool();
    for (int round = 0; round < 8 && pool->getObjectCount() > 0; ++round) {
        pool->clear();
    }
    checkPoolCleared("the world's end");
    view_->release();
    view_ = nullptr;
    // Hooks that ran as the director ended may have made sprites with it.
    if (texture_ != nullptr) {
        texture_->release();
        texture_ = nullptr;
    }
    // The script keeps no reference of its own, so once the director and the autorelease pool
    // are gone nothing may hold what it made. (PARVOLUX_CALLERS_SKIP_LEAKS=1 leaves leaks to a
    // campaign run with -detect_leaks=0 that hunts the other faults.)
    static const bool skipLeaks = std::getenv("PARVOLUX_CALLERS_SKIP_LEAKS") != nullptr;
    for (const Entry& entry : entries_) {
        if (entry.node != nullptr && !skipLeaks) {
            fail(nodeText(entry.node) + " (" + kindName(entry.kind) +
                 ") outlives the director: something still holds it");
        }
    }
}

void World::frame(float dt)
{
    Director* director = Director::getInstanceIfExists();
    if (director == nullptr || ended_) {
        return;
    }
    ++frame_;
    purging_ = director->isPurgeScheduled();
    notificationNodes_.clear();
    if (purging_ && director->getNotificationNode() != nullptr) {
        notificationNodes_.insert(director->getNotificationNode());
    }
    waitForImages();
    const bool draws = !purging_;
    const std::unordered_set<const Node*> toDraw =
        draws ? nodesToDraw() : std::unordered_set<const Node*>();
    touched_.clear();
    inFrame_ = true;
    {
        // The frame driver asks whether there is work before it draws, from a copy of its kept
        // function, outside the frame: the per-frame updates' idle checks answer.
        const engine::CallOutScope driver;
        director->secondsUntilWork();
    }
    director->mainLoop(dt);
    inFrame_ = false;
    if (draws && !endedDirector()) {
        checkDrawn(toDraw);
    }
    if (purging_) {
        // The director's end lets go of everything, what its destructors autorelease too.
        checkPoolCleared("the director's end");
        purging_ = false;
        ended_ = true;
        engine::PoolManager::getInstance()->getCurrentPool()->clear();
    }
}

void World::hold(Node* node, Kind kind)
{
    if (idOf(node) >= 0) {
        return;  // held already, or one of the script's own
    }
    node->retain();
    held_.push_back(track(node, kind, nullptr));
}

void World::letGoOfHeld()
{
    for (int id : held_) {
        Entry& entry = entries_[static_cast<size_t>(id)];
        Node* node = entry.node;
        entry.node = nullptr;
        ids_.erase(node);
        node->release();
    }
    held_.clear();
}

void World::askForImage(Node* node, int argument)
{
    Director* director = Director::getInstanceIfExists();
    engine::TextureCache* cache = director != nullptr ? director->getTextureCache() : nullptr;
    if (cache == nullptr) {
        return;
    }
    // Two files: the first ask of each goes to the loader, a later one is answered at once.
    const std::string path = std::string(PARVOLUX_CALLERS_TEXT_DATA) + "/two-pages_" +
                             std::to_string(argument) + ".png";
    const int id = idOf(node);
    imagesAsked_.push_back(path);
    ++imagesUnanswered_;
    cache->addImageAsync(path, [id](engine::Texture2D*) {
        World& world = World::current();
        if (world.imagesUnanswered_ > 0) {
            --world.imagesUnanswered_;
        }
        if (Node* target = world.node(id)) {
            world.fire(id, target, Hook::TextureLoaded, false);
        }
    });
}

void World::waitForImages()
{
    // The loader threads decode in their own time: before the frame whose scheduler hands the
    // answers over, the frame's thread takes each file asked for, waiting for the loader that
    // has it, so the answers come in this frame whatever the machine's load.
    Director* director = Director::getInstanceIfExists();
    engine::TextureCache* cache = director != nullptr ? director->getTextureCache() : nullptr;
    if (imagesUnanswered_ == 0 || cache == nullptr) {
        imagesAsked_.clear();
        imagesUnanswered_ = 0;
        return;
    }
    for (const std::string& path : imagesAsked_) {
        cache->addImage(path);
    }
    imagesAsked_.clear();
}

bool World::hangsUnderNotificationNode(const Node* node) const
{
    for (const Node* each = node; each != nullptr; each = each->getParent()) {
        if (notificationNodes_.count(each) != 0) {
            return true;
        }
    }
    return false;
}

bool World::endedDirector() const
{
    return ended_ || Director::getInstanceIfExists() == nullptr;
}

Node* World::named(int index) const
{
    if (index < 0 || index >= static_cast<int>(named_.size())) {
        return nullptr;
    }
    return node(named_[static_cast<size_t>(index)]);
}

Node* World::node(int id) const
{
    return id >= 0 && id < static_cast<int>(entries_.size())
               ? live(entries_[static_cast<size_t>(id)].node)
               : nullptr;
}

Node* World::resolve(const Ref& ref, Node* self) const
{
    if (self == nullptr && lastMade_ >= 0) {
        self = live(entries_[static_cast<size_t>(lastMade_)].node);
    }
    // The node whose hook runs is the hook's own object, whatever its count: a subclass's code
    // going on after the base call. Any other node the script reaches is one it may hold.
    if (ref.form == Ref::Form::Self) {
        return self;
    }
    return live(reach(ref, self));
}

Node* World::live(Node* node)
{
    // A node whose last reference went waits, inside an engine call, to be deleted: to its
    // caller it is gone, and using it again would be the caller's own fault.
    return node != nullptr && node->getReferenceCount() > 0 ? node : nullptr;
}

Node* World::reach(const Ref& ref, Node* self) const
{
    switch (ref.form) {
    case Ref::Form::Self:
        return self;
    case Ref::Form::Parent:
        return self != nullptr ? self->getParent() : nullptr;
    case Ref::Form::Grandparent:
        return self != nullptr && self->getParent() != nullptr ? self->getParent()->getParent()
                                                               : nullptr;
    case Ref::Form::Sibling:
        if (self != nullptr && self->getParent() != nullptr) {
            for (Node* each : childrenOf(self->getParent())) {
                if (each != self) {
                    return each;
                }
            }
        }
        return nullptr;
    case Ref::Form::Child:
        return self != nullptr && !childrenOf(self).empty() ? childrenOf(self).front() : nullptr;
    case Ref::Form::RunningScene: {
        Director* director = Director::getInstanceIfExists();
        return director != nullptr ? director->getRunningScene() : nullptr;
    }
    case Ref::Form::Named:
        return named(ref.named);
    case Ref::Form::NamedChild: {
        Node* node = named(ref.named);
        if (node == nullptr || childrenOf(node).empty()) {
            return nullptr;
        }
        const engine::Vector<Node*>& children = childrenOf(node);
        return children.at(ref.child % children.size());
    }
    }
    return nullptr;
}

namespace {

bool isAncestorOrSelf(const Node* candidate, const Node* node)
{
    for (const Node* each = node; each != nullptr; each = each->getParent()) {
        if (each == candidate) {
            return true;
        }
    }
    return false;
}

engine::Color3B colourFrom(int value)
{
    return engine::Color3B(static_cast<uint8_t>(value * 37), static_cast<uint8_t>(value * 91),
                           static_cast<uint8_t>(value * 13));
}

}  // namespace

void World::runStep(const Step& step, Node* self, int depth)
{
    noteFocus();
    Node* a = resolve(step.a, self);
    if (inFrame_) {
        touchedInFrame(a);
        if (step.op == Op::Add) {
            touchedInFrame(resolve(step.b, self));
        }
    }
    Director* director = Director::getInstanceIfExists();
    if (tracing()) {
        std::fprintf(stderr, "%*s%s [%s]\n", 4 * depth, "", describe(step).c_str(),
                     nodeText(a).c_str());
    }
    switch (step.op) {
    case Op::Make: {
        if (endedDirector()) {
            return;  // a node made now would make a director of its own
        }
        Node* made = make(step.kind, a, step.x, step.y);
        if (inFrame_) {
            touchedInFrame(made);
        }
        if (step.named >= 0) {
            named_[static_cast<size_t>(step.named)] = idOf(made);
            lastMade_ = idOf(made);
        }
        return;
    }
    case Op::Add: {
        Node* parent = resolve(step.b, self);
        // A scene is never a child, a node never goes into its own subtree, and a scroll bar
        // stays with the view it reads: those would be the caller's own broken tree.
        if (a == nullptr || parent == nullptr || dynamic_cast<engine::Scene*>(a) != nullptr ||
            dynamic_cast<engine::ui::ScrollViewBar*>(a) != nullptr ||
            isAncestorOrSelf(a, parent)) {
            return;
        }
        auto* holder = dynamic_cast<engine::ProtectedNode*>(parent);
        if (step.y != 0 && holder != nullptr) {
            holder->addProtectedChild(a, step.x);
        } else {
            parent->addChild(a, step.x);
        }
        return;
    }
    case Op::Remove:
        if (a == nullptr) {
            return;
        }
        switch (step.x % 4) {
        case 0:
            a->removeFromParent();
            break;
        case 1:
            a->removeFromParentAndCleanup(false);
            break;
        case 2:
            a->removeAllChildren();
            break;
        default:
            a->removeAllChildrenWithCleanup(false);
            break;
        }
        return;
    case Op::Reorder:
        if (a == nullptr) {
            return;
        }
        if (step.y == 0) {
            if (Node* parent = a->getParent()) {
                parent->reorderChild(a, step.x);
            }
        } else if (step.y == 1) {
            a->setLocalZOrder(step.x);
        } else {
            a->setGlobalZOrder(static_cast<float>(step.x));
        }
        return;
    case Op::Set:
        if (a == nullptr) {
            return;
        }
        switch (step.x % 9) {
        case 0:
            a->setName("n" + std::to_string(step.y % 4));
            break;
        case 1:
            a->setTag(step.y % 4);
            break;
        case 2:
            a->setVisible((step.y & 1) != 0);
            break;
        case 3:
            a->setOpacity(static_cast<uint8_t>(step.y));
            break;
        case 4:
            a->setColor(colourFrom(step.y));
            break;
        case 5:
            a->setCascadeOpacityEnabled((step.y & 1) != 0);
            break;
        case 6:
            a->setCascadeColorEnabled((step.y & 1) != 0);
            break;
        case 7:
            a->setContentSize(engine::Size(step.y * 2.0f, step.y * 2.0f));
            break;
        default:
            a->setPosition(engine::Vec2(step.y * 1.25f, step.y * 1.875f));
            break;
        }
        return;
    case Op::Run: {
        if (a == nullptr || endedDirector()) {
            return;
        }
        const float part = (step.y + 1) * 0.05f;
        auto call = [] {
            return engine::CallFuncN::create(
                [](Node* target) { World::current().fire(target, Hook::CallFunc, false); });
        };
        engine::Action* action = nullptr;
        switch (step.x % 7) {
        case 0:
            action = ActingAction::create(part);
            break;
        case 1:
            action = engine::Sequence::create(ActingAction::create(part), call(), nullptr);
            break;
        case 2:
            action = engine::RepeatForever::create(ActingAction::create(part));
            break;
        case 3:
            action = engine::Sequence::create(
                engine::DelayTime::create(part),
                engine::CallFunc::create([a] {
                    // Held by the action manager while its action runs.
                    World::current().fire(a, Hook::CallFunc, true);
                }),
                engine::FadeOut::create(part), nullptr);
            break;
        case 4:
            action = engine::Sequence::create(engine::MoveBy::create(part, engine::Vec2(5, 5)),
                                              engine::ScaleTo::create(part, 1.2f), call(),
                                              nullptr);
            break;
        case 5:
            action = engine::Sequence::create(engine::FadeIn::create(part),
                                              engine::RotateBy::create(part, 30.0f),
                                              ActingAction::create(part), nullptr);
            break;
        default:
            action = engine::Sequence::create(call(), call(), nullptr);
            break;
        }
        a->runAction(action);
        return;
    }
    case Op::Time: {
        if (a == nullptr) {
            return;
        }
        const int id = idOf(a);
        const engine::SchedulerSelector tick =
            id >= 0 ? entries_[static_cast<size_t>(id)].tick : nullptr;
        switch (step.x % 10) {
        case 0:
            a->scheduleUpdate();
            break;
        case 1:
            if (tick != nullptr) {
                a->schedule(tick);
            }
            break;
        case 2:
            if (tick != nullptr) {
                a->schedule(tick, 0.1f);
            }
            break;
        case 3:
            if (tick != nullptr) {
                a->scheduleOnce(tick, 0.05f);
            }
            break;
        case 4:
            if (tick != nullptr) {
                a->unschedule(tick);
            }
            break;
        case 5:
            a->unscheduleUpdate();
            break;
        case 6:
            a->pause();
            break;
        case 7:
            // A node outside the tree that its caller resumes runs its timers by the caller's
            // choice: the script resumes only running nodes.
            if (a->isRunning()) {
                a->resume();
            }
            break;
        case 8:
            a->stopAllActions();
            break;
        default:
            a->cleanup();
            break;
        }
        return;
    }
    case Op::Touch: {
        if (endedDirector() || view_ == nullptr || director->getOpenGLView() != view_) {
            return;
        }
        // One finger, or both in one event (the second a little to the right and below).
        const int finger = (step.x / 4) % kFingers;
        const int count = finger == 2 ? 2 : 1;
        intptr_t ids[2] = {finger == 1 ? 1 : 0, 1};
        const float x = step.y * FuzzView::kWidth / 256.0f;
        const float y = step.z * FuzzView::kHeight / 256.0f;
        float xs[2] = {x, x + 40.0f};
        float ys[2] = {y, y + 40.0f};
        switch (step.x % 4) {
        case 0:
            view_->handleTouchesBegin(count, ids, xs, ys);
            break;
        case 1:
            view_->handleTouchesMoveWithoutForce(count, ids, xs, ys);
            break;
        case 2:
            view_->handleTouchesEnd(count, ids, xs, ys);
            break;
        default:
            view_->handleTouchesCancel(count, ids, xs, ys);
            break;
        }
        return;
    }
    case Op::Key: {
        if (endedDirector()) {
            return;
        }
        using Code = engine::EventKeyboard::KeyCode;
        const Code codes[] = {Code::KEY_BACK, Code::KEY_ENTER, Code::KEY_LEFT_ARROW,
                              Code::KEY_DOWN_ARROW};
        engine::EventKeyboard event(codes[step.x % 4], step.y != 0);
        director->getEventDispatcher()->dispatchEvent(&event);
        return;
    }
    case Op::Focus: {
        auto* widget = dynamic_cast<engine::ui::Widget*>(a);
        if (widget == nullptr) {
            return;
        }
        if (!widget->isRunning()) {
            // Focus asked for outside the scene may rest there: the caller asked.
            focusOutsideAsked_ = true;
        }
        // PARVOLUX_CALLERS_SKIP_FOCUS_SEARCH=1 leaves the focus search out of a campaign while
        // a fault there that every campaign finds at once waits for its mend.
        static const bool skipSearch =
            std::getenv("PARVOLUX_CALLERS_SKIP_FOCUS_SEARCH") != nullptr;
        if (step.x == 0) {
            widget->requestFocus();
        } else if (step.x <= 4 && !skipSearch) {
            // A search step inside a hook of another one's stands for its own; the outer one's
            // entry may still be to come.
            const engine::ui::Widget* outerEntry = searchEntryPending_;
            searchEntryPending_ = widget;
            widget->findNextFocusedWidget(
                static_cast<engine::ui::Widget::FocusDirection>(step.x - 1), widget);
            searchEntryPending_ = outerEntry;
        } else {
            widget->setFocusEnabled(!widget->isFocusEnabled());
        }
        return;
    }
    case Op::Use:
        if (a != nullptr) {
            use(a, step.x, step.y);
        }
        return;
    case Op::Scene: {
        if (endedDirector()) {
            return;
        }
        auto* scene = dynamic_cast<engine::Scene*>(a);
        const bool isTransition = dynamic_cast<engine::TransitionScene*>(a) != nullptr;
        switch (step.x % 4) {
        case 0:
            // A transition plays once: one that has run is not handed to the director again.
            if (scene != nullptr &&
                !(isTransition && idOf(a) >= 0 && entries_[static_cast<size_t>(idOf(a))].enteredOnce)) {
                director->replaceScene(scene);
            }
            break;
        case 1:
            if (scene != nullptr && !isTransition) {
                Node* fade = make(Kind::TransitionFade, scene, 0, step.y);
                if (fade != nullptr) {
                    director->replaceScene(static_cast<engine::Scene*>(fade));
                }
            }
            break;
        case 2:
            director->replaceScene(static_cast<engine::Scene*>(make(Kind::Scene, nullptr, 0, 0)));
            break;
        default:
            director->setNotificationNode((step.y & 1) != 0 ? nullptr : a);
            if (purging_ && director->getNotificationNode() != nullptr) {
                // One set by a hook of the end is the one the reset may tell of its exit.
                notificationNodes_.insert(director->getNotificationNode());
            }
            break;
        }
        return;
    }
    case Op::Frames:
        if (depth == 0) {
            for (int i = 0; i < step.x; ++i) {
                frame(step.y != 0 ? kLongFrame : kFrame);
                checkInvariants("after a frame");
            }
        }
        return;
    case Op::End:
        if (director == nullptr) {
            return;
        }
        if (step.x == 2) {
            engine::FontAtlasCache::purgeCachedData();
            engine::SpriteFrameCache::destroyInstance();
            engine::AnimationCache::destroyInstance();
            return;
        }
        director->end();
        if (step.x == 1 && depth == 0) {
            frame(kFrame);
        }
        return;
    case Op::Arm: {
        const int id = idOf(a);
        if (id >= 0 && step.act) {
            entries_[static_cast<size_t>(id)].arms.push_back(
                Arm{step.hook, step.after, step.times, step.act});
        }
        return;
    }
    case Op::Service:
        serve(step, a);
        return;
    case Op::Again:
        if (depth > 0 && topStep_ != nullptr && topStep_->op != Op::Frames &&
            topStep_->op != Op::End && topStep_->op != Op::Arm) {
            runStep(*topStep_, nullptr, depth);
        }
        return;
    case Op::Count:
        return;
    }
}

// ---- the invariants, after every step and every frame

namespace {
int gLooseObjects = 0;  // loose objects the script autoreleased and that are not gone yet
}  // namespace

LooseObject::LooseObject()
{
    ++gLooseObjects;
}

LooseObject::~LooseObject()
{
    --gLooseObjects;
}

void World::checkPoolCleared(const char* when)
{
    engine::AutoreleasePool* pool = engine::PoolManager::getInstance()->getCurrentPool();
    if (pool->getObjectCount() != 0) {
        fail("the autorelease pool keeps " + std::to_string(pool->getObjectCount()) +
             " objects after " + when);
    }
    if (gLooseObjects != 0) {
        fail(std::to_string(gLooseObjects) +
             " loose objects the script autoreleased outlive " + when);
    }
}

void World::collectRunning(Node* node, std::unordered_set<Node*>& running, int depth)
{
    if (node == nullptr || !running.insert(node).second || depth > 200) {
        return;
    }
    for (Node* child : childrenOf(node)) {
        if (child->getParent() != node) {
            fail(nodeText(node) + " lists " + nodeText(child) + " as a child, whose parent is " +
                 nodeText(child->getParent()));
        }
        collectRunning(child, running, depth + 1);
    }
    if (const auto* protectedChildren = protectedChildrenOf(node)) {
        for (Node* child : *protectedChildren) {
            if (child->getParent() != node) {
                fail(nodeText(node) + " lists " + nodeText(child) +
                     " as a protected child, whose parent is " + nodeText(child->getParent()));
            }
            collectRunning(child, running, depth + 1);
        }
    }
    // A transition runs the scenes it stands in for: it entered them and it exits them.
    if (auto* transition = dynamic_cast<engine::TransitionScene*>(node)) {
        collectRunning(transition->getInScene(), running, depth + 1);
        collectRunning(transition->getOutScene(), running, depth + 1);
    }
}

// Whether the focused widget had the focus while it ran is seen at every point the world looks
// in (each step and act, each hook of a hostile node, and its exit before the base call), not
// at the widget's own exit: the world sees no exit of a part the engine made, and a widget
// that left with the focus may keep it. Focus that moved on while outside loses the mark.
void World::noteFocus()
{
    engine::ui::Widget* focused = engine::ui::Widget::getCurrentFocusedWidget();
    if (focused != nullptr && focused->isRunning()) {
        focusHeldRunning_ = focused;
    } else if (focused != focusHeldRunning_) {
        focusHeldRunning_ = nullptr;
    }
}

void World::enteringFocusSearch(const engine::ui::Widget* widget)
{
    if (widget != searchEntryPending_) {
        return;
    }
    searchEntryPending_ = nullptr;
    if (!widget->isRunning()) {
        focusOutsideAsked_ = true;
    }
}

void World::checkInvariants(const char* when)
{
    Director* director = Director::getInstanceIfExists();
    std::unordered_set<Node*> running;
    if (director != nullptr) {
        collectRunning(director->getRunningScene(), running, 0);
    }
    for (const Entry& entry : entries_) {
        Node* node = entry.node;
        if (node == nullptr) {
            continue;
        }
        // Each child's parent is the node that lists it.
        if (Node* parent = node->getParent()) {
            if (!lists(parent, node)) {
                fail(nodeText(node) + " names " + nodeText(parent) +
                     " as its parent, which does not list it (" + when + ")");
            }
        }
        for (Node* child : childrenOf(node)) {
            if (child->getParent() != node) {
                fail(nodeText(node) + " lists " + nodeText(child) + ", whose parent is " +
                     nodeText(child->getParent()) + " (" + when + ")");
            }
        }
        // A node runs exactly while it is in the running scene (or in a scene a running
        // transition stands in for). The notification node is drawn, never entered.
        const bool inScene = running.count(node) != 0;
        if (node->isRunning() != inScene) {
            fail(nodeText(node) + (inScene ? " is in the running scene but not running"
                                           : " is running outside the running scene") +
                 " (" + when + ")");
        }
        // A component a node lists has that node for its owner.
        for (const char* name : {"c0", "c1"}) {
            engine::Component* component = node->getComponent(name);
            if (component != nullptr && component->getOwner() != node) {
                char owner[32];
                std::snprintf(owner, sizeof(owner), "%p",
                              static_cast<const void*>(component->getOwner()));
                fail(nodeText(node) + " lists component " + name + ", whose owner is " + owner +
                     " (" + when + ")");
            }
        }
        // A toggle shows one of its items; a multiplex one of its layers.
        if (const auto* toggle = dynamic_cast<const engine::MenuItemToggle*>(node)) {
            int shown = 0;
            for (engine::MenuItem* item : toggle->getSubItems()) {
                shown += item->getParent() == node ? 1 : 0;
            }
            if (shown > 1) {
                fail(nodeText(node) + " shows " + std::to_string(shown) + " of its items (" +
                     when + ")");
            }
        }
        if (const auto* multiplex = dynamic_cast<const engine::LayerMultiplex*>(node)) {
            int shown = 0;
            for (engine::Layer* layer : multiplex->getLayers()) {
                shown += layer->getParent() == node ? 1 : 0;
            }
            if (shown > 1) {
                fail(nodeText(node) + " shows " + std::to_string(shown) + " of its layers (" +
                     when + ")");
            }
        }
        // A table has one cell per row in view: no two cells for one row, none both in use and
        // free, none for a row the data source no longer has.
        if (auto* table = dynamic_cast<engine::extension::TableView*>(node)) {
            std::unordered_set<long> rows;
            const long count = table->getDataSource() != nullptr
                                   ? table->getDataSource()->numberOfCellsInTableView(table)
                                   : 0;
            for (engine::extension::TableViewCell* cell : table->getUsedCells()) {
                if (!rows.insert(cell->getIdx()).second) {
                    fail(nodeText(node) + " has two cells for row " +
                         std::to_string(cell->getIdx()) + " (" + when + ")");
                }
                if (cell->getIdx() < 0 || cell->getIdx() >= count) {
                    fail(nodeText(node) + " keeps a cell for row " +
                         std::to_string(cell->getIdx()) + " of " + std::to_string(count) +
                         " rows (" + when + ")");
                }
                if (table->getFreeCells().contains(cell)) {
                    fail(nodeText(node) + " has a cell both in use and free (" + when + ")");
                }
            }
            std::unordered_set<long> shownRows;
            for (Node* child : childrenOf(table->getContainer())) {
                auto* cell = dynamic_cast<engine::extension::TableViewCell*>(child);
                if (cell != nullptr && cell->getIdx() >= 0 &&
                    !shownRows.insert(cell->getIdx()).second) {
                    fail(nodeText(node) + " shows two cells for row " +
                         std::to_string(cell->getIdx()) + " (" + when + ")");
                }
            }
        }
    }
    // An action of a node outside the running scene is paused.
    if (director != nullptr) {
        engine::ActionManager* actions = director->getActionManager();
        const engine::Vector<Node*> live = actions->pauseAllRunningActions();
        actions->resumeTargets(live);
        for (Node* target : live) {
            if (!target->isRunning()) {
                fail("the actions of " + nodeText(target) +
                     ", which is outside the running scene, are live (" + when + ")");
            }
        }
    }
    // Focus never rests on a widget outside the running scene, unless it left with the focus
    // (the engine moves focus only when the focused widget goes) or the caller asked for focus
    // there. Any widget counts, the engine's own parts too.
    noteFocus();
    if (engine::ui::Widget* focused = engine::ui::Widget::getCurrentFocusedWidget()) {
        if (!focused->isRunning() && !focusOutsideAsked_ && focused != focusHeldRunning_) {
            fail("focus rests on " + nodeText(focused) + ", outside the running scene (" + when +
                 ")");
        }
    }
}

}  // namespace callers

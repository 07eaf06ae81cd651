#pragma once

// The world a script plays in: a director with a headless view, the hostile objects the
// script made (held weakly, by number), the arms of their hooks, and the checks of the tree's
// invariants that run after every step. A broken invariant aborts with a line that starts
// "engine-callers finding:", so libFuzzer keeps the input and a test that replays it fails.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/foundation/Timer.h"
#include "fuzz/callers/Script.h"

namespace engine {
class Component;
class Node;
class Texture2D;
namespace ui {
class Widget;
}
}

namespace callers {

class FuzzView;

class World {
public:
    World() = default;
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // How the script's own steps reach the engine: each inside an outermost engine call, as
    // the program runs a caller's code (in the launch, a frame or a window event); or directly,
    // as a test, a tool or a program's own code outside any frame calls it.
    enum class Mode { InsideCalls, Direct };

    // Plays a script from start to end: a fresh director, the starting scene n0 drawn once,
    // the steps with a check after each, two more frames, then the director ended and purged.
    // Aborts on a finding.
    static void play(const Script& script, Mode mode = Mode::InsideCalls);
    // Plays it both ways, one after the other.
    static void playBothWays(const Script& script);
    static World& current();

    // ---- for the hostile classes
    int track(engine::Node* node, Kind kind, engine::SchedulerSelector tick);
    // The destructor hook runs, then the object counts as gone.
    void destroyed(int id);
    // A widget's override of the focus search is about to run the engine's search. The
    // script's own search step enters there first, after the override's hook before the base
    // call: a hook that took the widget out of the scene asks the engine's search outside it,
    // where the focus may rest, as a focus step on a widget outside does.
    void enteringFocusSearch(const engine::ui::Widget* widget);
    // A hook of a component of that node: its acts may add the component back.
    void componentHook(engine::Component* component, engine::Node* owner, bool after);
    // Runs the act of the first armed hook of that node that matches, if any.
    void fire(int id, engine::Node* self, Hook hook, bool after);
    void fire(engine::Node* self, Hook hook, bool after) { fire(idOf(self), self, hook, after); }
    // The number of a hostile node, -1 for any other node.
    int idOf(const engine::Node* node) const;
    bool isHostile(const engine::Node* node) const { return idOf(node) >= 0; }

    // A hostile object by number, while the script may still hold it.
    engine::Node* node(int id) const;

    // The node's visit began in the frame drawn now.
    void visited(int id);

    // Enters and exits alternate: a node is told of its exit once for each enter.
    void entering(int id);
    void exiting(int id);
    // A listener, timer or action of a node outside the running scene is not live.
    void listenerCalled(int id, const engine::Node* node, const char* what);
    void timerCalled(int id, const engine::Node* node, const char* what);

    [[noreturn]] void fail(const std::string& what);

private:
    struct Arm {
        Hook hook;
        bool after;
        int times;
        std::shared_ptr<const Step> act;
    };
    struct Entry {
        Kind kind;
        engine::Node* node;  // weak; null once destroyed
        engine::SchedulerSelector tick;
        std::vector<Arm> arms;
        int enters = 0;
        uint64_t exitFrame = 0;  // the frame in which it last exited
        bool enteredOnce = false;
        uint64_t visitFrame = 0;  // the frame in which it was last visited
    };

    void run(const Script& script);
    void start();
    void finish();

    void runStep(const Step& step, engine::Node* self, int depth);
    engine::Node* resolve(const Ref& ref, engine::Node* self) const;
    // Where the reference leads, held or not.
    engine::Node* reach(const Ref& ref, engine::Node* self) const;
    // The node, unless its last reference went (it waits to be deleted, gone to its caller).
    static engine::Node* live(engine::Node* node);
    engine::Node* named(int index) const;
    // An Op::Service step on the node.
    void serve(const Step& step, engine::Node* node);
    engine::Node* make(Kind kind, engine::Node* into, int z, int argument);
    // Counts an engine node that is no hostile subclass and holds it until the script's end,
    // when it lets go of it and stops counting it (its own end is not seen).
    void hold(engine::Node* node, Kind kind);
    void letGoOfHeld();
    // The asynchronous image loads asked and not yet answered, handed over by the next frame.
    void askForImage(engine::Node* node, int argument);
    void waitForImages();
    void frame(float dt);
    // An 64 x 64 texture made in memory, for sprites, batches and character maps.
    engine::Texture2D* texture();
    void use(engine::Node* node, int operation, int argument);
    void checkInvariants(const char* when);
    // Marks the focused widget if it runs; see focusHeldRunning_.
    void noteFocus();
    void collectRunning(engine::Node* node, std::unordered_set<engine::Node*>& running,
                        int depth);
    bool endedDirector() const;
    // The node is a notification node of the purge or hangs under one (as a protected child too).
    bool hangsUnderNotificationNode(const engine::Node* node) const;

    // Nothing is left in the pool, and every loose object the script autoreleased is gone: after
    // the director's end, and after the world's.
    void checkPoolCleared(const char* when);
    // The nodes of the running scene that a frame must draw: visible, as is every node above
    // them, under parents whose visit visits every child.
    std::unordered_set<const engine::Node*> nodesToDraw() const;
    // Every node to draw before the frame and after it was drawn in it, unless an act of the
    // frame touched it or a node above it (it may have moved in the walk, legitimately).
    void checkDrawn(const std::unordered_set<const engine::Node*>& before);
    // An act inside the frame works on the node: its subtree may move within the walk.
    void touchedInFrame(const engine::Node* node);

    Mode mode_ = Mode::InsideCalls;
    bool inFrame_ = false;
    std::unordered_set<const engine::Node*> touched_;  // by acts of the frame drawn now
    engine::Component* componentInHook_ = nullptr;  // the component whose hook acts
    std::vector<Entry> entries_;
    std::unordered_map<const engine::Node*, int> ids_;  // live hostile nodes
    std::vector<int> named_;                           // object number by named index
    std::vector<int> held_;      // numbers of the nodes the script holds a reference of
    std::vector<std::string> imagesAsked_;  // files asked for asynchronously, unanswered
    int imagesUnanswered_ = 0;
    int lastMade_ = -1;  // the object a top-level Make built last
    FuzzView* view_ = nullptr;  // retained
    engine::Texture2D* texture_ = nullptr;  // retained
    const Step* topStep_ = nullptr;
    std::string stepText_;  // what the script was doing, for a finding's message
    uint64_t frame_ = 0;    // frames drawn; a node that exited in this one may still tick
    int depth_ = 0;         // acts running inside hooks
    bool purging_ = false;  // the frame running is the director's purge
    // In the purge: the notification node as it began, any a hook of the end set, and each
    // node told of its exit as one that hangs under them.
    std::unordered_set<const engine::Node*> notificationNodes_;
    bool focusOutsideAsked_ = false;
    // The widget a focus search step asked, until its own override enters the engine's search.
    const engine::ui::Widget* searchEntryPending_ = nullptr;
    // The focused widget, last seen running with the focus and holding it since (it may have
    // left the scene with it); null when focus moved on to a widget outside.
    const engine::ui::Widget* focusHeldRunning_ = nullptr;
    bool ended_ = false;  // the director was purged: no more frames, scenes or new objects
};

}  // namespace callers

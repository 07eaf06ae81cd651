#pragma once

#include "engine/foundation/EventListener.h"
#include "engine/foundation/Ref.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class Event;
class EventCustom;
class EventListenerCustom;
class EventTouch;
class Node;

// Delivers every event to the listeners registered for it: fixed negative priorities first,
// then scene-graph listeners top-most drawn node first, then fixed positive priorities.
// Additions and removals made while a dispatch runs wait for the outermost dispatch to end.
// Main thread only.
class EventDispatcher : public Ref {
public:
    EventDispatcher();
    ~EventDispatcher() override;

    // Registration. A listener whose checkAvailable is false, or that is registered already,
    // is not registered; each add takes one reference.
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    // Lower numbers are called earlier; 0 is refused (it marks scene-graph listeners).
    void addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority);
    // Registered at fixed priority 1 when the callback is set; returned either way.
    EventListenerCustom* addCustomEventListener(const std::string& eventName,
                                                const std::function<void(EventCustom*)>& callback);

    void removeEventListener(EventListener* listener);
    void removeEventListenersForTarget(Node* target, bool recursive = false);
    void removeEventListenersForListenerID(const EventListener::ListenerID& listenerID);
    void removeCustomEventListeners(const std::string& customEventName);
    // Everything but the listeners under the internal custom ids.
    void removeAllEventListeners();

    // Called by nodes: pause and resume follow the node's running state; a node whose drawing
    // order may have changed is re-sorted at the next dispatch.
    void pauseEventListenersForTarget(Node* target, bool recursive = false);
    void resumeEventListenersForTarget(Node* target, bool recursive = false);
    void setDirtyForNode(Node* node);

    // Delivers the event at once. Its stopped flag is cleared first, so an event object can be
    // dispatched again.
    void dispatchEvent(Event* event);
    void dispatchCustomEvent(const std::string& eventName, void* optionalUserData = nullptr);

    // While disabled every dispatch returns at once.
    void setEnabled(bool enabled) { isEnabled_ = enabled; }
    bool isEnabled() const { return isEnabled_; }

    // True while a dispatch (at any depth) runs.
    bool isDispatching() const { return inDispatch_ > 0; }

    static constexpr size_t kReservedListeners = 100;  // per list
    static constexpr size_t kReservedQueue = 50;       // per deferred queue

private:
    enum DirtyFlag : uint32_t {
        NONE = 0,
        FIXED_PRIORITY = 1 << 0,
        SCENE_GRAPH_PRIORITY = 1 << 1,
        ALL = FIXED_PRIORITY | SCENE_GRAPH_PRIORITY,
    };

    // The two lists of one listener id.
    struct EventListenerVector {
        std::vector<EventListener*> fixedListeners;       // one reference each
        std::vector<EventListener*> sceneGraphListeners;  // one reference each
        // After a fixed sort: how many fixed listeners have a negative priority.
        std::ptrdiff_t negativeCount = 0;

        bool empty() const { return fixedListeners.empty() && sceneGraphListeners.empty(); }
        void pushBack(EventListener* listener);
    };

    // Returns true when the walk must stop.
    using ListenerStep = std::function<bool(EventListener*)>;

    // Whether the listener may be registered now; says why not when it is registered already.
    bool canRegister(EventListener* listener, const char* operation) const;
    void addEventListener(EventListener* listener);
    void forceAddEventListener(EventListener* listener);
    void associateNodeAndEventListener(Node* node, EventListener* listener);
    void dissociateNodeAndEventListener(Node* node, EventListener* listener);
    // Pauses or resumes the target's own listeners, registered or still waiting to be.
    void setPausedForTarget(Node* target, bool paused);

    const EventListener::ListenerID& getListenerID(Event* event) const;
    EventListenerVector* findListeners(const EventListener::ListenerID& listenerID) const;

    void dispatchTouchEvent(EventTouch* event);
    // For an ending touch: every one-by-one listener that claimed it and stopped hearing it
    // (paused or disabled since), or with alsoListening every claimer, lets go of it and has
    // it cancelled, unless its node is outside the running scene by then. True when any
    // listener was told.
    bool cancelClaimsOfEndingTouches(EventTouch* event, bool alsoListening);
    // Fixed negative, scene-graph in sorted order, fixed positive.
    void dispatchEventToListeners(EventListenerVector* listeners, const ListenerStep& onEvent);
    // The same, with the scene-graph phase going camera by camera, last camera first; a
    // listener is offered at most once per walk.
    void dispatchTouchEventToListeners(EventListenerVector* listeners,
                                       const ListenerStep& onEvent);

    void setDirty(const EventListener::ListenerID& listenerID, uint32_t flag);
    void updateDirtyFlagForSceneGraph();
    void sortEventListeners(const EventListener::ListenerID& listenerID);
    void sortEventListenersOfFixedPriority(const EventListener::ListenerID& listenerID);
    void sortEventListenersOfSceneGraphPriority(const EventListener::ListenerID& listenerID,
                                                Node* rootNode);
    // Numbers the nodes with listeners in drawing order; higher means drawn later.
    void visitTarget(Node* node, bool isRootNode);

    void updateListeners(Event* event);
    void onUpdateListeners(const EventListener::ListenerID& listenerID);
    void cleanToRemovedListeners();
    bool isQueuedForRemoval(EventListener* listener) const;
    // Registered, and not by an addition that waits for the dispatch to end.
    bool isListening(EventListener* listener) const;
    // Listening, enabled and not paused, and its node (if it has one) in the running scene.
    bool isOfferable(EventListener* listener) const;
    // Without a node, or with one that is running: a node outside the running scene hears
    // nothing, whatever its listeners' flags say.
    static bool isInRunningTree(EventListener* listener);
    // Takes the listener out of the lists it is in (at the end of the dispatch, during one);
    // false when it is in none. When true, the listener may have been freed.
    bool removeListenerFromLists(EventListener* listener);
    // Drops the one reference each listener given was held by.
    static void releaseAll(const std::vector<EventListener*>& listeners);

    std::unordered_map<EventListener::ListenerID, EventListenerVector*> listenerMap_;  // owned
    std::unordered_map<EventListener::ListenerID, uint32_t> priorityDirtyFlagMap_;
    // Scene-graph listeners bound to each node, in the order they were added.
    std::unordered_map<Node*, std::vector<EventListener*>> nodeListenersMap_;
    std::unordered_map<Node*, int> nodePriorityMap_;
    // Scratch of one renumbering: nodes with listeners by global z-order, ascending.
    std::map<float, std::vector<Node*>> globalZOrderNodeMap_;
    std::vector<EventListener*> toAddedListeners_;    // one reference each
    std::vector<EventListener*> toRemovedListeners_;  // the list entry holds the reference
    std::set<Node*> dirtyNodes_;
    int inDispatch_ = 0;
    bool isEnabled_ = false;
    int nodePriorityIndex_ = 0;
    std::set<std::string> internalCustomListenerIDs_;
};

}  // namespace engine

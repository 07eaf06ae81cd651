#include "engine/foundation/EventDispatcher.h"

#include "engine/foundation/Director.h"
#include "engine/foundation/Event.h"
#include "engine/foundation/EventCustom.h"
#include "engine/foundation/EventListenerAcceleration.h"
#include "engine/foundation/EventListenerCustom.h"
#include "engine/foundation/EventListenerKeyboard.h"
#include "engine/foundation/EventListenerTouch.h"
#include "engine/foundation/EventTouch.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/CallbackGuards.h"
#include "engine/foundation/SceneChanges.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

#include <algorithm>

namespace engine {

namespace {

const std::string kMouseListenerID = "__engine_mouse";
const std::string kFocusListenerID = "__engine_focus_event";
const std::string kControllerListenerID = "__engine_controller";
const std::string kNoListenerID;

// Ids whose listeners survive removeAllEventListeners.
const char* const kInternalCustomListenerIDs[] = {
    "event_come_to_foreground",
    "event_come_to_background",
    "event_renderer_recreated",
};

// Raises the dispatch depth for one scope, also when a callback leaves by an exception.
class DispatchGuard {
public:
    explicit DispatchGuard(int& depth) : depth_(depth) { ++depth_; }
    ~DispatchGuard() { --depth_; }
    DispatchGuard(const DispatchGuard&) = delete;
    DispatchGuard& operator=(const DispatchGuard&) = delete;

private:
    int& depth_;
};

std::ptrdiff_t countNegative(const std::vector<EventListener*>& fixedListeners)
{
    std::ptrdiff_t count = 0;
    for (EventListener* listener : fixedListeners) {
        if (listener->getFixedPriority() >= 0) {
            break;
        }
        ++count;
    }
    return count;
}

Scene* runningScene()
{
    Director* director = Director::getInstanceIfExists();
    return director != nullptr ? director->getRunningScene() : nullptr;
}

}  // namespace

void EventDispatcher::EventListenerVector::pushBack(EventListener* listener)
{
    std::vector<EventListener*>& list =
        listener->getFixedPriority() == 0 ? sceneGraphListeners : fixedListeners;
    if (list.capacity() == 0) {
        list.reserve(kReservedListeners);
    }
    list.push_back(listener);
}

EventDispatcher::EventDispatcher()
{
    toAddedListeners_.reserve(kReservedQueue);
    toRemovedListeners_.reserve(kReservedQueue);
    for (const char* id : kInternalCustomListenerIDs) {
        internalCustomListenerIDs_.insert(id);
    }
}

EventDispatcher::~EventDispatcher()
{
    // Everything goes, the internal ids too.
    internalCustomListenerIDs_.clear();
    removeAllEventListeners();
    std::vector<EventListener*> waiting;
    waiting.swap(toAddedListeners_);
    for (EventListener* listener : waiting) {
        listener->setRegistered(false);
    }
    releaseAll(waiting);
}

void EventDispatcher::releaseAll(const std::vector<EventListener*>& listeners)
{
    // Released only once the walk that took them out is over: the last reference to a listener
    // may hold what frees a node, whose destruction removes that node's listeners from the
    // very lists and queue being walked.
    for (EventListener* listener : listeners) {
        listener->release();
    }
}

// ---- registration

bool EventDispatcher::canRegister(EventListener* listener, const char* operation) const
{
    if (listener == nullptr) {
        log("EventDispatcher::%s: the listener is null", operation);
        return false;
    }
    if (!listener->checkAvailable()) {
        return false;
    }
    if (listener->isRegistered()) {
        log("EventDispatcher::%s: listener %s is registered already", operation,
            listener->getListenerID().c_str());
        return false;
    }
    return true;
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node)
{
    if (node == nullptr) {
        log("EventDispatcher::addEventListenerWithSceneGraphPriority: the node is null");
        return;
    }
    if (!canRegister(listener, "addEventListenerWithSceneGraphPriority")) {
        return;
    }
    listener->setAssociatedNode(node);
    listener->setFixedPriority(0);
    listener->setRegistered(true);
    addEventListener(listener);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority)
{
    if (fixedPriority == 0) {
        log("EventDispatcher::addEventListenerWithFixedPriority: priority 0 is reserved for "
            "scene-graph listeners");
        return;
    }
    if (!canRegister(listener, "addEventListenerWithFixedPriority")) {
        return;
    }
    listener->setAssociatedNode(nullptr);
    listener->setFixedPriority(fixedPriority);
    listener->setRegistered(true);
    listener->setPaused(false);
    addEventListener(listener);
}

EventListenerCustom* EventDispatcher::addCustomEventListener(
    const std::string& eventName, const std::function<void(EventCustom*)>& callback)
{
    EventListenerCustom* listener = EventListenerCustom::create(eventName, callback);
    if (listener != nullptr && listener->checkAvailable()) {
        addEventListenerWithFixedPriority(listener, 1);
    }
    return listener;
}

void EventDispatcher::addEventListener(EventListener* listener)
{
    if (inDispatch_ == 0) {
        forceAddEventListener(listener);
    } else {
        toAddedListeners_.push_back(listener);
    }
    listener->retain();
}

void EventDispatcher::forceAddEventListener(EventListener* listener)
{
    const EventListener::ListenerID& listenerID = listener->getListenerID();
    EventListenerVector* listeners = findListeners(listenerID);
    if (listeners == nullptr) {
        listeners = new EventListenerVector();
        listenerMap_.emplace(listenerID, listeners);
    }
    listeners->pushBack(listener);

    if (listener->getFixedPriority() == 0) {
        setDirty(listenerID, SCENE_GRAPH_PRIORITY);
        Node* node = listener->getAssociatedNode();
        associateNodeAndEventListener(node, listener);
        // Follows its new node: one taken from a node that had left the tree (and paused it)
        // and added to a running node hears events again.
        listener->setPaused(!node->isRunning());
    } else {
        setDirty(listenerID, FIXED_PRIORITY);
    }
}

void EventDispatcher::associateNodeAndEventListener(Node* node, EventListener* listener)
{
    nodeListenersMap_[node].push_back(listener);
}

void EventDispatcher::dissociateNodeAndEventListener(Node* node, EventListener* listener)
{
    auto found = nodeListenersMap_.find(node);
    if (found == nodeListenersMap_.end()) {
        return;
    }
    std::vector<EventListener*>& bound = found->second;
    auto entry = std::find(bound.begin(), bound.end(), listener);
    if (entry != bound.end()) {
        bound.erase(entry);
    }
    if (bound.empty()) {
        nodeListenersMap_.erase(found);
    }
}

// ---- removal

bool EventDispatcher::isQueuedForRemoval(EventListener* listener) const
{
    return std::find(toRemovedListeners_.begin(), toRemovedListeners_.end(), listener) !=
           toRemovedListeners_.end();
}

bool EventDispatcher::isListening(EventListener* listener) const
{
    // A listener removed and added back in this dispatch is registered again, but its entry
    // in the lists stands for the removed registration; the new one waits for the dispatch to
    // end.
    return listener->isRegistered() && !isQueuedForRemoval(listener);
}

bool EventDispatcher::isOfferable(EventListener* listener) const
{
    return listener->isEnabled() && !listener->isPaused() && isListening(listener) &&
           isInRunningTree(listener);
}

bool EventDispatcher::isInRunningTree(EventListener* listener)
{
    // Paused as its node leaves, a listener could still be resumed out there (a caller that
    // resumes a node it took out): its node's running state decides, not the flag alone.
    const Node* node = listener->getAssociatedNode();
    return node == nullptr || node->isRunning();
}

void EventDispatcher::removeEventListener(EventListener* listener)
{
    if (listener == nullptr) {
        return;
    }
    // Removed already in this dispatch: its list entry goes at the end, and what is left to
    // take away is an addition made since, waiting in the queue. Found in a list, the listener
    // may be gone already: the lists held its last reference.
    if (!isQueuedForRemoval(listener) && removeListenerFromLists(listener)) {
        return;
    }
    auto queued = std::find(toAddedListeners_.begin(), toAddedListeners_.end(), listener);
    if (queued != toAddedListeners_.end()) {
        toAddedListeners_.erase(queued);
        listener->setRegistered(false);
        listener->release();
    }
}

bool EventDispatcher::removeListenerFromLists(EventListener* listener)
{
    bool isFound = false;
    auto removeListenerInVector = [&](std::vector<EventListener*>& listeners) {
        for (auto entry = listeners.begin(); entry != listeners.end(); ++entry) {
            if (*entry != listener) {
                continue;
            }
            listener->retain();
            listener->setRegistered(false);
            if (listener->getAssociatedNode() != nullptr) {
                dissociateNodeAndEventListener(listener->getAssociatedNode(), listener);
                listener->setAssociatedNode(nullptr);
            }
            if (inDispatch_ == 0) {
                listeners.erase(entry);
                listener->release();
            } else {
                toRemovedListeners_.push_back(listener);
            }
            isFound = true;
            return;
        }
    };

    for (auto entry = listenerMap_.begin(); entry != listenerMap_.end();) {
        EventListenerVector* listeners = entry->second;
        removeListenerInVector(listeners->sceneGraphListeners);
        if (isFound) {
            setDirty(entry->first, SCENE_GRAPH_PRIORITY);
        } else {
            removeListenerInVector(listeners->fixedListeners);
            if (isFound) {
                setDirty(entry->first, FIXED_PRIORITY);
            }
        }
        // An id's lists may be empty since the last cleanup. During a dispatch they stay until
        // its end: the walk may still hold them (the touch walk keeps the all-at-once lists
        // while one-by-one callbacks run).
        if (inDispatch_ == 0 && listeners->empty()) {
            priorityDirtyFlagMap_.erase(entry->first);
            delete listeners;
            entry = listenerMap_.erase(entry);
        } else {
            ++entry;
        }
        if (isFound) {
            listener->release();
            return true;
        }
    }
    return false;
}

void EventDispatcher::removeEventListenersForTarget(Node* target, bool recursive)
{
    if (target == nullptr) {
        return;
    }
    nodePriorityMap_.erase(target);
    dirtyNodes_.erase(target);

    auto found = nodeListenersMap_.find(target);
    if (found != nodeListenersMap_.end()) {
        // A copy: each removal edits the node's entry.
        const std::vector<EventListener*> bound = found->second;
        for (EventListener* listener : bound) {
            removeEventListener(listener);
        }
    }

    std::vector<EventListener*> dropped;
    for (auto entry = toAddedListeners_.begin(); entry != toAddedListeners_.end();) {
        EventListener* listener = *entry;
        if (listener->getAssociatedNode() == target) {
            listener->setAssociatedNode(nullptr);
            listener->setRegistered(false);
            entry = toAddedListeners_.erase(entry);
            dropped.push_back(listener);
        } else {
            ++entry;
        }
    }
    releaseAll(dropped);

    if (recursive) {
        const Vector<Node*> children = target->getChildren();
        for (Node* child : children) {
            removeEventListenersForTarget(child, true);
        }
    }
}

void EventDispatcher::removeEventListenersForListenerID(const EventListener::ListenerID& listenerID)
{
    std::vector<EventListener*> dropped;
    auto found = listenerMap_.find(listenerID);
    if (found != listenerMap_.end()) {
        EventListenerVector* listeners = found->second;
        auto removeAll = [this, &dropped](std::vector<EventListener*>& list) {
            for (auto entry = list.begin(); entry != list.end();) {
                EventListener* listener = *entry;
                const bool wasRegistered = listener->isRegistered();
                listener->setRegistered(false);
                if (listener->getAssociatedNode() != nullptr) {
                    dissociateNodeAndEventListener(listener->getAssociatedNode(), listener);
                    listener->setAssociatedNode(nullptr);
                }
                if (inDispatch_ == 0) {
                    entry = list.erase(entry);
                    dropped.push_back(listener);
                } else {
                    // Queued so that the end of the dispatch releases it even when this id is
                    // not the one being dispatched.
                    if (wasRegistered && !isQueuedForRemoval(listener)) {
                        toRemovedListeners_.push_back(listener);
                    }
                    ++entry;
                }
            }
        };
        removeAll(listeners->sceneGraphListeners);
        removeAll(listeners->fixedListeners);
        priorityDirtyFlagMap_.erase(listenerID);
        if (inDispatch_ == 0) {
            delete listeners;
            listenerMap_.erase(found);
        }
    }

    for (auto entry = toAddedListeners_.begin(); entry != toAddedListeners_.end();) {
        EventListener* listener = *entry;
        if (listener->getListenerID() == listenerID) {
            listener->setRegistered(false);
            entry = toAddedListeners_.erase(entry);
            dropped.push_back(listener);
        } else {
            ++entry;
        }
    }
    releaseAll(dropped);
}

void EventDispatcher::removeCustomEventListeners(const std::string& customEventName)
{
    removeEventListenersForListenerID(customEventName);
}

void EventDispatcher::removeAllEventListeners()
{
    bool cleanMap = true;
    std::set<EventListener::ListenerID> ids;
    for (const auto& entry : listenerMap_) {
        if (internalCustomListenerIDs_.count(entry.first) != 0) {
            cleanMap = false;
        } else {
            ids.insert(entry.first);
        }
    }
    // Those added during a dispatch too, also under ids that have no lists yet.
    for (EventListener* listener : toAddedListeners_) {
        if (internalCustomListenerIDs_.count(listener->getListenerID()) == 0) {
            ids.insert(listener->getListenerID());
        }
    }
    for (const EventListener::ListenerID& id : ids) {
        removeEventListenersForListenerID(id);
    }
    if (inDispatch_ == 0 && cleanMap) {
        for (auto& entry : listenerMap_) {
            delete entry.second;
        }
        listenerMap_.clear();
    }
}

// ---- pause, resume, ordering

void EventDispatcher::setPausedForTarget(Node* target, bool paused)
{
    auto found = nodeListenersMap_.find(target);
    if (found != nodeListenersMap_.end()) {
        for (EventListener* listener : found->second) {
            listener->setPaused(paused);
        }
    }
    for (EventListener* listener : toAddedListeners_) {
        if (listener->getAssociatedNode() == target) {
            listener->setPaused(paused);
        }
    }
}

void EventDispatcher::pauseEventListenersForTarget(Node* target, bool recursive)
{
    setPausedForTarget(target, true);
    if (recursive) {
        for (Node* child : target->getChildren()) {
            pauseEventListenersForTarget(child, true);
        }
    }
}

void EventDispatcher::resumeEventListenersForTarget(Node* target, bool recursive)
{
    setPausedForTarget(target, false);
    setDirtyForNode(target);
    if (recursive) {
        for (Node* child : target->getChildren()) {
            resumeEventListenersForTarget(child, true);
        }
    }
}

void EventDispatcher::setDirtyForNode(Node* node)
{
    if (nodeListenersMap_.count(node) != 0) {
        dirtyNodes_.insert(node);
    }
    for (Node* child : node->getChildren()) {
        setDirtyForNode(child);
    }
}

void EventDispatcher::setDirty(const EventListener::ListenerID& listenerID, uint32_t flag)
{
    priorityDirtyFlagMap_[listenerID] |= flag;
}

void EventDispatcher::updateDirtyFlagForSceneGraph()
{
    for (Node* node : dirtyNodes_) {
        auto found = nodeListenersMap_.find(node);
        if (found == nodeListenersMap_.end()) {
            continue;
        }
        for (EventListener* listener : found->second) {
            setDirty(listener->getListenerID(), SCENE_GRAPH_PRIORITY);
        }
    }
    dirtyNodes_.clear();
}

void EventDispatcher::sortEventListeners(const EventListener::ListenerID& listenerID)
{
    auto found = priorityDirtyFlagMap_.find(listenerID);
    if (found == priorityDirtyFlagMap_.end() || found->second == NONE) {
        return;
    }
    const uint32_t flags = found->second;
    found->second = NONE;
    if ((flags & FIXED_PRIORITY) != 0) {
        sortEventListenersOfFixedPriority(listenerID);
    }
    if ((flags & SCENE_GRAPH_PRIORITY) != 0) {
        Scene* root = runningScene();
        if (root != nullptr) {
            sortEventListenersOfSceneGraphPriority(listenerID, root);
        } else {
            // Sorted on the first dispatch after a scene runs.
            priorityDirtyFlagMap_[listenerID] = SCENE_GRAPH_PRIORITY;
        }
    }
}

void EventDispatcher::sortEventListenersOfFixedPriority(const EventListener::ListenerID& listenerID)
{
    EventListenerVector* listeners = findListeners(listenerID);
    if (listeners == nullptr) {
        return;
    }
    std::vector<EventListener*>& fixed = listeners->fixedListeners;
    std::stable_sort(fixed.begin(), fixed.end(), [](EventListener* a, EventListener* b) {
        return a->getFixedPriority() < b->getFixedPriority();
    });
    listeners->negativeCount = countNegative(fixed);
}

void EventDispatcher::sortEventListenersOfSceneGraphPriority(
    const EventListener::ListenerID& listenerID, Node* rootNode)
{
    EventListenerVector* listeners = findListeners(listenerID);
    if (listeners == nullptr || listeners->sceneGraphListeners.empty()) {
        return;
    }
    nodePriorityIndex_ = 0;
    nodePriorityMap_.clear();
    visitTarget(rootNode, true);

    auto priorityOf = [this](EventListener* listener) {
        auto found = nodePriorityMap_.find(listener->getAssociatedNode());
        return found != nodePriorityMap_.end() ? found->second : 0;
    };
    std::vector<EventListener*>& sceneGraph = listeners->sceneGraphListeners;
    std::stable_sort(sceneGraph.begin(), sceneGraph.end(),
                     [&](EventListener* a, EventListener* b) {
                         return priorityOf(a) > priorityOf(b);
                     });
}

void EventDispatcher::visitTarget(Node* node, bool isRootNode)
{
    node->sortAllChildren();
    const Vector<Node*>& children = node->getChildren();
    const std::ptrdiff_t count = children.size();
    std::ptrdiff_t i = 0;
    for (; i < count; ++i) {
        Node* child = children.at(i);
        if (child == nullptr || child->getLocalZOrder() >= 0) {
            break;
        }
        visitTarget(child, false);
    }
    if (nodeListenersMap_.count(node) != 0) {
        globalZOrderNodeMap_[node->getGlobalZOrder()].push_back(node);
    }
    for (; i < count; ++i) {
        Node* child = children.at(i);
        if (child != nullptr) {
            visitTarget(child, false);
        }
    }

    if (isRootNode) {
        // The map walks its global z-orders ascending; equal ones keep visit order.
        for (const auto& entry : globalZOrderNodeMap_) {
            for (Node* visited : entry.second) {
                nodePriorityMap_[visited] = ++nodePriorityIndex_;
            }
        }
        globalZOrderNodeMap_.clear();
    }
}

// ---- dispatch

EventDispatcher::EventListenerVector* EventDispatcher::findListeners(
    const EventListener::ListenerID& listenerID) const
{
    auto found = listenerMap_.find(listenerID);
    return found != listenerMap_.end() ? found->second : nullptr;
}

const EventListener::ListenerID& EventDispatcher::getListenerID(Event* event) const
{
    switch (event->getType()) {
    case Event::Type::KEYBOARD:
        return EventListenerKeyboard::LISTENER_ID;
    case Event::Type::ACCELERATION:
        return EventListenerAcceleration::LISTENER_ID;
    case Event::Type::MOUSE:
        return kMouseListenerID;
    case Event::Type::FOCUS:
        return kFocusListenerID;
    case Event::Type::GAME_CONTROLLER:
        return kControllerListenerID;
    case Event::Type::CUSTOM:
        return static_cast<EventCustom*>(event)->getEventName();
    case Event::Type::TOUCH:
        break;
    }
    return kNoListenerID;
}

void EventDispatcher::dispatchEvent(Event* event)
{
    if (event == nullptr) {
        return;
    }
    // Input may change what is shown, delivered or not (a touch that ends releases what it
    // held). The director's own announcements and the game's notices are custom events sent
    // from code that already counts as a change where it runs.
    if (event->getType() != Event::Type::CUSTOM) {
        SceneChanges::note();
    }
    // Outermost when a caller dispatches directly: what the listeners let go of is deleted
    // once the dispatch is over. Engine code that dispatches is inside an outermost call
    // already (the frame, a window event), so nothing it reads after the dispatch goes.
    const OutermostCall dispatch;
    // A listener may let go of the last reference to this dispatcher.
    RefHold self(this);
    if (!isEnabled_) {
        // Nothing is delivered, but a touch that ends now ends for its claimers too (a scene
        // transition is running, say), or they would hold it after it is gone.
        if (event->getType() == Event::Type::TOUCH) {
            DispatchGuard guard(inDispatch_);
            if (cancelClaimsOfEndingTouches(static_cast<EventTouch*>(event), true)) {
                updateListeners(event);
            }
        }
        return;
    }
    event->resetPropagation();
    updateDirtyFlagForSceneGraph();

    DispatchGuard guard(inDispatch_);

    if (event->getType() == Event::Type::TOUCH) {
        auto* touchEvent = static_cast<EventTouch*>(event);
        dispatchTouchEvent(touchEvent);
        if (cancelClaimsOfEndingTouches(touchEvent, false)) {
            updateListeners(event);
        }
        return;
    }

    const EventListener::ListenerID& listenerID = getListenerID(event);
    sortEventListeners(listenerID);
    EventListenerVector* listeners = findListeners(listenerID);
    if (listeners != nullptr) {
        auto onEvent = [event](EventListener* listener) {
            // Each callback holds its listener's node: the callback may take the node out of the
            // tree and so free it (a table dropped from its own cell tap, a list closed by its own
            // selection), while the node's handler goes on after the callback and the walk reads
            // the listener afterwards.
            RefHold hold(listener->getAssociatedNode());
            event->setCurrentTarget(listener->getAssociatedNode());
            listener->getOnEventCallback()(event);
            return event->isStopped();
        };
        if (event->getType() == Event::Type::MOUSE) {
            dispatchTouchEventToListeners(listeners, onEvent);
        } else {
            dispatchEventToListeners(listeners, onEvent);
        }
    }
    updateListeners(event);
}

void EventDispatcher::dispatchCustomEvent(const std::string& eventName, void* optionalUserData)
{
    EventCustom event(eventName);
    event.setUserData(optionalUserData);
    dispatchEvent(&event);
}

void EventDispatcher::dispatchEventToListeners(EventListenerVector* listeners,
                                               const ListenerStep& onEvent)
{
    // Copies: a nested dispatch may re-sort the lists in place, which would have a walk over
    // them skip one listener and offer another twice. The lists keep their entries (and
    // references) until the outermost dispatch ends, and each listener is asked again whether
    // it still listens before it is offered.
    const std::vector<EventListener*> fixed = listeners->fixedListeners;
    const std::vector<EventListener*> sceneGraph = listeners->sceneGraphListeners;
    const std::ptrdiff_t negativeCount = listeners->negativeCount;
    size_t i = 0;
    for (; i < fixed.size() && static_cast<std::ptrdiff_t>(i) < negativeCount; ++i) {
        if (isOfferable(fixed[i]) && onEvent(fixed[i])) {
            return;
        }
    }
    for (size_t k = 0; k < sceneGraph.size(); ++k) {
        if (isOfferable(sceneGraph[k]) && onEvent(sceneGraph[k])) {
            return;
        }
    }
    for (; i < fixed.size(); ++i) {
        if (isOfferable(fixed[i]) && onEvent(fixed[i])) {
            return;
        }
    }
}

void EventDispatcher::dispatchTouchEventToListeners(EventListenerVector* listeners,
                                                    const ListenerStep& onEvent)
{
    // A copy, as in dispatchEventToListeners.
    const std::vector<EventListener*> fixed = listeners->fixedListeners;
    const std::ptrdiff_t negativeCount = listeners->negativeCount;
    size_t i = 0;
    for (; i < fixed.size() && static_cast<std::ptrdiff_t>(i) < negativeCount; ++i) {
        if (isOfferable(fixed[i]) && onEvent(fixed[i])) {
            return;
        }
    }

    Scene* scene = runningScene();
    if (scene != nullptr && !listeners->sceneGraphListeners.empty()) {
        std::vector<EventListener*> eligible;
        eligible.reserve(listeners->sceneGraphListeners.size());
        for (EventListener* listener : listeners->sceneGraphListeners) {
            if (isOfferable(listener)) {
                eligible.push_back(listener);
            }
        }
        // Several cameras may see one node; its listener is still offered the event once.
        std::vector<char> offered(eligible.size(), 0);
        const std::vector<Camera*> cameras = scene->getCameras();
        bool stopped = false;
        for (auto camera = cameras.rbegin(); camera != cameras.rend() && !stopped; ++camera) {
            if (!(*camera)->isVisible()) {
                continue;
            }
            Camera::setVisitingCamera(*camera);
            const unsigned int cameraFlag = static_cast<unsigned int>((*camera)->getCameraFlag());
            for (size_t k = 0; k < eligible.size(); ++k) {
                EventListener* listener = eligible[k];
                Node* node = listener->getAssociatedNode();
                if (offered[k] != 0 || node == nullptr || (node->getCameraMask() & cameraFlag) == 0) {
                    continue;
                }
                offered[k] = 1;
                if (!isOfferable(listener)) {
                    continue;
                }
                if (onEvent(listener)) {
                    stopped = true;
                    break;
                }
            }
        }
        Camera::setVisitingCamera(nullptr);
        if (stopped) {
            return;
        }
    }

    for (; i < fixed.size(); ++i) {
        if (isOfferable(fixed[i]) && onEvent(fixed[i])) {
            return;
        }
    }
}

void EventDispatcher::dispatchTouchEvent(EventTouch* event)
{
    const EventListener::ListenerID& oneByOneID = EventListenerTouchOneByOne::LISTENER_ID;
    const EventListener::ListenerID& allAtOnceID = EventListenerTouchAllAtOnce::LISTENER_ID;
    sortEventListeners(oneByOneID);
    sortEventListeners(allAtOnceID);
    EventListenerVector* oneByOneListeners = findListeners(oneByOneID);
    EventListenerVector* allAtOnceListeners = findListeners(allAtOnceID);
    if (oneByOneListeners == nullptr && allAtOnceListeners == nullptr) {
        return;
    }

    const bool isNeedsMutableSet = oneByOneListeners != nullptr && allAtOnceListeners != nullptr;
    const std::vector<Touch*> originalTouches = event->getTouches();
    std::vector<Touch*> mutableTouches = originalTouches;
    size_t cursor = 0;

    if (oneByOneListeners != nullptr) {
        for (Touch* touch : originalTouches) {
            bool isSwallowed = false;
            auto onTouchEvent = [&](EventListener* baseListener) {
                auto* listener = static_cast<EventListenerTouchOneByOne*>(baseListener);
                if (!isListening(listener)) {
                    return false;
                }
                RefHold hold(listener->getAssociatedNode());
                event->setCurrentTarget(listener->getAssociatedNode());

                bool isClaimed = false;
                std::vector<Touch*>& claimed = listener->getClaimedTouches();
                const EventTouch::EventCode code = event->getEventCode();
                if (code == EventTouch::EventCode::BEGAN) {
                    // The listener's callbacks run as copies: one may set the listener's
                    // callbacks again, its own among them, while it runs.
                    if (listener->onTouchBegan) {
                        isClaimed = callCopy(listener->onTouchBegan, touch, event);
                        // A listener that went away inside its callback does not keep the
                        // touch; one that was paused or disabled there hears its end as a
                        // cancel.
                        if (isClaimed && isListening(listener)) {
                            (isOfferable(listener) ? claimed
                                                   : listener->getInterruptedTouches())
                                .push_back(touch);
                        }
                    }
                } else {
                    auto found = std::find(claimed.begin(), claimed.end(), touch);
                    if (found != claimed.end()) {
                        isClaimed = true;
                        if (code == EventTouch::EventCode::MOVED) {
                            if (listener->onTouchMoved) {
                                callCopy(listener->onTouchMoved, touch, event);
                            }
                        } else {
                            // Let go first: a callback that pauses its own listener (opening
                            // a dialog, say) must not have this touch cancelled for it again.
                            claimed.erase(found);
                            const auto& callback = code == EventTouch::EventCode::ENDED
                                                       ? listener->onTouchEnded
                                                       : listener->onTouchCancelled;
                            if (callback) {
                                callCopy(callback, touch, event);
                            }
                        }
                    }
                }

                if (event->isStopped()) {
                    updateListeners(event);
                    return true;
                }
                if (isClaimed && isListening(listener) && listener->isSwallowTouches()) {
                    if (isNeedsMutableSet && cursor < mutableTouches.size()) {
                        mutableTouches.erase(mutableTouches.begin() +
                                             static_cast<std::ptrdiff_t>(cursor));
                        isSwallowed = true;
                    }
                    return true;
                }
                return false;
            };

            dispatchTouchEventToListeners(oneByOneListeners, onTouchEvent);
            if (event->isStopped()) {
                return;
            }
            if (!isSwallowed) {
                ++cursor;
            }
        }
    }

    if (allAtOnceListeners != nullptr && !mutableTouches.empty()) {
        auto onTouchesEvent = [&](EventListener* baseListener) {
            auto* listener = static_cast<EventListenerTouchAllAtOnce*>(baseListener);
            if (!isListening(listener)) {
                return false;
            }
            RefHold hold(listener->getAssociatedNode());
            event->setCurrentTarget(listener->getAssociatedNode());
            const std::function<void(const std::vector<Touch*>&, Event*)>* callback = nullptr;
            switch (event->getEventCode()) {
            case EventTouch::EventCode::BEGAN:
                callback = &listener->onTouchesBegan;
                break;
            case EventTouch::EventCode::MOVED:
                callback = &listener->onTouchesMoved;
                break;
            case EventTouch::EventCode::ENDED:
                callback = &listener->onTouchesEnded;
                break;
            case EventTouch::EventCode::CANCELLED:
                callback = &listener->onTouchesCancelled;
                break;
            }
            if (callback != nullptr && *callback) {
                callCopy(*callback, mutableTouches, event);
            }
            if (event->isStopped()) {
                updateListeners(event);
                return true;
            }
            return false;
        };
        dispatchTouchEventToListeners(allAtOnceListeners, onTouchesEvent);
        if (event->isStopped()) {
            return;
        }
    }

    updateListeners(event);
}

bool EventDispatcher::cancelClaimsOfEndingTouches(EventTouch* event, bool alsoListening)
{
    const EventTouch::EventCode code = event->getEventCode();
    EventListenerVector* listeners = findListeners(EventListenerTouchOneByOne::LISTENER_ID);
    if (listeners == nullptr ||
        (code != EventTouch::EventCode::ENDED && code != EventTouch::EventCode::CANCELLED)) {
        return false;
    }
    // The lists keep their entries (and references) until the outermost dispatch ends, but a
    // nested dispatch may re-sort them: go through a copy.
    std::vector<EventListener*> claimers = listeners->sceneGraphListeners;
    claimers.insert(claimers.end(), listeners->fixedListeners.begin(),
                    listeners->fixedListeners.end());
    bool cancelled = false;
    for (Touch* touch : event->getTouches()) {
        EventTouch cancel;
        cancel.setEventCode(EventTouch::EventCode::CANCELLED);
        cancel.setTouches({touch});
        for (EventListener* baseListener : claimers) {
            auto* listener = static_cast<EventListenerTouchOneByOne*>(baseListener);
            if (!listener->isRegistered() || !listener->dropClaim(touch, alsoListening)) {
                continue;
            }
            // A node that left the running scene hears nothing more of the touch: it let go
            // of what it held as it left. One that came back since hears the cancel.
            if (!isInRunningTree(listener)) {
                continue;
            }
            cancelled = true;
            RefHold hold(listener->getAssociatedNode());
            cancel.setCurrentTarget(listener->getAssociatedNode());
            if (listener->onTouchCancelled) {
                callCopy(listener->onTouchCancelled, touch, &cancel);
            }
        }
    }
    return cancelled;
}

// ---- deferred changes

void EventDispatcher::onUpdateListeners(const EventListener::ListenerID& listenerID)
{
    EventListenerVector* listeners = findListeners(listenerID);
    if (listeners == nullptr) {
        return;
    }
    auto sweep = [this](std::vector<EventListener*>& list) {
        bool erased = false;
        for (auto entry = list.begin(); entry != list.end();) {
            EventListener* listener = *entry;
            if (listener->isRegistered()) {
                ++entry;
                continue;
            }
            auto queued =
                std::find(toRemovedListeners_.begin(), toRemovedListeners_.end(), listener);
            if (queued != toRemovedListeners_.end()) {
                toRemovedListeners_.erase(queued);
            }
            entry = list.erase(entry);
            listener->release();
            erased = true;
        }
        return erased;
    };
    sweep(listeners->sceneGraphListeners);
    if (sweep(listeners->fixedListeners)) {
        // The count of negative priorities no longer matches the list.
        listeners->negativeCount = countNegative(listeners->fixedListeners);
    }
}

void EventDispatcher::updateListeners(Event* event)
{
    if (inDispatch_ > 1) {
        return;
    }
    if (event->getType() == Event::Type::TOUCH) {
        onUpdateListeners(EventListenerTouchOneByOne::LISTENER_ID);
        onUpdateListeners(EventListenerTouchAllAtOnce::LISTENER_ID);
    } else {
        onUpdateListeners(getListenerID(event));
    }

    for (auto entry = listenerMap_.begin(); entry != listenerMap_.end();) {
        if (entry->second->empty()) {
            priorityDirtyFlagMap_.erase(entry->first);
            delete entry->second;
            entry = listenerMap_.erase(entry);
        } else {
            ++entry;
        }
    }

    // Removals first: a listener removed and added back in the dispatch leaves its old entry,
    // which must go before the new one joins the lists (maybe the other list of its id).
    if (!toRemovedListeners_.empty()) {
        cleanToRemovedListeners();
    }

    if (!toAddedListeners_.empty()) {
        // A copy: adding may not run callbacks, but the queue must be empty afterwards.
        std::vector<EventListener*> toAdd;
        toAdd.swap(toAddedListeners_);
        for (EventListener* listener : toAdd) {
            forceAddEventListener(listener);
        }
    }
}

void EventDispatcher::cleanToRemovedListeners()
{
    std::vector<EventListener*> toRemove;
    toRemove.swap(toRemovedListeners_);
    for (EventListener* listener : toRemove) {
        EventListenerVector* listeners = findListeners(listener->getListenerID());
        if (listeners != nullptr) {
            auto eraseFrom = [listener](std::vector<EventListener*>& list) {
                auto found = std::find(list.begin(), list.end(), listener);
                if (found == list.end()) {
                    return false;
                }
                list.erase(found);
                return true;
            };
            if (!eraseFrom(listeners->sceneGraphListeners) &&
                eraseFrom(listeners->fixedListeners)) {
                listeners->negativeCount = countNegative(listeners->fixedListeners);
            }
        }
        listener->release();
    }
}

}  // namespace engine

/*
 * Keeps one lazily created manager that owns at most one script engine, and turns the native
 * engine's hooks into ScriptEvent records for that engine. Each record's data pointer refers to a
 * struct on the sender's stack, so it is valid only during the deliverEvent call. Every static
 * sender finds the engine through registeredEngine, which never creates the manager, so with no
 * engine each sender returns false. The three node event senders differ only in how they treat the
 * engine's reentered flag.
 */
#include "engine/foundation/ScriptEngineManager.h"

#include <new>

namespace engine {

namespace {

ScriptEngineManager* gInstance = nullptr;

struct NodeEventData {
    Node* node;
    int action;
};

struct ActionEventData {
    Ref* object;
    int value;
    void* extra;
};

int deliverNodeEvent(ScriptEngineInterface* engine, Node* node, int action)
{
    NodeEventData data{node, action};
    ScriptEvent event{ScriptEngineManager::kNodeEvent, &data};
    return engine->deliverEvent(&event);
}

}  // namespace

ScriptEngineManager* ScriptEngineManager::getInstance()
{
    if (gInstance == nullptr) {
        // With nothrow new a failed allocation leaves gInstance null and returns null; the next
        // call tries to allocate again.
        gInstance = new (std::nothrow) ScriptEngineManager();
    }
    return gInstance;
}

void ScriptEngineManager::destroyInstance()
{
    // The destructor deletes the engine. Resetting the pointer lets getInstance build a fresh
    // manager and makes registeredEngine report none.
    delete gInstance;
    gInstance = nullptr;
}

ScriptEngineManager::~ScriptEngineManager()
{
    removeScriptEngine();
}

void ScriptEngineManager::setScriptEngine(ScriptEngineInterface* engine)
{
    // Without this check, passing the current engine again would delete it and keep the dangling
    // pointer.
    if (engine_ != engine) {
        removeScriptEngine();
        engine_ = engine;
    }
}

void ScriptEngineManager::removeScriptEngine()
{
    delete engine_;
    engine_ = nullptr;
}

ScriptEngineInterface* ScriptEngineManager::registeredEngine()
{
    return gInstance != nullptr ? gInstance->engine_ : nullptr;
}

int ScriptEngineManager::getScriptType()
{
    ScriptEngineInterface* engine = registeredEngine();
    return engine != nullptr ? engine->scriptKind() : kScriptTypeNone;
}

bool ScriptEngineManager::sendAssertToScript(const char* message)
{
    ScriptEngineInterface* engine = registeredEngine();
    return engine != nullptr && engine->handleFailedAssertion(message);
}

bool ScriptEngineManager::sendNodeEventToScript(Node* node, int action)
{
    ScriptEngineInterface* engine = registeredEngine();
    if (engine == nullptr) {
        return false;
    }
    // The flag is used up here: one call made while it is set delivers nothing and clears it, so
    // the next call delivers. The checked variant instead skips for as long as the flag stays set,
    // and the direct one ignores it.
    if (engine->isReentered()) {
        engine->setReentered(false);
        return false;
    }
    // A nonzero answer from the engine counts as handled.
    return deliverNodeEvent(engine, node, action) != 0;
}

bool ScriptEngineManager::sendNodeEventToScriptChecked(Node* node, int action)
{
    ScriptEngineInterface* engine = registeredEngine();
    if (engine == nullptr || engine->isReentered()) {
        return false;
    }
    return deliverNodeEvent(engine, node, action) != 0;
}

bool ScriptEngineManager::sendNodeEventToScriptDirect(Node* node, int action)
{
    ScriptEngineInterface* engine = registeredEngine();
    return engine != nullptr && deliverNodeEvent(engine, node, action) != 0;
}

bool ScriptEngineManager::sendEventToScript(Ref* object, int value, void* extra)
{
    ScriptEngineInterface* engine = registeredEngine();
    if (engine == nullptr) {
        return false;
    }
    // Lives only for this call; the engine must not keep the pointer after deliverEvent returns.
    ActionEventData data{object, value, extra};
    ScriptEvent event{kActionEvent, &data};
    return engine->deliverEvent(&event) != 0;
}

bool ScriptEngineManager::sendRestartEventToScript()
{
    ScriptEngineInterface* engine = registeredEngine();
    if (engine == nullptr) {
        return false;
    }
    // A restart event carries no data.
    ScriptEvent event{kRestartEvent, nullptr};
    return engine->deliverEvent(&event) != 0;
}

}  // namespace engine

#pragma once

namespace engine {

class Node;
class Ref;

// A script event: its kind, then a pointer to the kind's data.
struct ScriptEvent {
    int kind;
    void* data;
};

// What a script engine would offer the native engine. No implementation exists in this
// program; the hooks below stay inert without one.
class ScriptEngineInterface {
public:
    virtual ~ScriptEngineInterface() = default;

    // 0 none; the engine tells kinds 1 and 2 apart.
    virtual int scriptKind() const = 0;
    virtual void forgetObject(Ref* object) = 0;
    virtual int deliverEvent(ScriptEvent* event) = 0;
    // True when the script side took care of the failed assertion.
    virtual bool handleFailedAssertion(const char* message) = 0;
    virtual void setReentered(bool reentered) = 0;
    virtual bool isReentered() const = 0;
    virtual void objectFreed(Ref* object) = 0;
};

// Holds the optional script engine that the engine's hook points consult.
class ScriptEngineManager {
public:
    // Script event kinds.
    static constexpr int kNodeEvent = 0;
    static constexpr int kRestartEvent = 11;
    static constexpr int kActionEvent = 12;
    // Node event numbers.
    static constexpr int kNodeOnEnter = 0;
    static constexpr int kNodeOnExit = 1;
    static constexpr int kNodeOnEnterTransitionDidFinish = 2;
    static constexpr int kNodeOnExitTransitionDidStart = 3;
    static constexpr int kNodeCleanup = 4;
    // Script kinds recorded by nodes: 1 uses the direct hooks, 2 the re-entry checked ones.
    static constexpr int kScriptTypeNone = 0;
    static constexpr int kScriptTypeDirect = 1;
    static constexpr int kScriptTypeChecked = 2;

    // Created (with no engine) on first use; null only when no memory can be had.
    static ScriptEngineManager* getInstance();
    // Deletes the registered engine, if any, and the manager.
    static void destroyInstance();

    // Takes ownership; a previous engine is deleted.
    void setScriptEngine(ScriptEngineInterface* engine);
    ScriptEngineInterface* getScriptEngine() const { return engine_; }
    void removeScriptEngine();

    // The registered engine's kind, 0 without one. Never creates the manager.
    static int getScriptType();
    // The registered engine, or null. Never creates the manager.
    static ScriptEngineInterface* registeredEngine();

    // False when no engine is registered, else its answer.
    static bool sendAssertToScript(const char* message);
    static bool sendNodeEventToScript(Node* node, int action);
    static bool sendNodeEventToScriptChecked(Node* node, int action);
    static bool sendNodeEventToScriptDirect(Node* node, int action);
    static bool sendEventToScript(Ref* object, int value, void* extra);
    static bool sendRestartEventToScript();

private:
    ScriptEngineManager() = default;
    ~ScriptEngineManager();
    ScriptEngineManager(const ScriptEngineManager&) = delete;
    ScriptEngineManager& operator=(const ScriptEngineManager&) = delete;

    ScriptEngineInterface* engine_ = nullptr;  // owned
};

}  // namespace engine

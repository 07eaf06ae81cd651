#include "engine/foundation/Ref.h"

#include "engine/foundation/AutoreleasePool.h"
#include "engine/foundation/DeferredRelease.h"
#include "engine/foundation/PoolManager.h"
#include "engine/foundation/ScriptEngineManager.h"

#include <atomic>

namespace engine {

namespace {

// Objects are also constructed on worker threads (loaders, the solver), so the id counter
// must not lose increments even though counting itself is main-thread only.
std::atomic<uint32_t> gObjectCounter{0};

uint32_t nextObjectId()
{
    return gObjectCounter.fetch_add(1, std::memory_order_relaxed) + 1;
}

}  // namespace

Ref::Ref() : objectId_(nextObjectId()) {}

Ref::Ref(const Ref& /*other*/) : objectId_(nextObjectId()) {}

Ref& Ref::operator=(const Ref& /*other*/)
{
    return *this;
}

Ref::~Ref()
{
    // Inert unless a script engine is registered; none is in this program.
    ScriptEngineInterface* engine = ScriptEngineManager::registeredEngine();
    if (engine != nullptr &&
        (scriptId_ != 0 || engine->scriptKind() == ScriptEngineManager::kScriptTypeChecked)) {
        engine->forgetObject(this);
    }
}

Ref* Ref::retain()
{
    ++refCount_;
    return this;
}

void Ref::release()
{
    --refCount_;
    if (refCount_ != 0 || going_) {
        // An object retained and let go of again while it waits is on the list already; one
        // whose destructor holds and lets go of it (a hook run as it goes) is being deleted.
        return;
    }
    going_ = true;
    if (releasesAreDeferred()) {
        deferRelease(this);
        dropRegistrations();
        return;
    }
    destroy();
}

void Ref::destroy()
{
    destroying_ = true;
    ScriptEngineInterface* engine = ScriptEngineManager::registeredEngine();
    if (engine != nullptr && engine->scriptKind() == ScriptEngineManager::kScriptTypeChecked) {
        engine->objectFreed(this);
    }
    delete this;
}

Ref* Ref::autorelease()
{
    if (destroying_) {
        release();
        return this;
    }
    PoolManager* manager = PoolManager::getInstance();
    AutoreleasePool* pool = manager != nullptr ? manager->getCurrentPool() : nullptr;
    if (pool != nullptr) {
        pool->addObject(this);
    }
    return this;
}

}  // namespace engine

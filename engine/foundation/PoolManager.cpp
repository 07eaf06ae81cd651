#include "engine/foundation/PoolManager.h"

#include "engine/foundation/AutoreleasePool.h"

#include <algorithm>
#include <new>

namespace engine {

namespace {

PoolManager* gInstance = nullptr;

}  // namespace

PoolManager* PoolManager::getInstance()
{
    if (gInstance == nullptr) {
        gInstance = new (std::nothrow) PoolManager();
        if (gInstance != nullptr) {
            // Its constructor pushes it on the stack; the manager owns it from then on.
            new (std::nothrow) AutoreleasePool(kDefaultPoolName);
        }
    }
    return gInstance;
}

void PoolManager::destroyInstance()
{
    // The static stays set while the pools go, so their destructors find this manager.
    delete gInstance;
    gInstance = nullptr;
}

PoolManager* PoolManager::existingInstance()
{
    return gInstance;
}

PoolManager::PoolManager()
{
    pools_.reserve(kReservedPools);
}

PoolManager::~PoolManager()
{
    while (!pools_.empty()) {
        // The pool's destructor pops it.
        delete pools_.back();
    }
}

AutoreleasePool* PoolManager::getCurrentPool() const
{
    return pools_.empty() ? nullptr : pools_.back();
}

void PoolManager::push(AutoreleasePool* pool)
{
    pools_.push_back(pool);
}

void PoolManager::pop(AutoreleasePool* pool)
{
    auto found = std::find(pools_.rbegin(), pools_.rend(), pool);
    if (found != pools_.rend()) {
        pools_.erase(std::next(found).base());
    }
}

}  // namespace engine

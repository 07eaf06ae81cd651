#include "engine/foundation/AutoreleasePool.h"

#include "engine/foundation/PoolManager.h"
#include "engine/foundation/Ref.h"

#include <utility>

namespace engine {

AutoreleasePool::AutoreleasePool(const std::string& name) : name_(name)
{
    managedObjects_.reserve(kReservedObjects);
    PoolManager* manager = PoolManager::getInstance();
    if (manager != nullptr) {
        manager->push(this);
    }
}

AutoreleasePool::~AutoreleasePool()
{
    // The last clear: what a destructor it runs autoreleases would otherwise go with the pool,
    // never released, so the pool is cleared until it stays empty.
    while (!managedObjects_.empty()) {
        clear();
    }
    PoolManager* manager = PoolManager::existingInstance();
    if (manager != nullptr) {
        manager->pop(this);
    }
}

void AutoreleasePool::addObject(Ref* object)
{
    managedObjects_.push_back(object);
}

void AutoreleasePool::clear()
{
    // Swapping first keeps this walk to the objects that were in the pool when it began.
    std::vector<Ref*> releasing;
    releasing.swap(managedObjects_);
    for (Ref* object : releasing) {
        object->release();
    }
}

}  // namespace engine

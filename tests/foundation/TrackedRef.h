#pragma once

#include "engine/foundation/AutoreleasePool.h"
#include "engine/foundation/PoolManager.h"
#include "engine/foundation/Ref.h"

#include <functional>
#include <vector>

namespace testsupport {

// A Ref that writes its tag into a shared list when it is destroyed, so tests can see when and
// in which order objects go.
class TrackedRef : public engine::Ref {
public:
    TrackedRef(std::vector<int>* destroyed, int tag) : destroyed_(destroyed), tag_(tag) {}
    ~TrackedRef() override
    {
        if (onDestroy) {
            onDestroy();
        }
        if (destroyed_ != nullptr) {
            destroyed_->push_back(tag_);
        }
    }

    int tag() const { return tag_; }
    std::function<void()> onDestroy;

private:
    std::vector<int>* destroyed_;
    int tag_;
};

// Releases whatever earlier code left in the current pool, so a test starts from an empty one.
inline engine::AutoreleasePool* freshPool()
{
    engine::AutoreleasePool* pool = engine::PoolManager::getInstance()->getCurrentPool();
    pool->clear();
    return pool;
}

}  // namespace testsupport

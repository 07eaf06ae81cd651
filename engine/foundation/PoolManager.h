#pragma once

#include <cstddef>
#include <vector>

namespace engine {

class AutoreleasePool;

// The stack of autorelease pools; the top one receives every autorelease. Main thread only.
class PoolManager {
public:
    // Created on first use together with the pool named "engine autorelease pool".
    // Null only when memory cannot be had.
    static PoolManager* getInstance();
    // Clears and deletes every pool, newest first, then the manager itself.
    static void destroyInstance();

    // The top of the stack, or null when every pool is gone.
    AutoreleasePool* getCurrentPool() const;

    static constexpr const char* kDefaultPoolName = "engine autorelease pool";
    static constexpr size_t kReservedPools = 10;

private:
    friend class AutoreleasePool;

    PoolManager();
    ~PoolManager();
    PoolManager(const PoolManager&) = delete;
    PoolManager& operator=(const PoolManager&) = delete;

    // The manager if it exists; never creates one (a pool going away must not revive it).
    static PoolManager* existingInstance();

    void push(AutoreleasePool* pool);
    // Removes the pool from the stack (normally the top one).
    void pop(AutoreleasePool* pool);

    std::vector<AutoreleasePool*> pools_;  // owned; the last one is current
};

}  // namespace engine

/*
 * Tests reference counting and autorelease pools. An object autoreleased into the current pool is
 * released once per autorelease when the pool is cleared, in the order it was added. Objects
 * autoreleased during a clear wait for the next clear. Creating a pool makes it the PoolManager's
 * current one until it is deleted. destroyInstance clears every pool, newest first, and a later
 * getInstance starts over with a default pool. Ref object ids rise in construction order across
 * threads, and copies get their own id and count.
 */
#include "engine/foundation/AutoreleasePool.h"
#include "engine/foundation/PoolManager.h"
#include "engine/foundation/Ref.h"
#include "tests/foundation/TrackedRef.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

namespace {

using testsupport::TrackedRef;

struct PoolCase {
    const char* name;
    // Extra retains on top of the count of 1 that construction gives.
    int retainsAfterCreate;
    // How many times the object is handed to the pool; each becomes one release at clear.
    int autoreleases;
    bool aliveAfterClear;
    // Count left after the clear: 1 + retainsAfterCreate - autoreleases. For the last case that is
    // 1 + 2 - 2 = 1.
    uint32_t countAfterClear;
};
const PoolCase kPoolCases[] = {
    {"created and autoreleased, nobody keeps it", 0, 1, false, 0},
    {"retained once after autorelease", 1, 1, true, 1},
    {"autoreleased twice with two references", 1, 2, false, 0},
    {"autoreleased twice with three references", 2, 2, true, 1},
};

TEST(AutoreleasePool, ClearDropsOneReferencePerAutorelease)
{
    for (const PoolCase& c : kPoolCases) {
        SCOPED_TRACE(c.name);
        // freshPool supplies an emptied current pool, so each case starts with nothing pending.
        engine::AutoreleasePool* pool = testsupport::freshPool();
        std::vector<int> destroyed;
        auto* object = new TrackedRef(&destroyed, 1);
        for (int i = 0; i < c.retainsAfterCreate; ++i) {
            object->retain();
        }
        for (int i = 0; i < c.autoreleases; ++i) {
            object->autorelease();
        }
        // Nothing happens before the clear.
        EXPECT_TRUE(destroyed.empty());
        // Autorelease does not lower the count; only the clear does.
        EXPECT_EQ(object->getReferenceCount(), 1u + c.retainsAfterCreate);

        pool->clear();
        EXPECT_EQ(destroyed.empty(), c.aliveAfterClear);
        if (c.aliveAfterClear) {
            EXPECT_EQ(object->getReferenceCount(), c.countAfterClear);
            // Releasing the leftover references must destroy the object exactly once.
            for (uint32_t i = 0; i < c.countAfterClear; ++i) {
                object->release();
            }
            EXPECT_EQ(destroyed.size(), 1u);
        }
    }
}

TEST(AutoreleasePool, ReleasesFirstAutoreleasedFirst)
{
    engine::AutoreleasePool* pool = testsupport::freshPool();
    std::vector<int> destroyed;
    for (int tag = 1; tag <= 4; ++tag) {
        (new TrackedRef(&destroyed, tag))->autorelease();
    }
    EXPECT_EQ(pool->getObjectCount(), 4u);
    pool->clear();
    // The tags 1 to 4 come out in the order they were autoreleased.
    EXPECT_EQ(destroyed, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(pool->getObjectCount(), 0u);
}

TEST(AutoreleasePool, ObjectAutoreleasedDuringClearWaitsForTheNextClear)
{
    engine::AutoreleasePool* pool = testsupport::freshPool();
    std::vector<int> destroyed;
    auto* survivor = new TrackedRef(&destroyed, 2);
    auto* dying = new TrackedRef(&destroyed, 1);
    // The survivor's autorelease runs while the pool is being cleared.
    dying->onDestroy = [survivor] { survivor->autorelease(); };
    dying->autorelease();

    pool->clear();
    EXPECT_EQ(destroyed, (std::vector<int>{1}));
    // The first clear left the survivor untouched, so its count is still 1 and its autorelease is
    // still pending.
    EXPECT_EQ(survivor->getReferenceCount(), 1u);

    pool->clear();
    EXPECT_EQ(destroyed, (std::vector<int>{1, 2}));
}

TEST(AutoreleasePool, InnerPoolTakesAutoreleasesUntilItGoes)
{
    engine::AutoreleasePool* outer = testsupport::freshPool();
    std::vector<int> destroyed;
    auto* inner = new engine::AutoreleasePool("inner");
    // Constructing a pool makes it current at once.
    EXPECT_EQ(engine::PoolManager::getInstance()->getCurrentPool(), inner);

    (new TrackedRef(&destroyed, 1))->autorelease();
    EXPECT_EQ(inner->getObjectCount(), 1u);
    EXPECT_EQ(outer->getObjectCount(), 0u);

    // Deleting the inner pool releases what it holds and makes the outer pool current again.
    delete inner;
    EXPECT_EQ(destroyed, (std::vector<int>{1}));
    EXPECT_EQ(engine::PoolManager::getInstance()->getCurrentPool(), outer);
}

TEST(PoolManager, DestroyInstanceClearsEveryPoolAndStartsAfresh)
{
    testsupport::freshPool();
    std::vector<int> destroyed;
    (new TrackedRef(&destroyed, 1))->autorelease();
    new engine::AutoreleasePool("inner");
    (new TrackedRef(&destroyed, 2))->autorelease();

    engine::PoolManager::destroyInstance();
    // Newest pool first.
    EXPECT_EQ(destroyed, (std::vector<int>{2, 1}));

    // getInstance after destroyInstance builds a new manager with a default pool under that name.
    engine::PoolManager* manager = engine::PoolManager::getInstance();
    ASSERT_NE(manager, nullptr);
    ASSERT_NE(manager->getCurrentPool(), nullptr);
    EXPECT_EQ(manager->getCurrentPool()->getName(), "engine autorelease pool");
}

TEST(Ref, ObjectIdsIncreaseInConstructionOrderAcrossThreads)
{
    constexpr int kThreads = 4;
    constexpr int kPerThread = 2000;
    std::vector<std::vector<uint32_t>> ids(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&ids, t] {
            for (int i = 0; i < kPerThread; ++i) {
                // Plain objects made and dropped on the worker; no pool involved.
                auto* object = new TrackedRef(nullptr, i);
                ids[t].push_back(object->getObjectId());
                object->release();
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    std::vector<uint32_t> all;
    for (const auto& list : ids) {
        // Ids within one thread must strictly increase.
        for (size_t i = 1; i < list.size(); ++i) {
            EXPECT_LT(list[i - 1], list[i]);
        }
        all.insert(all.end(), list.begin(), list.end());
    }
    std::sort(all.begin(), all.end());
    // After sorting, no two adjacent ids may be equal, so no id was given to two objects.
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end()) << "an id was handed out twice";

    // Objects made after the joins take the next ids in turn, above every id the threads saw.
    TrackedRef first(nullptr, 0);
    TrackedRef second(nullptr, 0);
    EXPECT_EQ(second.getObjectId(), first.getObjectId() + 1);
    EXPECT_GT(first.getObjectId(), all.back());
}

TEST(Ref, CopyIsANewObjectWithItsOwnCount)
{
    TrackedRef original(nullptr, 1);
    original.retain();
    TrackedRef copy(original);
    // Copying does not copy the count or the id: the copy starts at 1 with an id of its own.
    EXPECT_EQ(copy.getReferenceCount(), 1u);
    EXPECT_NE(copy.getObjectId(), original.getObjectId());
    // Assignment also leaves the target's count as it was.
    copy = original;
    EXPECT_EQ(copy.getReferenceCount(), 1u);
    // Balances the retain so the stack object's count is back to 1 when it goes out of scope.
    original.release();
}

}  // namespace

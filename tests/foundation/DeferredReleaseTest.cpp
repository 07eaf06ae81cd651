// What a call-out lets go of waits for the outermost engine call: while engine code that called
// out is on the stack, nothing it may read again is deleted under it, and once the outermost
// call returns everything that waited is gone, including what the waiting objects' own
// destructors let go of.

#include "engine/foundation/CallbackGuards.h"
#include "engine/foundation/DeferredRelease.h"
#include "tests/foundation/TrackedRef.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using engine::CallOutScope;
using engine::OutermostCall;
using testsupport::TrackedRef;

namespace {

TEST(DeferredRelease, OutsideAnyCallAReleaseDeletesAtOnce)
{
    std::vector<int> destroyed;
    auto* object = new TrackedRef(&destroyed, 1);
    object->release();
    EXPECT_EQ(destroyed, std::vector<int>{1});
    EXPECT_EQ(engine::deferredObjectCount(), 0u);
}

// The scopes nest like the calls: only the last one to close deletes, and only if it is an
// outermost call; a call-out that closes with no outermost call open leaves the objects for
// the next one (a caller that calls the engine outside any frame).
TEST(DeferredRelease, WhatACallOutLetsGoOfGoesWhenTheOutermostCallReturns)
{
    struct Row {
        const char* name;
        bool outermostOutside;  // an outermost call around the call-out
    };
    for (const Row& row : {Row{"within an outermost call", true}, Row{"a call-out alone", false}}) {
        SCOPED_TRACE(row.name);
        std::vector<int> destroyed;
        auto* object = new TrackedRef(&destroyed, 1);
        {
            std::unique_ptr<OutermostCall> outer;
            if (row.outermostOutside) {
                outer = std::make_unique<OutermostCall>();
            }
            {
                const CallOutScope callOut;
                object->release();
                EXPECT_TRUE(destroyed.empty()) << "deleted inside the call-out";
                EXPECT_EQ(object->getReferenceCount(), 0u);
                {
                    const OutermostCall nested;  // an entry called from the call-out
                }
                EXPECT_TRUE(destroyed.empty()) << "deleted by a nested entry";
            }
            EXPECT_TRUE(destroyed.empty()) << "deleted before the outermost call returned";
        }
        if (!row.outermostOutside) {
            EXPECT_EQ(engine::deferredObjectCount(), 1u);
            const OutermostCall next;  // the next frame, say
        }
        EXPECT_EQ(destroyed, std::vector<int>{1});
        EXPECT_EQ(engine::deferredObjectCount(), 0u);
    }
}

// A waiting object retained again lives on; one released again while it waits is listed once.
TEST(DeferredRelease, AnObjectRetainedWhileItWaitsLivesOn)
{
    std::vector<int> destroyed;
    auto* kept = new TrackedRef(&destroyed, 1);
    auto* twice = new TrackedRef(&destroyed, 2);
    {
        const OutermostCall frame;
        const CallOutScope callOut;
        kept->release();
        kept->retain();
        twice->release();
        twice->retain();
        twice->release();
        EXPECT_EQ(engine::deferredObjectCount(), 2u);
    }
    EXPECT_EQ(destroyed, std::vector<int>{2});
    EXPECT_EQ(kept->getReferenceCount(), 1u);
    kept->release();
    EXPECT_EQ(destroyed, (std::vector<int>{2, 1}));
}

// Destructors are call-outs too: what one lets go of, even an object that lets go of others in
// turn, goes in the same return of the outermost call, after the destructor that let go of it.
TEST(DeferredRelease, WhatDestructorsLetGoOfGoesWithThem)
{
    std::vector<int> destroyed;
    auto* grandchild = new TrackedRef(&destroyed, 3);
    auto* child = new TrackedRef(&destroyed, 2);
    auto* parent = new TrackedRef(&destroyed, 1);
    child->onDestroy = [grandchild, &destroyed] {
        grandchild->release();
        EXPECT_EQ(destroyed, std::vector<int>{1}) << "the grandchild went inside its holder";
    };
    parent->onDestroy = [child] { child->release(); };
    {
        const OutermostCall frame;
        parent->release();
    }
    EXPECT_EQ(destroyed, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(engine::deferredObjectCount(), 0u);
}

// A destructor that holds its own object for a while (engine code it runs holds the node it
// works on, and a hook run as the object goes may call such code on it) deletes the object
// once: the count that reaches zero again inside it names an object already going. Found by
// the engine callers fuzzer: a node's destructor added a child to the node.
TEST(DeferredRelease, ADestructorThatHoldsItsOwnObjectDeletesItOnce)
{
    struct Row {
        const char* name;
        bool insideACall;  // the last release inside an outermost call, so deletion waits
    };
    for (const Row& row :
         {Row{"deleted at once", false}, Row{"deleted as the call returns", true}}) {
        SCOPED_TRACE(row.name);
        std::vector<int> destroyed;
        auto* object = new TrackedRef(&destroyed, 1);
        object->onDestroy = [object] { const engine::RefHold hold(object); };
        {
            std::unique_ptr<OutermostCall> call;
            if (row.insideACall) {
                call = std::make_unique<OutermostCall>();
            }
            object->release();
        }
        EXPECT_EQ(destroyed, std::vector<int>{1});
        EXPECT_EQ(engine::deferredObjectCount(), 0u);
    }
}

// A kept callback is a call-out: the object that keeps it may go inside it and is still there
// for the code that called it.
TEST(DeferredRelease, ACallbackMayLetGoOfItsOwnerWhileItsCallerGoesOn)
{
    std::vector<int> destroyed;
    auto* owner = new TrackedRef(&destroyed, 1);
    owner->onDestroy = [] {};
    std::function<void()> callback = [owner] { owner->release(); };
    {
        const OutermostCall frame;
        engine::callCopy(callback);
        EXPECT_TRUE(destroyed.empty());
        EXPECT_EQ(owner->tag(), 1);  // still readable
    }
    EXPECT_EQ(destroyed, std::vector<int>{1});
}

}  // namespace

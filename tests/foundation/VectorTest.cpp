/*
 * Checks the reference counting of engine::Vector<TrackedRef*>: the vector retains each object it
 * takes and releases each one that leaves. This is tested through copies, moves, assignment,
 * erase, replace and clear. The VectorTest fixture builds vectors whose elements have a count of
 * 1, so a release by the vector destroys them, and reads counts and tags back in element order.
 * Tests compare destroyed_ with lists of tags to check which objects were destroyed and in what
 * order. Bad arguments must log exactly one assert line and leave the vector as it was.
 */
#include "engine/foundation/Vector.h"
#include "tests/foundation/TrackedRef.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

namespace {

using testsupport::TrackedRef;
using RefVector = engine::Vector<TrackedRef*>;

// Objects held only by the test until it hands them to a vector.
class VectorTest : public ::testing::Test {
protected:
    // The new object starts with the caller's reference; holding() and the tests release it once
    // the vector has retained the object.
    TrackedRef* make(int tag) { return new TrackedRef(&destroyed_, tag); }

    // A vector that holds the only reference to each new object.
    RefVector holding(std::initializer_list<int> tags)
    {
        RefVector vector;
        for (int tag : tags) {
            TrackedRef* object = make(tag);
            // pushBack raises the count to 2, and the release below drops it to 1, leaving the
            // vector as sole owner.
            vector.pushBack(object);
            object->release();
        }
        return vector;
    }

    static std::vector<uint32_t> counts(const RefVector& vector)
    {
        std::vector<uint32_t> result;
        for (TrackedRef* object : vector) {
            result.push_back(object->getReferenceCount());
        }
        return result;
    }

    static std::vector<int> tags(const RefVector& vector)
    {
        std::vector<int> result;
        for (TrackedRef* object : vector) {
            result.push_back(object->tag());
        }
        return result;
    }

    // Tags of destroyed objects, filled through the pointer each TrackedRef gets from make().
    std::vector<int> destroyed_;
};

TEST_F(VectorTest, CopyRetainsEachElementAndDestroyingReleasesInOrder)
{
    // The original lives on the heap so the test can destroy it midway with delete.
    auto* original = new RefVector(holding({1, 2, 3}));
    RefVector copy(*original);
    // Each element is held by both vectors, so every count is 2.
    EXPECT_EQ(counts(copy), (std::vector<uint32_t>{2, 2, 2}));
    delete original;
    EXPECT_EQ(counts(copy), (std::vector<uint32_t>{1, 1, 1}));
    EXPECT_TRUE(destroyed_.empty());
    {
        // A move takes the elements without retaining them: counts stay 1, copy is left empty, and
        // leaving the scope destroys tags 1, 2 and 3 in element order.
        RefVector last(std::move(copy));
        EXPECT_TRUE(copy.empty());
        EXPECT_EQ(counts(last), (std::vector<uint32_t>{1, 1, 1}));
    }
    EXPECT_EQ(destroyed_, (std::vector<int>{1, 2, 3}));
}

TEST_F(VectorTest, CopyAssignmentReleasesOldAndRetainsNew)
{
    RefVector target = holding({1, 2});
    RefVector source = holding({3});
    // An element of both sides must survive the assignment.
    source.pushBack(target.at(1));

    // target {1, 2} becomes {3, 2}, and tag 2 must not die in between. Only 1 is destroyed, and
    // target and source now both hold 3 and 2, hence counts {2, 2}.
    target = source;
    EXPECT_EQ(destroyed_, (std::vector<int>{1}));
    EXPECT_EQ(tags(target), (std::vector<int>{3, 2}));
    EXPECT_EQ(counts(target), (std::vector<uint32_t>{2, 2}));

    const RefVector& alias = target;
    // Copy-assigning a vector to itself must not change any count.
    target = alias;
    EXPECT_EQ(counts(target), (std::vector<uint32_t>{2, 2}));
}

TEST_F(VectorTest, MoveAssignmentReleasesOwnElementsAndTakesOthersWithoutCounting)
{
    RefVector target = holding({1, 2});
    RefVector empty;
    // Moving an empty vector in releases both old elements, destroying tags 1 and 2.
    target = std::move(empty);
    EXPECT_EQ(destroyed_, (std::vector<int>{1, 2}));
    EXPECT_TRUE(target.empty());

    RefVector source = holding({3});
    // The element taken from source keeps count 1 because a move neither retains nor releases it.
    target = std::move(source);
    EXPECT_TRUE(source.empty());
    EXPECT_EQ(counts(target), (std::vector<uint32_t>{1}));

    RefVector& self = target;
    target = std::move(self);
    EXPECT_EQ(counts(target), (std::vector<uint32_t>{1}));
}

struct EditCase {
    const char* name;
    // extra is a separate object with tag 9 that a case may insert; the test still holds its own
    // reference to it.
    std::function<void(RefVector&, TrackedRef* extra)> edit;
    std::vector<int> tagsAfter;
    std::vector<int> destroyedAfter;
};

TEST_F(VectorTest, EditsReleaseExactlyWhatLeaves)
{
    // In the "erase object" case, pushing tag 1 again gives {1, 2, 3, 1}. Erasing the first 1
    // gives {2, 3, 1}, and nothing is destroyed because the vector still holds 1.
    const EditCase cases[] = {
        {"erase at index keeps the order", [](RefVector& v, TrackedRef*) { v.erase(1); },
         {1, 3}, {2}},
        {"erase object removes the first occurrence only",
         [](RefVector& v, TrackedRef*) {
             v.pushBack(v.at(0));
             v.eraseObject(v.at(0));
         },
         {2, 3, 1}, {}},
        {"erase of an object not held does nothing",
         [](RefVector& v, TrackedRef* extra) { v.eraseObject(extra); }, {1, 2, 3}, {}},
        {"replace releases the old element", [](RefVector& v, TrackedRef* extra) { v.replace(2, extra); },
         {1, 2, 9}, {3}},
        {"replace with itself keeps the element", [](RefVector& v, TrackedRef*) { v.replace(0, v.at(0)); },
         {1, 2, 3}, {}},
        {"clear releases first to last", [](RefVector& v, TrackedRef*) { v.clear(); }, {}, {1, 2, 3}},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous iteration's vector appended its tags when its block ended.
        destroyed_.clear();
        {
            RefVector vector = holding({1, 2, 3});
            TrackedRef* extra = make(9);
            c.edit(vector, extra);
            EXPECT_EQ(tags(vector), c.tagsAfter);
            EXPECT_EQ(destroyed_, c.destroyedAfter);
            // If replace stored extra, the vector's reference keeps it alive at count 1. Otherwise
            // it is destroyed here, after destroyed_ was checked.
            extra->release();
            for (TrackedRef* object : vector) {
                EXPECT_EQ(object->getReferenceCount(), 1u) << "tag " << object->tag();
            }
        }
    }
}

TEST_F(VectorTest, ClearKeepsCapacity)
{
    // The constructor argument is taken as the starting capacity, and clear() must not shrink
    // below it.
    RefVector vector(16);
    vector.pushBack(make(1));
    // Drops the creator's reference, so the vector holds the only one.
    vector.at(0)->release();
    vector.clear();
    EXPECT_TRUE(vector.empty());
    EXPECT_GE(vector.capacity(), 16);
}

struct RejectCase {
    const char* name;
    std::function<void(RefVector&)> call;
    const char* message;
};

TEST_F(VectorTest, BadArgumentsAreLoggedAndLeaveTheVectorAlone)
{
    const RejectCase cases[] = {
        {"push null", [](RefVector& v) { v.pushBack(nullptr); }, "The object should not be nullptr"},
        {"at past the end", [](RefVector& v) { EXPECT_EQ(v.at(2), nullptr); },
         "index out of range in getObjectAtIndex()"},
        {"at negative", [](RefVector& v) { EXPECT_EQ(v.at(-1), nullptr); },
         "index out of range in getObjectAtIndex()"},
        {"erase past the end", [](RefVector& v) { v.erase(5); }, "index out of range"},
        {"replace with null", [](RefVector& v) { v.replace(0, nullptr); },
         "The object should not be nullptr"},
        {"replace past the end", [](RefVector& v) { v.replace(2, v.at(0)); }, "index out of range"},
    };
    for (const RejectCase& c : cases) {
        SCOPED_TRACE(c.name);
        RefVector vector = holding({1, 2});
        testsupport::LogCapture capture;
        c.call(vector);
        // Exactly one log line per bad call; rfind at position 0 checks the prefix only.
        ASSERT_EQ(capture.lines().size(), 1u);
        EXPECT_EQ(capture.lines()[0].rfind("Assert failed: ", 0), 0u);
        EXPECT_TRUE(capture.contains(c.message));
        // Order and counts unchanged: nothing was retained, released or moved.
        EXPECT_EQ(tags(vector), (std::vector<int>{1, 2}));
        EXPECT_EQ(counts(vector), (std::vector<uint32_t>{1, 1}));
    }
}

TEST_F(VectorTest, FrontBackAndIndexOfEmptyAndFullVectors)
{
    RefVector empty;
    // An empty vector answers front() and back() with nullptr.
    EXPECT_EQ(empty.front(), nullptr);
    EXPECT_EQ(empty.back(), nullptr);
    RefVector vector = holding({1, 2, 3});
    EXPECT_EQ(vector.front()->tag(), 1);
    EXPECT_EQ(vector.back()->tag(), 3);
    EXPECT_EQ(vector.getIndex(vector.at(2)), 2);
    EXPECT_FALSE(empty.contains(vector.at(0)));
}

}  // namespace

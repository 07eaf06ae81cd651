/*
 * Tests RefArray, an array of reference-counted objects, for growth from its default capacity,
 * ordered removal with optional release, lookup by pointer, and misuse that is logged and refused.
 * Every item is a TrackedRef whose destructor appends its tag to the destroyed vector, so that
 * vector shows which releases freed objects and in what order.
 */
#include "engine/foundation/RefArray.h"
#include "tests/foundation/TrackedRef.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using testsupport::TrackedRef;

// Appends new objects whose only reference is the array's.
void fill(engine::RefArray* array, std::vector<int>* destroyed, int first, int last)
{
    for (int tag = first; tag <= last; ++tag) {
        auto* object = new TrackedRef(destroyed, tag);
        // The append takes a reference, so after the release on the next line the array holds the
        // only one, and the array's own release is what destroys the object.
        engine::refArrayAppendWithResize(array, object);
        object->release();
    }
}

// Reads the tags in index order. The cast holds only because every item these tests add is a
// TrackedRef.
std::vector<int> tags(const engine::RefArray* array)
{
    std::vector<int> result;
    for (int64_t i = 0; i < array->count; ++i) {
        result.push_back(static_cast<TrackedRef*>(array->items[i])->tag());
    }
    return result;
}

TEST(RefArray, GrowsByDoublingFromTheDefaultCapacity)
{
    std::vector<int> destroyed;
    engine::RefArray* array = engine::refArrayNew(0);
    ASSERT_NE(array, nullptr);
    // Capacity 0 selects the default of 7, so the eighth append doubles it to 14.
    EXPECT_EQ(array->capacity, 7);
    fill(array, &destroyed, 1, 8);
    EXPECT_EQ(array->capacity, 14);
    EXPECT_EQ(array->count, 8);
    // A count of 8 plus 20 extra needs 28, which here also equals one doubling of 14.
    EXPECT_TRUE(engine::refArrayEnsureExtraCapacity(array, 20));
    EXPECT_EQ(array->capacity, 28);
    engine::refArrayFree(array);
    // The free nulls the caller's pointer, so the second free below receives null.
    EXPECT_EQ(array, nullptr);
    EXPECT_EQ(destroyed.size(), 8u);
    engine::refArrayFree(array);  // null: nothing
}

TEST(RefArray, RemoveAtKeepsOrderAndReleasesOnlyWhenAsked)
{
    std::vector<int> destroyed;
    engine::RefArray* array = engine::refArrayNew(3);
    fill(array, &destroyed, 1, 3);
    // Removing index 0 shifts the rest down and, with release requested, destroys tag 1.
    engine::refArrayRemoveAt(array, 0, true);
    EXPECT_EQ(tags(array), (std::vector<int>{2, 3}));
    EXPECT_EQ(destroyed, (std::vector<int>{1}));

    engine::Ref* kept = array->items[1];
    // Without release the array gives up its slot but not its reference, so the count stays 1 and
    // the caller must release it. That release destroys tag 3 before the free destroys tag 2,
    // which gives the order 1, 3, 2.
    engine::refArrayRemoveAt(array, 1, false);
    EXPECT_EQ(tags(array), (std::vector<int>{2}));
    EXPECT_EQ(kept->getReferenceCount(), 1u);
    kept->release();

    engine::refArrayFree(array);
    EXPECT_EQ(destroyed, (std::vector<int>{1, 3, 2}));
}

TEST(RefArray, RemoveAllReleasesLastFirst)
{
    std::vector<int> destroyed;
    engine::RefArray* array = engine::refArrayNew(4);
    fill(array, &destroyed, 1, 4);
    engine::refArrayRemoveAll(array);
    EXPECT_EQ(array->count, 0);
    EXPECT_EQ(destroyed, (std::vector<int>{4, 3, 2, 1}));
    engine::refArrayFree(array);
}

TEST(RefArray, LookupByPointer)
{
    std::vector<int> destroyed;
    engine::RefArray* array = engine::refArrayNew(0);
    fill(array, &destroyed, 1, 3);
    // A stack object with no destroyed list, never added to the array, used only as a pointer that
    // cannot match.
    TrackedRef outsider(nullptr, 0);
    EXPECT_EQ(engine::refArrayIndexOf(array, array->items[2]), 2);
    EXPECT_EQ(engine::refArrayIndexOf(array, &outsider), -1);
    EXPECT_TRUE(engine::refArrayContains(array, array->items[0]));
    EXPECT_FALSE(engine::refArrayContains(array, &outsider));
    engine::refArrayFree(array);
}

TEST(RefArray, MisuseIsLoggedAndRefused)
{
    std::vector<int> destroyed;
    engine::RefArray* array = engine::refArrayNew(1);
    fill(array, &destroyed, 1, 1);
    TrackedRef extra(nullptr, 9);
    testsupport::LogCapture capture;
    // The three calls are an append to a full array, an index equal to the count and a negative
    // index. Each one logs an assert and changes nothing. extra is not retained, and the array
    // still holds only tag 1.
    engine::refArrayAppend(array, &extra);  // full: the caller should have made room
    engine::refArrayRemoveAt(array, 1, true);
    engine::refArrayRemoveAt(array, -1, true);
    EXPECT_EQ(capture.count("Assert failed: "), 3);
    EXPECT_EQ(extra.getReferenceCount(), 1u);
    EXPECT_EQ(tags(array), (std::vector<int>{1}));
    engine::refArrayFree(array);
}

}  // namespace

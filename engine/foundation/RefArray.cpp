/*
 * Implements the reference-holding pointer array on malloc, calloc and realloc storage. Appends
 * retain and removals release. Growth doubles the capacity, and refArrayAppend needs room already
 * made, which refArrayAppendWithResize and refArrayEnsureExtraCapacity provide. Removal shifts the
 * later slots down to keep order. It releases only once the array is consistent again, so a
 * destructor that touches the array finds it intact.
 */
#include "engine/foundation/RefArray.h"

#include "engine/foundation/Assert.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/Ref.h"

#include <cstdlib>
#include <cstring>

namespace engine {

namespace {

constexpr int64_t kDefaultCapacity = 7;

bool reallocItems(RefArray* array, int64_t newCapacity)
{
    // On failure realloc keeps the old block, so items and capacity stay as they were and the
    // array still works at its old size.
    void* items = std::realloc(array->items, static_cast<size_t>(newCapacity) * sizeof(Ref*));
    if (items == nullptr) {
        log("refArray: cannot grow to %lld slots", static_cast<long long>(newCapacity));
        return false;
    }
    array->items = static_cast<Ref**>(items);
    array->capacity = newCapacity;
    return true;
}

}  // namespace

RefArray* refArrayNew(int64_t capacity)
{
    // A zero or negative request becomes 7, since doubling a capacity of 0 would never make room.
    if (capacity <= 0) {
        capacity = kDefaultCapacity;
    }
    auto* array = static_cast<RefArray*>(std::malloc(sizeof(RefArray)));
    if (array == nullptr) {
        return nullptr;
    }
    array->count = 0;
    array->capacity = capacity;
    // calloc starts every slot out as null.
    array->items = static_cast<Ref**>(std::calloc(static_cast<size_t>(capacity), sizeof(Ref*)));
    if (array->items == nullptr) {
        std::free(array);
        return nullptr;
    }
    return array;
}

void refArrayFree(RefArray*& array)
{
    if (array == nullptr) {
        return;
    }
    refArrayRemoveAll(array);
    std::free(array->items);
    std::free(array);
    array = nullptr;
}

void refArrayRemoveAll(RefArray* array)
{
    while (array->count > 0) {
        --array->count;
        Ref* object = array->items[array->count];
        if (object != nullptr) {
            object->release();
        }
    }
}

bool refArrayDoubleCapacity(RefArray* array)
{
    return reallocItems(array, array->capacity * 2);
}

bool refArrayEnsureExtraCapacity(RefArray* array, int64_t extra)
{
    // With capacity 7 and count 7, extra 1 doubles once to 14. Extra 10 needs 17 slots, so it
    // doubles to 14 and then to 28.
    while (array->capacity < array->count + extra) {
        if (!refArrayDoubleCapacity(array)) {
            return false;
        }
    }
    return true;
}

int64_t refArrayIndexOf(const RefArray* array, const Ref* object)
{
    for (int64_t i = 0; i < array->count; ++i) {
        if (array->items[i] == object) {
            return i;
        }
    }
    return -1;
}

bool refArrayContains(const RefArray* array, const Ref* object)
{
    return refArrayIndexOf(array, object) != -1;
}

void refArrayAppend(RefArray* array, Ref* object)
{
    // A full array takes nothing and retains nothing, so no reference is left unowned.
    if (array->count >= array->capacity) {
        assertFailed("refArrayAppend: no room left");
        return;
    }
    if (object != nullptr) {
        object->retain();
    }
    array->items[array->count] = object;
    ++array->count;
}

void refArrayAppendWithResize(RefArray* array, Ref* object)
{
    if (refArrayEnsureExtraCapacity(array, 1)) {
        refArrayAppend(array, object);
    }
}

void refArrayRemoveAt(RefArray* array, int64_t index, bool releaseObject)
{
    if (index < 0 || index >= array->count) {
        assertFailed("refArrayRemoveAt: index out of range");
        return;
    }
    Ref* object = array->items[index];
    --array->count;
    // This counts the slots after the removed one. With count 5 and index 1, count becomes 4,
    // after is 3, and slots 2 to 4 move down to 1 to 3.
    int64_t after = array->count - index;
    if (after > 0) {
        std::memmove(&array->items[index], &array->items[index + 1],
                     static_cast<size_t>(after) * sizeof(Ref*));
    }
    // Released last, so a destructor running here sees the array already without it.
    if (releaseObject && object != nullptr) {
        object->release();
    }
}

}  // namespace engine

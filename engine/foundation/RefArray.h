#pragma once

#include <cstdint>

namespace engine {

class Ref;

// A plain growable array of object pointers for the engine's internal per-target lists.
// Every element in use holds one reference. Main thread only.
struct RefArray {
    int64_t count;     // elements in use
    int64_t capacity;  // slots allocated
    Ref** items;       // fresh slots are null; slots gained by growth are not cleared
};

// A new empty array with the given capacity (7 when 0), or null when memory cannot be had.
RefArray* refArrayNew(int64_t capacity);
// Releases every element, frees the array and sets the pointer to null; nothing for null.
void refArrayFree(RefArray*& array);
// Releases the elements last to first; count drops before each release, so a destructor
// running inside it sees a consistent array.
void refArrayRemoveAll(RefArray* array);
// False (array unchanged) when memory cannot be had.
bool refArrayDoubleCapacity(RefArray* array);
// Doubles until count + extra fit; false (array unchanged past the last success) on failure.
bool refArrayEnsureExtraCapacity(RefArray* array, int64_t extra);
// The first index holding the object, or -1.
int64_t refArrayIndexOf(const RefArray* array, const Ref* object);
bool refArrayContains(const RefArray* array, const Ref* object);
// Retains and appends; the caller has ensured room (a full array logs and appends nothing).
void refArrayAppend(RefArray* array, Ref* object);
// Makes room for one more, then appends.
void refArrayAppendWithResize(RefArray* array, Ref* object);
// Removes the slot, keeping the order of the rest; releases its object when asked.
void refArrayRemoveAt(RefArray* array, int64_t index, bool releaseObject);

}  // namespace engine

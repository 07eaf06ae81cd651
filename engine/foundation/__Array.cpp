/*
 * Implements the legacy object array over a RefArray that holds its elements. create builds,
 * initialises and autoreleases one, deleting it if init cannot allocate, and the destructor frees
 * the storage with refArrayFree. Visitors reach it through DataVisitor::visit, which handles it as
 * a plain object. clone builds a new autoreleased array from the elements' own clones.
 */
#include "engine/foundation/__Array.h"

#include "engine/foundation/Log.h"
#include "engine/foundation/DataVisitor.h"

#include <new>

namespace engine {

namespace {
// Capacity of the first RefArray that init allocates.
constexpr int64_t kInitialCapacity = 7;
}

void DataVisitor::visit(const __Array* array)
{
    visitObject(array);
}

__Array* __Array::create()
{
    auto* array = new (std::nothrow) __Array();
    if (array != nullptr && array->init()) {
        array->autorelease();
        return array;
    }
    delete array;
    return nullptr;
}

__Array::__Array() = default;

__Array::~__Array()
{
    refArrayFree(data_);
}

bool __Array::init()
{
    // An array that already has storage keeps it, so a second init loses no elements.
    if (data_ == nullptr) {
        data_ = refArrayNew(kInitialCapacity);
    }
    return data_ != nullptr;
}

void __Array::addObject(Ref* object)
{
    if (object == nullptr || data_ == nullptr) {
        log("__Array::addObject: refusing a null object");
        return;
    }
    refArrayAppendWithResize(data_, object);
}

Ref* __Array::getObjectAtIndex(int64_t index) const
{
    if (data_ == nullptr || index < 0 || index >= data_->count) {
        return nullptr;
    }
    return data_->items[index];
}

void __Array::acceptVisitor(DataVisitor& visitor)
{
    visitor.visit(this);
}

__Array* __Array::clone() const
{
    auto* copy = new (std::nothrow) __Array();
    if (copy == nullptr) {
        return nullptr;
    }
    // Sized to the source's count, with at least one slot.
    copy->data_ = refArrayNew(count() > 1 ? count() : 1);
    if (copy->data_ == nullptr) {
        delete copy;
        return nullptr;
    }
    copy->autorelease();
    for (int64_t i = 0; i < count(); ++i) {
        Ref* element = data_->items[i];
        // Copying stops at the first null slot; elements after it are not cloned.
        if (element == nullptr) {
            break;
        }
        auto* clonable = dynamic_cast<Clonable*>(element);
        if (clonable == nullptr) {
            continue;
        }
        // A clone comes autoreleased; the array takes its own reference.
        if (auto* cloned = dynamic_cast<Ref*>(clonable->clone())) {
            copy->addObject(cloned);
        }
    }
    return copy;
}

}  // namespace engine

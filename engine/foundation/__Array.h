#pragma once

#include "engine/foundation/Clonable.h"
#include "engine/foundation/Ref.h"
#include "engine/foundation/RefArray.h"

#include <cstdint>

namespace engine {

class DataVisitor;

// The legacy array of objects over a retaining RefArray.
class __Array : public Ref, public Clonable {
public:
    // A new empty array, initialised and autoreleased.
    static __Array* create();

    bool init();
    // Appends and retains; a null object is refused with a log line.
    void addObject(Ref* object);
    int64_t count() const { return data_ != nullptr ? data_->count : 0; }
    // Null outside 0 .. count - 1.
    Ref* getObjectAtIndex(int64_t index) const;

    virtual void acceptVisitor(DataVisitor& visitor);
    // The clones of the elements that are Clonable, in order; others are skipped.
    __Array* clone() const override;

protected:
    __Array();
    ~__Array() override;

private:
    RefArray* data_ = nullptr;  // owned; retains its elements
};

}  // namespace engine

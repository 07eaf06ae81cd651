/*
 * Builds layout parameters and copies them. Each create() allocates without throwing and
 * autoreleases the result, so a caller that keeps a parameter must retain it. clone() asks the
 * virtual createCloneInstance for a fresh object of the receiver's class, then lets the virtual
 * copyProperties fill it, with each subclass copying the base margin before its own fields.
 */
#include "engine/widgets/LayoutParameter.h"

#include <new>

namespace engine {
namespace ui {

namespace {

// Passes null straight through when the nothrow allocation failed, so create() returns null
// instead of throwing.
template <typename T>
T* autoreleased(T* parameter)
{
    if (parameter != nullptr) {
        parameter->autorelease();
    }
    return parameter;
}

}  // namespace

LayoutParameter* LayoutParameter::create()
{
    return autoreleased(new (std::nothrow) LayoutParameter());
}

LinearLayoutParameter* LinearLayoutParameter::create()
{
    return autoreleased(new (std::nothrow) LinearLayoutParameter());
}

RelativeLayoutParameter* RelativeLayoutParameter::create()
{
    return autoreleased(new (std::nothrow) RelativeLayoutParameter());
}

LayoutParameter* LayoutParameter::clone()
{
    LayoutParameter* copy = createCloneInstance();
    if (copy != nullptr) {
        copy->copyProperties(this);
    }
    return copy;
}

LayoutParameter* LayoutParameter::createCloneInstance()
{
    return LayoutParameter::create();
}

void LayoutParameter::copyProperties(LayoutParameter* model)
{
    margin_ = model->margin_;
}

LayoutParameter* LinearLayoutParameter::createCloneInstance()
{
    return LinearLayoutParameter::create();
}

void LinearLayoutParameter::copyProperties(LayoutParameter* model)
{
    LayoutParameter::copyProperties(model);
    // A model of another class contributes only its margin; the gravity keeps its default.
    if (auto* linear = dynamic_cast<LinearLayoutParameter*>(model)) {
        linearGravity_ = linear->linearGravity_;
    }
}

LayoutParameter* RelativeLayoutParameter::createCloneInstance()
{
    return RelativeLayoutParameter::create();
}

void RelativeLayoutParameter::copyProperties(LayoutParameter* model)
{
    LayoutParameter::copyProperties(model);
    // put_ is not copied, so a clone starts unplaced for the relative manager.
    if (auto* relative = dynamic_cast<RelativeLayoutParameter*>(model)) {
        relativeAlign_ = relative->relativeAlign_;
        relativeWidgetName_ = relative->relativeWidgetName_;
        relativeLayoutName_ = relative->relativeLayoutName_;
    }
}

}  // namespace ui
}  // namespace engine

/*
 * A process-wide dispatcher held in a Lasting keeps a list of weak delegates and at most one of
 * them as the keyboard owner. Text input and backspace go only to that owner; keyboard show and
 * hide notices go to every listed delegate through one member-pointer loop.
 */
#include "engine/foundation/IMEDispatcher.h"

#include "engine/foundation/Lasting.h"

#include <algorithm>

namespace engine {

IMEDispatcher* IMEDispatcher::sharedDispatcher()
{
    static Lasting<IMEDispatcher> instance;
    return instance.get();
}

void IMEDispatcher::addDelegate(IMEDelegate* delegate)
{
    // Null and already listed delegates are ignored, so each delegate appears once.
    if (delegate != nullptr &&
        std::find(delegates_.begin(), delegates_.end(), delegate) == delegates_.end()) {
        delegates_.push_back(delegate);
    }
}

void IMEDispatcher::removeDelegate(IMEDelegate* delegate)
{
    auto found = std::find(delegates_.begin(), delegates_.end(), delegate);
    if (found != delegates_.end()) {
        delegates_.erase(found);
    }
    // The owner is cleared even when the delegate was not in the list.
    if (delegateWithIme_ == delegate) {
        delegateWithIme_ = nullptr;
    }
}

bool IMEDispatcher::attachDelegateWithIME(IMEDelegate* delegate)
{
    // Null passes this check, so attaching null clears the owner and returns true; an unlisted
    // delegate returns false and leaves the owner as it was.
    if (delegate != nullptr &&
        std::find(delegates_.begin(), delegates_.end(), delegate) == delegates_.end()) {
        return false;
    }
    delegateWithIme_ = delegate;
    return true;
}

void IMEDispatcher::dispatchInsertText(const char* text, size_t length)
{
    // Empty or null text, or no owner, means the input is dropped silently.
    if (length != 0 && text != nullptr && delegateWithIme_ != nullptr) {
        delegateWithIme_->insertText(text, length);
    }
}

void IMEDispatcher::dispatchDeleteBackward()
{
    if (delegateWithIme_ != nullptr) {
        delegateWithIme_->deleteBackward();
    }
}

void IMEDispatcher::tellDelegates(KeyboardHook hook, IMEKeyboardNotificationInfo& info)
{
    // Those there when the news came, each asked again whether it is still there before it is
    // told: one may remove itself or another, and a removed delegate may be gone already.
    const std::vector<IMEDelegate*> delegates = delegates_;
    for (IMEDelegate* delegate : delegates) {
        if (std::find(delegates_.begin(), delegates_.end(), delegate) != delegates_.end()) {
            (delegate->*hook)(info);
        }
    }
}

void IMEDispatcher::dispatchKeyboardWillShow(IMEKeyboardNotificationInfo& info)
{
    tellDelegates(&IMEDelegate::keyboardWillShow, info);
}

void IMEDispatcher::dispatchKeyboardDidShow(IMEKeyboardNotificationInfo& info)
{
    tellDelegates(&IMEDelegate::keyboardDidShow, info);
}

void IMEDispatcher::dispatchKeyboardWillHide(IMEKeyboardNotificationInfo& info)
{
    tellDelegates(&IMEDelegate::keyboardWillHide, info);
}

void IMEDispatcher::dispatchKeyboardDidHide(IMEKeyboardNotificationInfo& info)
{
    tellDelegates(&IMEDelegate::keyboardDidHide, info);
}

}  // namespace engine

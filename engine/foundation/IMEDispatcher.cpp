#include "engine/foundation/IMEDispatcher.h"

#include <algorithm>

namespace engine {

IMEDispatcher* IMEDispatcher::sharedDispatcher()
{
    static IMEDispatcher instance;
    return &instance;
}

void IMEDispatcher::addDelegate(IMEDelegate* delegate)
{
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
    if (delegateWithIme_ == delegate) {
        delegateWithIme_ = nullptr;
    }
}

bool IMEDispatcher::attachDelegateWithIME(IMEDelegate* delegate)
{
    if (delegate != nullptr &&
        std::find(delegates_.begin(), delegates_.end(), delegate) == delegates_.end()) {
        return false;
    }
    delegateWithIme_ = delegate;
    return true;
}

void IMEDispatcher::dispatchInsertText(const char* text, size_t length)
{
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

void IMEDispatcher::dispatchKeyboardWillShow(IMEKeyboardNotificationInfo& info)
{
    for (IMEDelegate* delegate : std::vector<IMEDelegate*>(delegates_)) {
        delegate->keyboardWillShow(info);
    }
}

void IMEDispatcher::dispatchKeyboardDidShow(IMEKeyboardNotificationInfo& info)
{
    for (IMEDelegate* delegate : std::vector<IMEDelegate*>(delegates_)) {
        delegate->keyboardDidShow(info);
    }
}

void IMEDispatcher::dispatchKeyboardWillHide(IMEKeyboardNotificationInfo& info)
{
    for (IMEDelegate* delegate : std::vector<IMEDelegate*>(delegates_)) {
        delegate->keyboardWillHide(info);
    }
}

void IMEDispatcher::dispatchKeyboardDidHide(IMEKeyboardNotificationInfo& info)
{
    for (IMEDelegate* delegate : std::vector<IMEDelegate*>(delegates_)) {
        delegate->keyboardDidHide(info);
    }
}

}  // namespace engine

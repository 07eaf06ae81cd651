#pragma once

#include "engine/foundation/Lasting.h"
#include "engine/foundation/Rect.h"

#include <cstddef>
#include <vector>

namespace engine {

// What the platform view reports when the on-screen keyboard moves: its begin and end
// rectangles in GL coordinates and the animation's duration in seconds.
struct IMEKeyboardNotificationInfo {
    Rect begin;
    Rect end;
    float duration = 0.0f;
};

// A receiver of keyboard text input.
class IMEDelegate {
public:
    virtual ~IMEDelegate() = default;

    virtual void insertText(const char* text, size_t length) = 0;
    virtual void deleteBackward() = 0;
    virtual void keyboardWillShow(IMEKeyboardNotificationInfo& info) = 0;
    virtual void keyboardDidShow(IMEKeyboardNotificationInfo& info) = 0;
    virtual void keyboardWillHide(IMEKeyboardNotificationInfo& info) = 0;
    virtual void keyboardDidHide(IMEKeyboardNotificationInfo& info) = 0;
};

// Routes keyboard text input from the platform view to the delegate that owns the keyboard,
// and keyboard movements to every delegate.
class IMEDispatcher {
public:
    static IMEDispatcher* sharedDispatcher();

    // Delegates are not owned; one must be removed before it goes.
    void addDelegate(IMEDelegate* delegate);
    void removeDelegate(IMEDelegate* delegate);
    // The delegate must have been added; null gives the keyboard to no one.
    bool attachDelegateWithIME(IMEDelegate* delegate);
    IMEDelegate* getDelegateWithIME() const { return delegateWithIme_; }

    void dispatchInsertText(const char* text, size_t length);
    void dispatchDeleteBackward();
    void dispatchKeyboardWillShow(IMEKeyboardNotificationInfo& info);
    void dispatchKeyboardDidShow(IMEKeyboardNotificationInfo& info);
    void dispatchKeyboardWillHide(IMEKeyboardNotificationInfo& info);
    void dispatchKeyboardDidHide(IMEKeyboardNotificationInfo& info);

private:
    using KeyboardHook = void (IMEDelegate::*)(IMEKeyboardNotificationInfo&);

    friend class Lasting<IMEDispatcher>;
    IMEDispatcher() = default;
    void tellDelegates(KeyboardHook hook, IMEKeyboardNotificationInfo& info);

    std::vector<IMEDelegate*> delegates_;   // weak: each removes itself
    IMEDelegate* delegateWithIme_ = nullptr;  // weak: one of delegates_
};

}  // namespace engine

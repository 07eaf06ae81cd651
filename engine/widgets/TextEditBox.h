#pragma once

#include "engine/widgets/Widget.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {
namespace ui {

class TextEditBox;

// Hears a text-entry box's editing.
class TextEditBoxDelegate {
public:
    virtual ~TextEditBoxDelegate() = default;
    virtual void editingBegan(TextEditBox* /*box*/) {}
    virtual void editingEnded(TextEditBox* /*box*/) {}
    virtual void textEdited(TextEditBox* /*box*/, const std::string& /*text*/) {}
    virtual void returnKeyPressed(TextEditBox* /*box*/) {}
    // Action: 0 none, 1 next field, 3 return (send, search, go).
    virtual void editingEndedWithAction(TextEditBox* /*box*/, int /*action*/) {}
};

class TextEditBoxImpl;
class UIEditBoxImplIOS_objc;

// The text-entry widget: the editing happens in a field laid over the GL view by its
// implementation object; this class holds the delegate and the script handler.
class TextEditBox : public Widget {
public:
    static TextEditBox* create();

    void setDelegate(TextEditBoxDelegate* delegate) { delegate_ = delegate; }
    TextEditBoxDelegate* getEditDelegate() const { return delegate_; }
    void registerScriptEditBoxHandler(int handler) { scriptHandler_ = handler; }
    int getScriptEditBoxHandler() const { return scriptHandler_; }
    TextEditBoxImpl* getImpl() const { return impl_.get(); }
    // Takes over an implementation object (owned).
    void setImpl(std::unique_ptr<TextEditBoxImpl> impl);

protected:
    TextEditBox();
    ~TextEditBox() override;

    TextEditBoxDelegate* delegate_ = nullptr;  // weak: the delegate outlives the box
    int scriptHandler_ = 0;                    // 0: none
    std::unique_ptr<TextEditBoxImpl> impl_;    // owned
};

// The edit box's implementation object: the current text, the length limit and the three
// editing callbacks that the platform field calls on the main thread.
class TextEditBoxImpl {
public:
    explicit TextEditBoxImpl(TextEditBox* editBox) : editBox_(editBox) {}
    // Clears the pointer of every editor still made for it, which a caller may keep.
    virtual ~TextEditBoxImpl();
    TextEditBoxImpl(const TextEditBoxImpl&) = delete;
    TextEditBoxImpl& operator=(const TextEditBoxImpl&) = delete;

    // Negative: no limit. Counted in code points.
    virtual int maxLength() const { return maxLength_; }
    void setMaxLength(int length) { maxLength_ = length; }
    virtual void updateInactiveLabel() {}
    virtual void finishEditing(const std::string& /*text*/) {}

    const std::string& getText() const { return text_; }
    TextEditBox* getEditBox() const { return editBox_; }
    // The box is going away; the callbacks stop reaching it.
    void detachEditBox() { editBox_ = nullptr; }

    void editingDidBegin();
    // returnPressed: the field ended because return was pressed.
    void editingDidEnd(const std::string& text, int action, bool returnPressed);
    void editingChanged(const std::string& text);

protected:
    std::string text_;
    TextEditBox* editBox_ = nullptr;  // weak: the box owns this object
    int maxLength_ = -1;

private:
    friend class UIEditBoxImplIOS_objc;
    // weak: every editor made for this object; each takes itself off as it goes or is given
    // another, and the destructor clears their pointers to this
    std::vector<UIEditBoxImplIOS_objc*> editors_;
};

}  // namespace ui
}  // namespace engine

#include "engine/widgets/TextEditBox.h"

#include "engine/foundation/CallbackGuards.h"
#include "engine/widgets/UIEditBoxImplIOS_objc.h"

#include <new>

namespace engine {
namespace ui {

TextEditBox* TextEditBox::create()
{
    auto* box = new (std::nothrow) TextEditBox();
    if (box != nullptr && box->init()) {
        box->autorelease();
        return box;
    }
    delete box;
    return nullptr;
}

TextEditBox::TextEditBox() = default;

TextEditBox::~TextEditBox()
{
    if (impl_ != nullptr) {
        impl_->detachEditBox();
    }
}

void TextEditBox::setImpl(std::unique_ptr<TextEditBoxImpl> impl)
{
    impl_ = std::move(impl);
}

TextEditBoxImpl::~TextEditBoxImpl()
{
    for (UIEditBoxImplIOS_objc* editor : editors_) {
        editor->editBox_ = nullptr;
    }
}

// No script engine is registered in this program, so the script events of these callbacks
// ("began", "ended", "return", "changed") have no receiver.

void TextEditBoxImpl::editingDidBegin()
{
    if (editBox_ == nullptr) {
        return;
    }
    if (TextEditBoxDelegate* delegate = editBox_->getEditDelegate()) {
        delegate->editingBegan(editBox_);
    }
}

void TextEditBoxImpl::editingDidEnd(const std::string& text, int action, bool returnPressed)
{
    text_ = text;
    if (editBox_ == nullptr) {
        return;
    }
    TextEditBox* const box = editBox_;
    RefHold hold(box);
    // The delegate is asked for again before each call: one that closes its screen here lets
    // go of itself (clears the box's delegate, or sets another) and hears no more.
    if (TextEditBoxDelegate* delegate = box->getEditDelegate()) {
        delegate->editingEndedWithAction(box, action);
    }
    if (TextEditBoxDelegate* delegate = box->getEditDelegate()) {
        delegate->editingEnded(box);
    }
    if (returnPressed) {
        if (TextEditBoxDelegate* delegate = box->getEditDelegate()) {
            delegate->returnKeyPressed(box);
        }
    }
    // A delegate may have dropped the box meanwhile.
    if (editBox_ != nullptr) {
        finishEditing(text);
    }
}

void TextEditBoxImpl::editingChanged(const std::string& text)
{
    text_ = text;
    if (editBox_ == nullptr) {
        return;
    }
    if (TextEditBoxDelegate* delegate = editBox_->getEditDelegate()) {
        delegate->textEdited(editBox_, text);
    }
}

}  // namespace ui
}  // namespace engine

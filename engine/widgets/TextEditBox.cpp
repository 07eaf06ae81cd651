#include "engine/widgets/TextEditBox.h"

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
    editBox_->retain();
    if (TextEditBoxDelegate* delegate = editBox_->getEditDelegate()) {
        delegate->editingEndedWithAction(editBox_, action);
        delegate->editingEnded(editBox_);
        if (returnPressed) {
            delegate->returnKeyPressed(editBox_);
        }
    }
    // A delegate may have dropped the box meanwhile.
    const bool stillThere = editBox_ != nullptr;
    TextEditBox* box = editBox_;
    if (stillThere) {
        finishEditing(text);
    }
    box->release();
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

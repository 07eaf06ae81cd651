#pragma once

#include "engine/foundation/Color.h"
#include "engine/foundation/Rect.h"
#include "engine/foundation/Retained.h"
#include "engine/platform/FontDefinition.h"
#include "engine/scene/Node.h"

#include <string>

namespace engine {

class Sprite;

namespace ui {

// Text lengths of the edit box are counted in code points of UTF-8 text.
namespace ebtext {
size_t codePointCount(const std::string& utf8);
// The byte offset where code point index starts (the size for an index past the end).
size_t byteOffsetOfCodePoint(const std::string& utf8, size_t index);
// The first count code points, never a partial sequence.
std::string firstCodePoints(const std::string& utf8, size_t count);
}  // namespace ebtext

// What a text field reports to its owner; the answers allow or refuse the step.
class EBTextInputDelegate {
public:
    virtual ~EBTextInputDelegate() = default;
    virtual bool textInputShouldBeginEditing() = 0;
    virtual bool textInputShouldEndEditing() = 0;
    // Replacing length code points from location with the replacement.
    virtual bool textInputShouldChange(size_t location, size_t length,
                                       const std::string& replacement) = 0;
    virtual bool textInputShouldReturn() = 0;
    virtual void textInputDidChange() = 0;
};

// A font as the fields use it: a face name and a size in points.
struct EBFont {
    std::string name;
    float size = 0.0f;
};

// The operations that let the edit box treat the single- and multi-line fields alike.
class EBTextInput {
public:
    virtual ~EBTextInput() = default;
    virtual const std::string& eb_text() const = 0;
    virtual void eb_setText(const std::string& text) = 0;
    virtual const std::string& eb_placeholder() const = 0;
    virtual void eb_setPlaceholder(const std::string& placeholder) = 0;
    virtual const Color4B& eb_textColor() const = 0;
    virtual void eb_setTextColor(const Color4B& color) = 0;
    virtual const EBFont& eb_font() const = 0;
    virtual void eb_setFont(const EBFont& font) = 0;
    virtual const Color4B& eb_placeholderTextColor() const = 0;
    virtual void eb_setPlaceholderTextColor(const Color4B& color) = 0;
    virtual const EBFont& eb_placeholderFont() const = 0;
    virtual void eb_setPlaceholderFont(const EBFont& font) = 0;
    virtual bool eb_secureTextEntry() const = 0;
    virtual void eb_setSecureTextEntry(bool secure) = 0;
    virtual TextHAlignment eb_alignment() const = 0;
    virtual void eb_setTextHorizontalAlignment(TextHAlignment alignment) = 0;
    virtual void eb_setDelegate(EBTextInputDelegate* delegate) = 0;
};

// A text field drawn with GL over the game: the text (or its placeholder) as one text
// texture, typed through the platform's text input while it is the first responder.
class EBTextField : public Node, public EBTextInput {
public:
    // Insets of the text inside the frame, before the view's scale.
    static constexpr float kPadding = 5.0f;  // points

    const std::string& eb_text() const override { return text_; }
    void eb_setText(const std::string& text) override;
    const std::string& eb_placeholder() const override { return placeholder_; }
    void eb_setPlaceholder(const std::string& placeholder) override;
    const Color4B& eb_textColor() const override { return textColor_; }
    void eb_setTextColor(const Color4B& color) override;
    const EBFont& eb_font() const override { return font_; }
    void eb_setFont(const EBFont& font) override;
    const Color4B& eb_placeholderTextColor() const override { return placeholderColor_; }
    void eb_setPlaceholderTextColor(const Color4B& color) override;
    const EBFont& eb_placeholderFont() const override { return placeholderFont_; }
    void eb_setPlaceholderFont(const EBFont& font) override;
    bool eb_secureTextEntry() const override { return secure_; }
    void eb_setSecureTextEntry(bool secure) override;
    TextHAlignment eb_alignment() const override { return alignment_; }
    void eb_setTextHorizontalAlignment(TextHAlignment alignment) override;
    void eb_setDelegate(EBTextInputDelegate* delegate) override { delegate_ = delegate; }
    EBTextInputDelegate* getDelegate() const { return delegate_; }

    virtual bool isMultiline() const = 0;
    // Frame in GL points (origin bottom left).
    void setFrame(const Rect& frame);
    const Rect& getFrame() const { return frame_; }
    void setHidden(bool hidden);
    bool isHidden() const { return hidden_; }
    void setKeyboardType(int type) { keyboardType_ = type; }
    int getKeyboardType() const { return keyboardType_; }
    void setReturnKeyType(int type) { returnKeyType_ = type; }
    int getReturnKeyType() const { return returnKeyType_; }
    void setAutocorrection(bool enabled) { autocorrection_ = enabled; }
    bool getAutocorrection() const { return autocorrection_; }
    void setCapitalization(int mode) { capitalization_ = mode; }
    int getCapitalization() const { return capitalization_; }
    // Input-method text not yet committed; none arrives from the desktop's text input.
    bool hasMarkedText() const { return false; }

    // Keyboard focus: asks the delegate, then routes typed text to this field.
    bool becomeFirstResponder();
    bool resignFirstResponder();
    bool isFirstResponder() const { return firstResponder_; }

    // Typed input: text, a backspace, the return key.
    void insertText(const std::string& utf8);
    void deleteBackward();

    // What is drawn: the shown text (bullets when secure), or the placeholder.
    std::string getDisplayedText() const;
    bool isShowingPlaceholder() const;

protected:
    EBTextField() = default;
    ~EBTextField() override;

    virtual void textChanged();
    // Redraws the text sprite.
    void refresh();
    Rect textRect() const;

    std::string text_;
    std::string placeholder_;
    Color4B textColor_ = Color4B::WHITE;
    Color4B placeholderColor_{191, 191, 191, 255};
    EBFont font_;
    EBFont placeholderFont_;
    bool secure_ = false;
    TextHAlignment alignment_ = TextHAlignment::LEFT;
    EBTextInputDelegate* delegate_ = nullptr;  // weak: the edit box's platform object
    Rect frame_;
    bool hidden_ = true;
    int keyboardType_ = 0;
    int returnKeyType_ = 0;
    bool autocorrection_ = true;
    int capitalization_ = 0;
    bool firstResponder_ = false;
    Retained<Sprite> textSprite_;  // retained: a child a caller may take out

private:
    class KeyboardReceiver;
    KeyboardReceiver* receiver_ = nullptr;  // owned
};

// One line; return ends editing.
class EBSingleLineTextField : public EBTextField {
public:
    static EBSingleLineTextField* create(const Rect& frame);
    bool isMultiline() const override { return false; }
};

// Several lines; the placeholder label shows while the text is empty.
class EBMultilineTextField : public EBTextField {
public:
    static EBMultilineTextField* create(const Rect& frame);
    bool isMultiline() const override { return true; }
};

}  // namespace ui
}  // namespace engine

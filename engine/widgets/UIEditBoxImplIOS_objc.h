#pragma once

#include "engine/foundation/Rect.h"
#include "engine/foundation/Ref.h"
#include "engine/widgets/EBTextInput.h"

#include <cstdint>
#include <string>

namespace engine {
namespace ui {

class TextEditBoxImpl;

// The platform side of the edit box: owns one GL-drawn text field (single- or multi-line),
// configures it from the box's settings, opens and closes the keyboard (the platform's text
// input) and turns the field's editing into calls on the box's implementation object.
class UIEditBoxImplIOS_objc : public Ref, public EBTextInputDelegate {
public:
    enum InputMode : int {
        kInputModeAny = 0,  // multi-line
        kInputModeEmailAddress = 1,
        kInputModeNumeric = 2,
        kInputModePhoneNumber = 3,
        kInputModeUrl = 4,
        kInputModeDecimal = 5,
        kInputModeSingleLine = 6,
    };
    enum InputFlag : int {
        kInputFlagPassword = 0,
        kInputFlagSensitive = 1,
        kInputFlagInitialCapsWord = 2,
        kInputFlagInitialCapsSentence = 3,
        kInputFlagInitialCapsAllCharacters = 4,
        kInputFlagLowercaseAllCharacters = 5,
    };
    enum ReturnType : int {
        kReturnDefault = 0,
        kReturnDone = 1,
        kReturnSend = 2,
        kReturnSearch = 3,
        kReturnGo = 4,
        kReturnNext = 5,
    };
    // Keyboards of the field, by the input mode that asks for them.
    enum KeyboardType : int {
        kKeyboardDefault = 0,
        kKeyboardEmail = 1,
        kKeyboardDecimalPad = 2,
        kKeyboardPhonePad = 3,
        kKeyboardUrl = 4,
    };
    // Capitalisation of the field.
    enum Capitalization : int { kCapsNone = 0, kCapsWords = 1, kCapsSentences = 2, kCapsAll = 3 };
    // End actions reported when editing ends.
    static constexpr int kEndActionUnknown = 0;
    static constexpr int kEndActionTabToNext = 1;
    static constexpr int kEndActionReturn = 3;
    static constexpr float kFontShareOfHeight = 2.0f / 3.0f;

    static UIEditBoxImplIOS_objc* create(const Rect& frameRect, TextEditBoxImpl* editBox);
    bool initWithFrame(const Rect& frameRect, TextEditBoxImpl* editBox);

    void createSingleLineTextField();
    void createMultiLineTextField();
    void setTextInput(EBTextField* textInput);
    EBTextField* textInput() const { return textInput_; }

    void setInputMode(int inputMode);
    void setKeyboardType(int type);
    void setInputFlag(int flag);
    void setReturnType(int returnType);
    void setFont(const EBFont& font);
    void setTextColor(const Color4B& color);
    void setPlaceholderFont(const EBFont& font);
    void setPlaceholderTextColor(const Color4B& color);
    void setPlaceHolder(const std::string& text);
    void setText(const std::string& text);
    void setTextHorizontalAlignment(TextHAlignment alignment);
    std::string text() const;
    std::string getDefaultFontName() const;
    void setVisible(bool visible);
    void updateFrame(const Rect& rect);
    void openKeyboard();
    void closeKeyboard();
    // The desktop has no on-screen keyboard to move out of the way of.
    void doAnimationWhenKeyboardMoveWithDuration(float duration, float distance);
    void animationSelector();
    int getEndAction() const;

    TextEditBoxImpl* editBox() const { return editBox_; }
    void setEditBox(TextEditBoxImpl* editBox);
    const Rect& frameRect() const { return frameRect_; }
    void setFrameRect(const Rect& rect) { frameRect_ = rect; }
    int32_t dataInputMode() const { return dataInputMode_; }
    void setDataInputMode(int32_t mode) { dataInputMode_ = mode; }
    int32_t keyboardReturnType() const { return keyboardReturnType_; }
    void setKeyboardReturnType(int32_t type) { keyboardReturnType_ = type; }
    bool isEditState() const { return editState_; }
    bool returnPressed() const { return returnPressed_; }
    void setReturnPressed(bool pressed) { returnPressed_ = pressed; }

    // ---- the field's delegate
    bool textInputShouldBeginEditing() override;
    bool textInputShouldEndEditing() override;
    bool textInputShouldChange(size_t location, size_t length,
                               const std::string& replacement) override;
    bool textInputShouldReturn() override;
    void textInputDidChange() override;

protected:
    UIEditBoxImplIOS_objc() = default;
    ~UIEditBoxImplIOS_objc() override;

    // The field goes to the running scene, over the game, while the keyboard is open.
    void attachFieldToScene();
    void detachFieldFromScene();

    bool editState_ = false;
    bool returnPressed_ = false;
    int32_t dataInputMode_ = kInputFlagLowercaseAllCharacters;
    int32_t keyboardReturnType_ = kReturnDefault;
    EBTextField* textInput_ = nullptr;  // retained
    // weak: the implementation lists this editor and clears this as it goes, so an editor a
    // caller keeps past its edit box reaches nothing
    TextEditBoxImpl* editBox_ = nullptr;
    Rect frameRect_;

private:
    friend class TextEditBoxImpl;
};

}  // namespace ui
}  // namespace engine

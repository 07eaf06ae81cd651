/*
 * Bridges one edit box implementation object to a platform text field. initWithFrame joins the
 * implementation's editor list and builds a multi-line field. setInputMode swaps between
 * multi-line and single-line fields, and setTextInput carries text, fonts, colours, the input flag
 * and the return type across each swap. openKeyboard puts the field into the running scene and
 * focuses it; closeKeyboard takes the focus away and removes the field from the scene. The field's
 * delegate callbacks report editing begin, change and end to the implementation, check length
 * limits in code points, and derive the end action from the return key type.
 */
#include "engine/widgets/UIEditBoxImplIOS_objc.h"

#include "engine/foundation/CallbackGuards.h"
#include "engine/foundation/Director.h"
#include "engine/foundation/Log.h"
#include "engine/scene/Scene.h"
#include "engine/widgets/TextEditBox.h"

#include <algorithm>
#include <new>

namespace engine {
namespace ui {

namespace {

const char* const kDefaultFontName = "Helvetica";
const Color4B kPlaceholderGrey(191, 191, 191, 255);
// Above everything the game draws.
constexpr int kFieldZOrder = 0x7FFFFFF0;

}  // namespace

UIEditBoxImplIOS_objc* UIEditBoxImplIOS_objc::create(const Rect& frameRect,
                                                     TextEditBoxImpl* editBox)
{
    auto* object = new (std::nothrow) UIEditBoxImplIOS_objc();
    if (object != nullptr && object->initWithFrame(frameRect, editBox)) {
        object->autorelease();
        return object;
    }
    // On a failed init the object is released, so its destructor runs and takes it off the editor
    // list that initWithFrame already joined.
    if (object != nullptr) {
        object->release();
    }
    return nullptr;
}

bool UIEditBoxImplIOS_objc::initWithFrame(const Rect& frameRect, TextEditBoxImpl* editBox)
{
    editState_ = false;
    returnPressed_ = false;
    frameRect_ = frameRect;
    // The implementation is joined first; being on its list is what lets the implementation clear
    // editBox_ when it is destroyed.
    setEditBox(editBox);
    dataInputMode_ = kInputFlagLowercaseAllCharacters;
    keyboardReturnType_ = kReturnDefault;
    createMultiLineTextField();
    // A new editor starts multi-line, and init fails only when that field can't be made, which
    // leaves textInput_ null.
    return textInput_ != nullptr;
}

UIEditBoxImplIOS_objc::~UIEditBoxImplIOS_objc()
{
    // The editor list is left first, so the implementation never clears a pointer inside a freed
    // object.
    setEditBox(nullptr);
    if (textInput_ != nullptr) {
        // The delegate is cleared before focus is resigned, so no callback raised by the resign
        // reaches this object during destruction.
        textInput_->eb_setDelegate(nullptr);
        textInput_->resignFirstResponder();
        detachFieldFromScene();
        textInput_->release();
        textInput_ = nullptr;
    }
}

void UIEditBoxImplIOS_objc::setEditBox(TextEditBoxImpl* editBox)
{
    // The same pointer changes nothing, which also keeps this editor from being listed twice.
    if (editBox == editBox_) {
        return;
    }
    if (editBox_ != nullptr) {
        auto& editors = editBox_->editors_;
        editors.erase(std::remove(editors.begin(), editors.end(), this), editors.end());
    }
    editBox_ = editBox;
    if (editBox_ != nullptr) {
        editBox_->editors_.push_back(this);
    }
}

void UIEditBoxImplIOS_objc::createSingleLineTextField()
{
    // On failure the current field, if any, stays in place and only a log line is left.
    EBSingleLineTextField* field = EBSingleLineTextField::create(frameRect_);
    if (field == nullptr) {
        log("UIEditBoxImplIOS_objc::createSingleLineTextField: cannot make the field");
        return;
    }
    setTextInput(field);
}

void UIEditBoxImplIOS_objc::createMultiLineTextField()
{
    EBMultilineTextField* field = EBMultilineTextField::create(frameRect_);
    if (field == nullptr) {
        log("UIEditBoxImplIOS_objc::createMultiLineTextField: cannot make the field");
        return;
    }
    setTextInput(field);
}

void UIEditBoxImplIOS_objc::setTextInput(EBTextField* textInput)
{
    if (textInput == nullptr || textInput == textInput_) {
        return;
    }
    textInput->setHidden(true);
    textInput->setReturnKeyType(kReturnDefault);
    textInput->eb_setDelegate(this);
    // When fields are swapped, the new field takes over the old one's text, placeholder, fonts and
    // colours. The old field is then cut off from this delegate, loses focus, leaves the scene and
    // is released.
    if (textInput_ != nullptr) {
        textInput->eb_setTextColor(textInput_->eb_textColor());
        textInput->eb_setText(textInput_->eb_text());
        textInput->eb_setPlaceholder(textInput_->eb_placeholder());
        textInput->eb_setFont(textInput_->eb_font());
        textInput->eb_setPlaceholderFont(textInput_->eb_placeholderFont());
        textInput->eb_setPlaceholderTextColor(textInput_->eb_placeholderTextColor());
        textInput_->eb_setDelegate(nullptr);
        textInput_->resignFirstResponder();
        detachFieldFromScene();
        textInput_->release();
    } else {
        // The first field gets white text, an empty text and placeholder, a grey placeholder, and
        // a font sized as a share of the frame height; for example, a 30-high frame gives 20.
        const EBFont font{kDefaultFontName, frameRect_.size.height * kFontShareOfHeight};
        textInput->eb_setTextColor(Color4B::WHITE);
        textInput->eb_setText(std::string());
        textInput->eb_setPlaceholder(std::string());
        textInput->eb_setFont(font);
        textInput->eb_setPlaceholderFont(font);
        textInput->eb_setPlaceholderTextColor(kPlaceholderGrey);
    }
    textInput_ = textInput;
    // textInput_ holds its own reference, balanced by the release on a swap or in the destructor.
    textInput_->retain();
    // The stored flag and return type are replayed because the new field began with defaults;
    // without this, a swap would drop password entry, for example.
    setInputFlag(dataInputMode_);
    setReturnType(keyboardReturnType_);
}

void UIEditBoxImplIOS_objc::setInputMode(int inputMode)
{
    // Only kInputModeAny uses a multi-line field. Every other mode, kInputModeSingleLine included,
    // needs a single-line one, and the swap goes through setTextInput so the text survives.
    if (inputMode == kInputModeAny) {
        if (textInput_ == nullptr || !textInput_->isMultiline()) {
            createMultiLineTextField();
        }
        setKeyboardType(kKeyboardDefault);
        return;
    }
    if (textInput_ == nullptr || textInput_->isMultiline()) {
        createSingleLineTextField();
    }
    // kInputModeSingleLine and unknown modes get the default keyboard; numeric and decimal share
    // the decimal pad.
    switch (inputMode) {
        case kInputModeEmailAddress: setKeyboardType(kKeyboardEmail); break;
        case kInputModeNumeric: setKeyboardType(kKeyboardDecimalPad); break;
        case kInputModePhoneNumber: setKeyboardType(kKeyboardPhonePad); break;
        case kInputModeUrl: setKeyboardType(kKeyboardUrl); break;
        case kInputModeDecimal: setKeyboardType(kKeyboardDecimalPad); break;
        default: setKeyboardType(kKeyboardDefault); break;
    }
}

void UIEditBoxImplIOS_objc::setKeyboardType(int type)
{
    if (textInput_ != nullptr) {
        textInput_->setKeyboardType(type);
    }
}

void UIEditBoxImplIOS_objc::setInputFlag(int flag)
{
    // The flag is stored even when there is no field, so setTextInput can apply it to a later one.
    dataInputMode_ = flag;
    if (textInput_ == nullptr) {
        return;
    }
    // Secure entry lasts only while the password flag is the one applied.
    textInput_->eb_setSecureTextEntry(flag == kInputFlagPassword);
    // The password flag and unknown values leave the field's autocorrection and capitalisation as
    // they are.
    switch (flag) {
        case kInputFlagSensitive: textInput_->setAutocorrection(false); break;
        case kInputFlagInitialCapsWord: textInput_->setCapitalization(kCapsWords); break;
        case kInputFlagInitialCapsSentence: textInput_->setCapitalization(kCapsSentences); break;
        case kInputFlagInitialCapsAllCharacters: textInput_->setCapitalization(kCapsAll); break;
        case kInputFlagLowercaseAllCharacters: textInput_->setCapitalization(kCapsNone); break;
        default: break;
    }
}

void UIEditBoxImplIOS_objc::setReturnType(int returnType)
{
    keyboardReturnType_ = returnType;
    if (textInput_ == nullptr) {
        return;
    }
    // Values outside kReturnDone..kReturnNext, such as 7 or -1, show the default key, while the
    // stored value stays as given.
    const bool known = returnType >= kReturnDone && returnType <= kReturnNext;
    textInput_->setReturnKeyType(known ? returnType : kReturnDefault);
}

// This and the following setters do nothing while no field exists. Unlike the input flag and
// return type they are not stored, though setTextInput carries their current values from an old
// field to a new one.
void UIEditBoxImplIOS_objc::setFont(const EBFont& font)
{
    if (textInput_ != nullptr) {
        textInput_->eb_setFont(font);
    }
}

void UIEditBoxImplIOS_objc::setTextColor(const Color4B& color)
{
    if (textInput_ != nullptr) {
        textInput_->eb_setTextColor(color);
    }
}

void UIEditBoxImplIOS_objc::setPlaceholderFont(const EBFont& font)
{
    if (textInput_ != nullptr) {
        textInput_->eb_setPlaceholderFont(font);
    }
}

void UIEditBoxImplIOS_objc::setPlaceholderTextColor(const Color4B& color)
{
    if (textInput_ != nullptr) {
        textInput_->eb_setPlaceholderTextColor(color);
    }
}

void UIEditBoxImplIOS_objc::setPlaceHolder(const std::string& text)
{
    if (textInput_ != nullptr) {
        textInput_->eb_setPlaceholder(text);
    }
}

void UIEditBoxImplIOS_objc::setText(const std::string& text)
{
    if (textInput_ != nullptr) {
        textInput_->eb_setText(text);
    }
}

void UIEditBoxImplIOS_objc::setTextHorizontalAlignment(TextHAlignment alignment)
{
    if (textInput_ != nullptr) {
        textInput_->eb_setTextHorizontalAlignment(alignment);
    }
}

std::string UIEditBoxImplIOS_objc::text() const
{
    return textInput_ != nullptr ? textInput_->eb_text() : std::string();
}

std::string UIEditBoxImplIOS_objc::getDefaultFontName() const
{
    return textInput_ != nullptr ? textInput_->eb_font().name : std::string();
}

void UIEditBoxImplIOS_objc::setVisible(bool visible)
{
    if (textInput_ != nullptr) {
        textInput_->setHidden(!visible);
    }
}

// Only the field moves; frameRect_ keeps the creation frame, which later fields are built from.
void UIEditBoxImplIOS_objc::updateFrame(const Rect& rect)
{
    if (textInput_ != nullptr) {
        textInput_->setFrame(rect);
    }
}

void UIEditBoxImplIOS_objc::attachFieldToScene()
{
    // A field is required, and callers check for it. Nothing happens without a director or a
    // running scene, and a field that already has a parent is not added again.
    Director* director = Director::getInstanceIfExists();
    Scene* scene = director != nullptr ? director->getRunningScene() : nullptr;
    if (scene != nullptr && textInput_->getParent() == nullptr) {
        scene->addChild(textInput_, kFieldZOrder);
    }
}

void UIEditBoxImplIOS_objc::detachFieldFromScene()
{
    // Removal drops only the scene's hold, and textInput_ keeps its own reference, so the field
    // lives on for the next openKeyboard.
    if (textInput_ != nullptr && textInput_->getParent() != nullptr) {
        textInput_->removeFromParentAndCleanup(true);
    }
}

void UIEditBoxImplIOS_objc::openKeyboard()
{
    if (textInput_ == nullptr) {
        return;
    }
    // The field's editing reaches the edit box's delegate, which may let go of this object: a
    // caller's direct call, it is deleted as the call returns.
    const OutermostCall call;
    RefHold hold(this);
    // The field is given a parent and shown before it takes focus, so it is already in the scene
    // when editing begins.
    attachFieldToScene();
    textInput_->setHidden(false);
    textInput_->becomeFirstResponder();
}

void UIEditBoxImplIOS_objc::closeKeyboard()
{
    if (textInput_ == nullptr) {
        return;
    }
    const OutermostCall call;  // as in openKeyboard
    RefHold hold(this);
    textInput_->resignFirstResponder();
    detachFieldFromScene();
}

void UIEditBoxImplIOS_objc::doAnimationWhenKeyboardMoveWithDuration(float /*duration*/,
                                                                   float /*distance*/)
{
}

void UIEditBoxImplIOS_objc::animationSelector() {}

int UIEditBoxImplIOS_objc::getEndAction() const
{
    // An action is derived only for a return press: kReturnNext gives kEndActionTabToNext, and
    // send, search and go give kEndActionReturn. Done, default, or no return press give
    // kEndActionUnknown.
    if (!returnPressed_) {
        return kEndActionUnknown;
    }
    switch (keyboardReturnType_) {
        case kReturnNext: return kEndActionTabToNext;
        case kReturnSend:
        case kReturnSearch:
        case kReturnGo: return kEndActionReturn;
        default: return kEndActionUnknown;
    }
}

// ---- the field's delegate

bool UIEditBoxImplIOS_objc::textInputShouldBeginEditing()
{
    editState_ = true;
    // A new session clears returnPressed_, so a return from an earlier session can't set this
    // one's end action.
    returnPressed_ = false;
    if (editBox_ != nullptr) {
        editBox_->editingDidBegin();
    }
    return true;
}

bool UIEditBoxImplIOS_objc::textInputShouldEndEditing()
{
    editState_ = false;
    // The retain keeps this editor alive across the delegate calls below, which may drop every
    // other reference to it.
    retain();
    if (textInput_ != nullptr && textInput_->isMultiline() && editBox_ != nullptr) {
        editBox_->updateInactiveLabel();
    }
    if (editBox_ != nullptr) {
        // The text and end action are read before any delegate runs; returnPressed_ is whatever
        // textInputShouldReturn left it as.
        editBox_->editingDidEnd(text(), getEndAction(), returnPressed_);
    }
    release();
    return true;
}

bool UIEditBoxImplIOS_objc::textInputShouldChange(size_t location, size_t length,
                                                  const std::string& replacement)
{
    const int maxLength = editBox_ != nullptr ? editBox_->maxLength() : -1;
    if (maxLength < 0) {
        return true;
    }
    const size_t current = ebtext::codePointCount(text());
    // A range that reaches past the current text is refused.
    if (location + length > current) {
        return false;
    }
    // The check above ensures length <= current, so the subtraction can't wrap. For example, with
    // a limit of 5 and 5 code points of text, replacing 1 at position 4 with 2 gives 5 + 2 - 1 =
    // 6, which is refused.
    const size_t resulting = current + ebtext::codePointCount(replacement) - length;
    return resulting <= static_cast<size_t>(maxLength);
}

bool UIEditBoxImplIOS_objc::textInputShouldReturn()
{
    if (textInput_ == nullptr) {
        return false;
    }
    // Set before closeKeyboard, because getEndAction reads it once editing ends.
    returnPressed_ = true;
    retain();
    closeKeyboard();
    release();
    // False is returned in every case; the keyboard is closed here instead.
    return false;
}

void UIEditBoxImplIOS_objc::textInputDidChange()
{
    if (textInput_ == nullptr || textInput_->hasMarkedText()) {
        return;
    }
    const int maxLength = editBox_ != nullptr ? editBox_->maxLength() : -1;
    std::string current = textInput_->eb_text();
    if (maxLength >= 0 && ebtext::codePointCount(current) > static_cast<size_t>(maxLength)) {
        // Cut at a code point, never inside one.
        current = ebtext::firstCodePoints(current, static_cast<size_t>(maxLength));
        // The delegate is unset around the write, so setting the cut text can't call back into
        // this method.
        textInput_->eb_setDelegate(nullptr);
        textInput_->eb_setText(current);
        textInput_->eb_setDelegate(this);
    }
    // The implementation receives the text after any cut; for example, with a limit of 3, "abcd"
    // is reported as "abc".
    if (editBox_ != nullptr) {
        editBox_->editingChanged(current);
    }
}

}  // namespace ui
}  // namespace engine

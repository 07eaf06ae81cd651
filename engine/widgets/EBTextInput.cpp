/*
 * Implements a text field that draws its text as a sprite of rendered pixels, along with the UTF-8
 * helpers it uses to count and trim characters. While the field is first responder, a
 * KeyboardReceiver registered with the IME dispatcher forwards typed text and backspaces to it.
 * Each edit asks the delegate first; then textChanged redraws the field and notifies the delegate.
 * refresh rebuilds the text sprite from scratch whenever the text, placeholder, fonts, colours,
 * secure mode, alignment or frame change. Both create functions go through createField, which sets
 * the frame and starts the field hidden.
 */
#include "engine/widgets/EBTextInput.h"

#include "engine/foundation/CallbackGuards.h"
#include "engine/foundation/Director.h"
#include "engine/foundation/IMEDispatcher.h"
#include "engine/platform/Device.h"
#include "engine/platform/GLView.h"
#include "engine/platform/PixelFormat.h"
#include "engine/renderer/Texture2D.h"
#include "engine/scene/Sprite.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace engine {
namespace ui {

namespace ebtext {

namespace {

bool isContinuationByte(unsigned char byte)
{
    // Bytes of the form 10xxxxxx continue a character: in "é" (0xC3 0xA9) only 0xC3 starts one, so
    // it counts once.
    return (byte & 0xC0) == 0x80;
}

}  // namespace

size_t codePointCount(const std::string& utf8)
{
    // Only lead bytes are counted, so malformed text still gets a count: one for each byte that is
    // not a continuation.
    size_t count = 0;
    for (unsigned char byte : utf8) {
        if (!isContinuationByte(byte)) {
            ++count;
        }
    }
    return count;
}

size_t byteOffsetOfCodePoint(const std::string& utf8, size_t index)
{
    size_t seen = 0;
    for (size_t i = 0; i < utf8.size(); ++i) {
        if (!isContinuationByte(static_cast<unsigned char>(utf8[i]))) {
            // Returns the byte where code point index starts. For "aé" (bytes 61 C3 A9), index 1
            // gives 1, and index 2 runs off the end and gives the size, 3.
            if (seen == index) {
                return i;
            }
            ++seen;
        }
    }
    return utf8.size();
}

std::string firstCodePoints(const std::string& utf8, size_t count)
{
    // A count at or beyond the length keeps the whole string, because the offset is then the size.
    return utf8.substr(0, byteOffsetOfCodePoint(utf8, count));
}

}  // namespace ebtext

namespace {

// The mark shown for each hidden character of secure entry.
const char* const kSecureBullet = "\xE2\x80\xA2";

}  // namespace

namespace {

// The running view, without bringing a director back while the field is torn down.
GLView* glView()
{
    Director* director = Director::getInstanceIfExists();
    return director != nullptr ? director->getOpenGLView() : nullptr;
}

}  // namespace

// Routes the platform's keyboard input to the field that is first responder.
class EBTextField::KeyboardReceiver : public IMEDelegate {
public:
    explicit KeyboardReceiver(EBTextField* field) : field_(field) {}
    void insertText(const char* text, size_t length) override
    {
        // The string is built from the length given, so the incoming text need not be
        // null-terminated.
        field_->insertText(std::string(text, length));
    }
    void deleteBackward() override { field_->deleteBackward(); }
    // Keyboard show and hide notifications are accepted and ignored; the field reacts only to text
    // and deletions.
    void keyboardWillShow(IMEKeyboardNotificationInfo&) override {}
    void keyboardDidShow(IMEKeyboardNotificationInfo&) override {}
    void keyboardWillHide(IMEKeyboardNotificationInfo&) override {}
    void keyboardDidHide(IMEKeyboardNotificationInfo&) override {}

private:
    EBTextField* field_;  // weak: the field owns this receiver
};

EBTextField::~EBTextField()
{
    // The receiver is removed from the dispatcher before it is deleted, so no later keystroke
    // reaches it.
    if (receiver_ != nullptr) {
        IMEDispatcher::sharedDispatcher()->removeDelegate(receiver_);
        delete receiver_;
        receiver_ = nullptr;
    }
}

void EBTextField::eb_setText(const std::string& text)
{
    text_ = text;
    textChanged();
}

void EBTextField::eb_setPlaceholder(const std::string& placeholder)
{
    placeholder_ = placeholder;
    refresh();
}

void EBTextField::eb_setTextColor(const Color4B& color)
{
    textColor_ = color;
    refresh();
}

void EBTextField::eb_setFont(const EBFont& font)
{
    font_ = font;
    refresh();
}

void EBTextField::eb_setPlaceholderTextColor(const Color4B& color)
{
    placeholderColor_ = color;
    refresh();
}

void EBTextField::eb_setPlaceholderFont(const EBFont& font)
{
    placeholderFont_ = font;
    refresh();
}

void EBTextField::eb_setSecureTextEntry(bool secure)
{
    secure_ = secure;
    refresh();
}

void EBTextField::eb_setTextHorizontalAlignment(TextHAlignment alignment)
{
    alignment_ = alignment;
    refresh();
}

void EBTextField::setFrame(const Rect& frame)
{
    frame_ = frame;
    setPosition(frame.origin);
    setContentSize(frame.size);
    refresh();
}

void EBTextField::setHidden(bool hidden)
{
    hidden_ = hidden;
    setVisible(!hidden);
}

bool EBTextField::becomeFirstResponder()
{
    // A field that is already focused reports success without asking the delegate again.
    if (firstResponder_) {
        return true;
    }
    // The delegate's answer reaches the edit box's delegate, which may let go of the edit box
    // and this field with it (a dialog closed as editing begins or ends).
    RefHold hold(this);
    if (delegate_ != nullptr && !delegate_->textInputShouldBeginEditing()) {
        return false;
    }
    // The receiver is made once and kept across focus changes; resigning only unregisters it, so
    // later calls reuse it.
    if (receiver_ == nullptr) {
        receiver_ = new (std::nothrow) KeyboardReceiver(this);
        if (receiver_ == nullptr) {
            return false;
        }
    }
    IMEDispatcher* dispatcher = IMEDispatcher::sharedDispatcher();
    // Both calls repeat on every focus, because resigning removes the delegate from the
    // dispatcher.
    dispatcher->addDelegate(receiver_);
    dispatcher->attachDelegateWithIME(receiver_);
    firstResponder_ = true;
    // When there is no view (for example during teardown), the field still becomes focused but no
    // keyboard is requested.
    if (GLView* view = glView()) {
        view->setIMEKeyboardState(true);
    }
    return true;
}

bool EBTextField::resignFirstResponder()
{
    if (!firstResponder_) {
        return true;
    }
    RefHold hold(this);  // as in becomeFirstResponder
    // The delegate may keep editing going, and the field then stays first responder with its
    // receiver registered.
    if (delegate_ != nullptr && !delegate_->textInputShouldEndEditing()) {
        return false;
    }
    firstResponder_ = false;
    if (receiver_ != nullptr) {
        IMEDispatcher::sharedDispatcher()->removeDelegate(receiver_);
    }
    if (GLView* view = glView()) {
        view->setIMEKeyboardState(false);
    }
    return true;
}

void EBTextField::insertText(const std::string& utf8)
{
    // Input that arrives while the field is unfocused, and empty input, are dropped.
    if (!firstResponder_ || utf8.empty()) {
        return;
    }
    // Return ends a single line and never becomes part of it.
    if (utf8 == "\n" && !isMultiline()) {
        // Whatever the delegate answers, the newline is not inserted into a single-line field.
        if (delegate_ != nullptr) {
            delegate_->textInputShouldReturn();
        }
        return;
    }
    const size_t end = ebtext::codePointCount(text_);
    // The delegate sees an insertion at the end: the start is the code-point count and the length
    // is 0, so typing "c" after "ab" asks (2, 0, "c").
    if (delegate_ != nullptr && !delegate_->textInputShouldChange(end, 0, utf8)) {
        return;
    }
    text_ += utf8;
    textChanged();
}

void EBTextField::deleteBackward()
{
    if (!firstResponder_ || text_.empty()) {
        return;
    }
    const size_t count = ebtext::codePointCount(text_);
    // The delegate is told of the removal of the last code point: for "aé" that is (1, 1, ""),
    // although two bytes go.
    if (delegate_ != nullptr && !delegate_->textInputShouldChange(count - 1, 1, std::string())) {
        return;
    }
    // The text is trimmed by code points, so a multibyte character is removed whole.
    text_ = ebtext::firstCodePoints(text_, count - 1);
    textChanged();
}

void EBTextField::textChanged()
{
    // The field is redrawn before the delegate is notified, so the displayed text is already
    // current when the delegate runs.
    refresh();
    if (delegate_ != nullptr) {
        delegate_->textInputDidChange();
    }
}

bool EBTextField::isShowingPlaceholder() const
{
    // Empty text with an empty placeholder shows nothing, and refresh then draws no sprite.
    return text_.empty() && !placeholder_.empty();
}

std::string EBTextField::getDisplayedText() const
{
    // The placeholder is shown as given, and it is not masked even in secure mode.
    if (text_.empty()) {
        return placeholder_;
    }
    if (!secure_) {
        return text_;
    }
    std::string bullets;
    // One bullet is shown per code point, so "aé" shows two bullets, not three.
    for (size_t i = 0, n = ebtext::codePointCount(text_); i < n; ++i) {
        bullets += kSecureBullet;
    }
    return bullets;
}

Rect EBTextField::textRect() const
{
    float padding = kPadding;
    if (GLView* view = glView()) {
        const float factor = view->getContentScaleFactor();
        // The padding is kPadding times scaleX divided by the content scale factor: with scaleX 2
        // and factor 2 it stays kPadding, and a non-positive factor counts as 1.
        padding = kPadding * view->getScaleX() / (factor > 0.0f ? factor : 1.0f);
    }
    // Width and height stop at 0 for frames smaller than twice the padding.
    return Rect(padding, padding, std::max(0.0f, frame_.size.width - 2.0f * padding),
                std::max(0.0f, frame_.size.height - 2.0f * padding));
}

void EBTextField::refresh()
{
    // Each refresh removes the old sprite first, so a failure below leaves the field blank rather
    // than showing stale text.
    if (textSprite_ != nullptr) {
        removeChild(textSprite_, true);
        textSprite_ = nullptr;
    }
    const std::string shown = getDisplayedText();
    if (shown.empty()) {
        return;
    }
    const bool placeholder = isShowingPlaceholder();
    const EBFont& font = placeholder ? placeholderFont_ : font_;
    const Color4B& color = placeholder ? placeholderColor_ : textColor_;
    const float scale = director_->getContentScaleFactor();
    const Rect area = textRect();
    FontDefinition definition;
    definition.fontName = font.name;
    // The font is rendered at pixel size: a 14-point font at scale factor 2 asks for lround(28) =
    // 28, and the sprite is scaled back by 1/2 below.
    definition.fontSize = static_cast<int>(std::lround(font.size * scale));
    definition.alignment = alignment_;
    definition.dimensions = Size(area.size.width * scale, area.size.height * scale);
    definition.fillColor = Color3B(color.r, color.g, color.b);
    definition.fillAlpha = color.a;
    definition.enableWrap = isMultiline();
    // Low nibble horizontal (1 left, 2 right, 3 centre), next one vertical (1 top, 3 centre).
    const unsigned horizontal = alignment_ == TextHAlignment::LEFT    ? 1u
                                : alignment_ == TextHAlignment::RIGHT ? 2u
                                                                      : 3u;
    // Multiline text starts at the top and a single line is centred; a left-aligned single line
    // packs as 1 | (3 << 4) = 0x31.
    const unsigned vertical = isMultiline() ? 1u : 3u;
    int width = 0;
    int height = 0;
    bool premultiplied = false;
    Data pixels = Device::getTextureDataForText(shown.c_str(), definition,
                                                horizontal | (vertical << 4), &width, &height,
                                                &premultiplied);
    // Rendering that gives no pixels or a zero width or height leaves the field without a sprite.
    if (pixels.isNull() || width <= 0 || height <= 0) {
        return;
    }
    auto* texture = new (std::nothrow) Texture2D();
    if (texture == nullptr) {
        return;
    }
    const bool made = texture->initWithData(
        pixels.getBytes(), static_cast<size_t>(pixels.getSize()), PixelFormat::RGBA8888, width,
        height, Size(static_cast<float>(width), static_cast<float>(height)));
    if (made) {
        textSprite_ = Sprite::createWithTexture(texture);
    }
    // The reference from creating the texture is dropped on every path; after that, only the
    // sprite's use keeps the texture.
    texture->release();
    if (textSprite_ == nullptr) {
        return;
    }
    // The sprite is anchored at its lower-left corner and placed at the padded origin, and 1/scale
    // turns the pixel-sized texture back into points.
    textSprite_->setAnchorPoint(Vec2());
    textSprite_->setScale(1.0f / scale);
    textSprite_->setPosition(area.origin);
    addChild(textSprite_);
}

namespace {

template <typename Field>
Field* createField(Field* field, const Rect& frame)
{
    // The field comes from new (std::nothrow), so a failed allocation arrives here as null.
    if (field == nullptr) {
        return nullptr;
    }
    if (!field->init()) {
        // A failed init drops the only reference to the field.
        field->release();
        return nullptr;
    }
    field->setFrame(frame);
    // New fields start hidden. setHidden only changes visibility, so a hidden field that is first
    // responder still takes keyboard input.
    field->setHidden(true);
    field->autorelease();
    return field;
}

}  // namespace

EBSingleLineTextField* EBSingleLineTextField::create(const Rect& frame)
{
    return createField(new (std::nothrow) EBSingleLineTextField(), frame);
}

EBMultilineTextField* EBMultilineTextField::create(const Rect& frame)
{
    return createField(new (std::nothrow) EBMultilineTextField(), frame);
}

}  // namespace ui
}  // namespace engine

#include "game/ui/LocalizeLabel.h"

#include "engine/scene/TTFConfig.h"
#include "game/data/LocalizeManager.h"

#include <new>

using namespace engine;

LocalizeLabel::LocalizeLabel(TextHAlignment hAlignment, TextVAlignment vAlignment)
    : Label(hAlignment, vAlignment)
{
}

LocalizeLabel* LocalizeLabel::create(const std::string& text, bool bold, const Size& dimensions,
                                     int hAlignment, int vAlignment, float fontSize)
{
    auto* label = new (std::nothrow)
        LocalizeLabel(static_cast<TextHAlignment>(hAlignment), static_cast<TextVAlignment>(vAlignment));
    if (label == nullptr) {
        return nullptr;
    }
    label->setSystemFontName(bold ? kBoldFont : kRegularFont);
    label->setSystemFontSize(fontSize - kCallerSizeOffset);
    label->setDimensions(dimensions.width, dimensions.height);
    label->setString(text);
    // In the language's face from the start, so whoever places it measures what it will draw.
    label->applyLanguageFont();
    label->autorelease();
    return label;
}

void LocalizeLabel::setStringIndex(int id)
{
    if (id == stringId_) {
        return;
    }
    stringId_ = id;
    refresh();
}

void LocalizeLabel::setStringKey(const std::string& key)
{
    if (key == stringKey_) {
        return;
    }
    stringKey_ = key;
    refresh();
}

void LocalizeLabel::refresh()
{
    applyLanguageFont();
    const char* key = stringId_ >= 0        ? LocalizeManager::getKey(stringId_)
                      : !stringKey_.empty() ? stringKey_.c_str()
                                            : nullptr;
    if (key != nullptr) {
        const std::string text =
            LocalizeManager::getInstance()->getString(key, getString().c_str());
        if (!text.empty()) {
            setString(text);
        }
    }
    fitToBox();
}

void LocalizeLabel::setFitHeight(float height)
{
    setFitBox(fitWidth_, height);
}

void LocalizeLabel::setFitWidth(float width)
{
    setFitBox(width, fitHeight_);
}

void LocalizeLabel::setFitBox(float width, float height)
{
    if (fitHeight_ <= 0 && fitWidth_ <= 0) {
        fullSize_ = getSystemFontSize();
    }
    fitWidth_ = width;
    fitHeight_ = height;
    fitToBox();
}

void LocalizeLabel::fitToBox()
{
    if (fitHeight_ <= 0 && fitWidth_ <= 0) {
        return;
    }
    constexpr float kStep = 0.5f;
    // Each language starts again from the full size, so English after Japanese is not small.
    if (getSystemFontSize() != fullSize_) {
        setSystemFontSize(fullSize_);
        applyLanguageFont();
    }
    // Measured without the box's height, which would cut the text instead of showing its size.
    const Size box = getDimensions();
    setDimensions(box.width, 0);
    auto tooBig = [this] {
        const Size drawn = getContentSize();
        return (fitHeight_ > 0 && drawn.height > fitHeight_) ||
               (fitWidth_ > 0 && drawn.width > fitWidth_);
    };
    while (tooBig() && getSystemFontSize() - kStep >= kSmallestFitSize) {
        setSystemFontSize(getSystemFontSize() - kStep);
        applyLanguageFont();
    }
    setDimensions(box.width, box.height);
}

void LocalizeLabel::onEnter()
{
    Label::onEnter();
    refresh();
}

void LocalizeLabel::applyLanguageFont()
{
    const bool thai = LocalizeManager::getInstance()->isCurrentSuffix(kThaiSuffix);
    if (thai) {
        const float size = getSystemFontSize() + kThaiSizeOffset;
        if (thaiFont_ && getTTFConfig().fontSize == size) {
            return;
        }
        thaiFont_ = setTTFConfig(TTFConfig(kThaiFontFile, size));
        return;
    }
    if (thaiFont_) {
        // Back to the system font the label was made with: the engine switches renderers only
        // when the name changes, so it is cleared and set again.
        const std::string font = getSystemFontName();
        setSystemFontName(std::string());
        setSystemFontName(font);
        thaiFont_ = false;
        return;
    }
    requestSystemFontRefresh();
}

#pragma once

#include "engine/scene/Label.h"
#include "game/data/LocalizeStringId.h"

#include <string>

// The label of the whole UI: a system-font label in the current language's font from its
// creation on, which remembers a string id and, every time it enters the scene (or refresh is
// called), re-reads its text and the language's font, so it follows a language change.
// Thai switches it to "font/ThaiBold.ttf"; another language brings the system font back.
class LocalizeLabel : public engine::Label {
public:
    static constexpr const char* kRegularFont = "Helvetica";
    static constexpr const char* kBoldFont = "Helvetica-Bold";
    static constexpr const char* kThaiFontFile = "font/ThaiBold.ttf";
    static constexpr const char* kThaiSuffix = "th";
    // Caller sizes are two points above the system size; Thai is drawn three points larger.
    static constexpr float kCallerSizeOffset = 2.0f;
    static constexpr float kThaiSizeOffset = 3.0f;

    // An already localised text; alignments are engine::TextHAlignment / TextVAlignment values;
    // zero dimensions mean no wrapping box.
    static LocalizeLabel* create(const std::string& text, bool bold,
                                 const engine::Size& dimensions, int hAlignment, int vAlignment,
                                 float fontSize);
    static LocalizeLabel* create(const std::string& text, bool bold,
                                 const engine::Size& dimensions, engine::TextHAlignment hAlignment,
                                 engine::TextVAlignment vAlignment, float fontSize)
    {
        return create(text, bold, dimensions, static_cast<int>(hAlignment),
                      static_cast<int>(vAlignment), fontSize);
    }

    // A new id re-reads the text at once; kStringNone keeps whatever text is set.
    void setStringIndex(int id);
    int getStringIndex() const { return stringId_; }
    // The same for a key that no string id names (the screens' named keys): the label follows
    // a language change through it while it has no string id. Empty: no key.
    void setStringKey(const std::string& key);
    const std::string& getStringKey() const { return stringKey_; }
    // The language's font, then the text of the string id or key (an empty lookup keeps the
    // text).
    void refresh();
    // True while the label draws with the Thai TrueType font.
    bool isUsingThaiFont() const { return thaiFont_; }
    // Scripts with taller lines than Latin (kana and kanji, the Thai face) can overrun a box
    // sized for Latin lines: with a height set, every refresh draws the text at its own size or,
    // when it is taller than that wrapped at the label's width, smaller in half-point steps down
    // to kSmallestFitSize. 0 (the default) never changes the size.
    void setFitHeight(float height);
    float getFitHeight() const { return fitHeight_; }
    // The same for an unwrapped label whose neighbours leave it a width: wider than that, the
    // text is drawn smaller. 0 (the default) never changes the size.
    void setFitWidth(float width);
    float getFitWidth() const { return fitWidth_; }
    static constexpr float kSmallestFitSize = 6.0f;

    void onEnter() override;

protected:
    LocalizeLabel(engine::TextHAlignment hAlignment, engine::TextVAlignment vAlignment);
    ~LocalizeLabel() override = default;

private:
    void applyLanguageFont();
    void setFitBox(float width, float height);
    void fitToBox();

    int stringId_ = kStringNone;
    std::string stringKey_;
    bool thaiFont_ = false;
    float fitHeight_ = 0;
    float fitWidth_ = 0;
    float fullSize_ = 0;  // the system size the label was given, before any fitting
};

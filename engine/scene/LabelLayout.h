#pragma once

#include "engine/foundation/Rect.h"
#include "engine/foundation/Size.h"
#include "engine/foundation/Vec2.h"
#include "engine/platform/FontDefinition.h"

#include <functional>
#include <string>
#include <vector>

namespace engine {

class FontAtlas;
struct FontLetterDefinition;

// Text of more characters than this is shown cut.
constexpr int kLabelMaxStringLength = 16384;

// The label's UTF-32 text: every ill-formed UTF-8 sequence becomes U+FFFD, and the result is
// cut to kLabelMaxStringLength characters.
std::u32string labelTextToUTF32(const std::string& utf8);
// The UTF-8 text with every ill-formed sequence replaced by U+FFFD.
std::string labelTextSanitized(const std::string& utf8);

enum class LabelOverflow { NONE = 0, CLAMP = 1, SHRINK = 2, RESIZE_HEIGHT = 3 };

// One character of the laid-out text.
struct LabelLetterInfo {
    char32_t utf32Char = 0;
    bool valid = false;  // has a glyph to draw
    float positionX = 0;  // points: top-left of the quad from the line start and the text top
    float positionY = 0;
    int atlasIndex = -1;  // the quad's slot in its page's texture atlas
    int lineIndex = 0;
};

// Line breaking, alignment and quad placement of an atlas label, free of GL and of nodes so
// that it can be checked against fixed glyph metrics. Points throughout, except where a field
// says pixels.
class LabelLayout {
public:
    // ---- inputs, set by the label
    FontAtlas* atlas = nullptr;            // weak: the label holds it
    const int* kernings = nullptr;         // weak: one per character, pixels; may be null
    float contentScaleFactor = 1;
    float lineHeight = 0;                  // pixels
    float lineSpacing = 0;
    float additionalKerning = 0;           // pixels
    float bmfontScale = 1;
    float maxLineWidth = 0;
    bool lineBreakWithoutSpace = false;
    bool enableWrap = true;
    float labelWidth = 0;                  // 0: follows the text
    float labelHeight = 0;
    TextHAlignment hAlignment = TextHAlignment::LEFT;
    TextVAlignment vAlignment = TextVAlignment::TOP;
    LabelOverflow overflow = LabelOverflow::NONE;
    bool fixedFontSize = false;            // the font has one size: SHRINK clips as CLAMP does

    // ---- results
    std::vector<LabelLetterInfo> letters;  // reused between layouts; valid below lengthOfString
    int lengthOfString = 0;
    int numberOfLines = 0;
    float textDesiredHeight = 0;
    std::vector<float> lineWidths;
    std::vector<float> lineOffsetsX;
    float letterOffsetY = 0;
    float tailoredTopY = 0;
    float tailoredBottomY = 0;
    Size contentSize;

    // Breaks the text into lines by word or by character as the settings ask; fills the
    // letters, line widths, text height and content size.
    void wrap(const std::u32string& text);
    void multilineTextWrapByWord(const std::u32string& text);
    void multilineTextWrapByChar(const std::u32string& text);
    void computeAlignmentOffset();

    // Where one visible letter's quad goes: the part of the glyph rectangle shown (points in
    // its page) and the quad's top-left. Returns the quad's index in its page's atlas.
    using QuadSink = std::function<int(int letterIndex, int page, const Rect& rect,
                                       const Vec2& position)>;
    // False when a letter overflows the width of a SHRINK label whose font can shrink.
    bool placeQuads(const QuadSink& sink);

    bool isVerticalClamp() const;
    bool isHorizontalClamp() const;

    // Number of characters of the next token from start: a word (cut where it would pass the
    // maximum line width) or a single character.
    int getFirstWordLen(const std::u32string& text, int start, int end) const;
    static int getFirstCharLen(const std::u32string& text, int start, int end);

    // The glyph of a character (U+00A0 drawn as U+0020); false when it has none.
    bool letterDefinition(char32_t c, FontLetterDefinition& out) const;

private:
    using NextToken = int (*)(const LabelLayout&, const std::u32string&, int, int);
    void multilineTextWrap(const std::u32string& text, NextToken nextToken);
    void recordLetterInfo(const Vec2& point, char32_t c, int letterIndex, int lineIndex);
    void recordPlaceholderInfo(int letterIndex, char32_t c);
};

}  // namespace engine

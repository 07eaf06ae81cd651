/*
 * Turns label text into positioned glyph quads in stages. Text is first decoded from UTF-8 to
 * UTF-32, with ill-formed bytes replaced. wrap then walks it token by token, taking words or
 * single characters from a next-token function, and fills letters, lineWidths, numberOfLines,
 * textDesiredHeight, contentSize and the tailored top and bottom limits. computeAlignmentOffset
 * must run after wrap because it reads those results, and placeQuads runs last to clip each glyph
 * and hand it to the sink. All glyph metrics come through letterDefinition, so a null atlas makes
 * every letter a placeholder.
 */
#include "engine/scene/LabelLayout.h"

#include "engine/foundation/StringUtils.h"
#include "engine/scene/FontAtlas.h"

#include <algorithm>

namespace engine {

namespace {

// multilineTextWrap handles these specially: a line feed ends a line, a carriage return takes a
// letter slot but no space, and a backspace stops the pen advancing after the next drawn glyph.
constexpr char32_t kLineFeed = 0x0A;
constexpr char32_t kCarriageReturn = 0x0D;
constexpr char32_t kBackspace = 0x08;
constexpr char32_t kNoBreakSpace = 0x00A0;
constexpr char32_t kSpace = 0x0020;
constexpr char32_t kReplacement = 0xFFFD;

// Length of the well-formed UTF-8 sequence at s[i], 0 when it is ill-formed; *out gets its
// code point.
size_t decodeOne(const std::string& s, size_t i, char32_t* out)
{
    // The cast makes every comparison below see bytes as 0 to 255 rather than as possibly negative
    // chars.
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80) {
        *out = lead;
        return 1;
    }
    // The lead byte fixes the sequence length, its payload bits and the lowest code point that
    // length may encode. Continuation bytes, 0xC0, 0xC1 and 0xF5 and above fall to the final else
    // and are rejected as leads.
    size_t length = 0;
    char32_t c = 0;
    char32_t lowest = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, c = lead & 0x1F, lowest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, c = lead & 0x0F, lowest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, c = lead & 0x07, lowest = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the string counts as ill-formed instead of being read past
    // the end.
    if (i + length > s.size()) return 0;
    for (size_t k = 1; k < length; ++k) {
        const unsigned char next = byte(i + k);
        if ((next & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits. For C3 A9 this gives (0x03 << 6) | 0x29 = 0xE9.
        c = (c << 6) | (next & 0x3F);
    }
    // Rejects overlong forms (E0 80 80 decodes to 0, below 0x800), values past U+10FFFF and
    // surrogates.
    if (c < lowest || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
    *out = c;
    return length;
}

// Expects a valid scalar value, which decodeLenient always supplies, so four bytes is the longest
// output.
void appendUTF8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::u32string decodeLenient(const std::string& utf8, size_t limit)
{
    std::u32string out;
    size_t i = 0;
    // Each failed position yields one U+FFFD and consumes exactly one byte, so the loop always
    // moves forward. It stops once limit code points are out.
    while (i < utf8.size() && out.size() < limit) {
        char32_t c = 0;
        const size_t length = decodeOne(utf8, i, &c);
        out.push_back(length == 0 ? kReplacement : c);
        i += length == 0 ? 1 : length;
    }
    return out;
}

}  // namespace

std::u32string labelTextToUTF32(const std::string& utf8)
{
    return decodeLenient(utf8, static_cast<size_t>(kLabelMaxStringLength));
}

std::string labelTextSanitized(const std::string& utf8)
{
    std::string out;
    out.reserve(utf8.size());
    // The limit of utf8.size() never cuts the text, because each code point uses at least one
    // byte; only ill-formed bytes change in the round trip.
    for (char32_t c : decodeLenient(utf8, utf8.size())) appendUTF8(out, c);
    return out;
}

bool LabelLayout::letterDefinition(char32_t c, FontLetterDefinition& out) const
{
    if (atlas == nullptr) return false;
    return atlas->getLetterDefinition(c == kNoBreakSpace ? kSpace : c, out);
}

int LabelLayout::getFirstCharLen(const std::u32string& /*text*/, int /*start*/, int /*end*/)
{
    // Character wrapping: every token is exactly one character.
    return 1;
}

int LabelLayout::getFirstWordLen(const std::u32string& text, int start, int end) const
{
    // The pen is truncated to an int after each letter. With additionalKerning 0.5, bmfontScale 1
    // and xAdvance 10, it reads 10, 20, 30, and the halves are lost.
    int pen = 0;  // pixels, truncated at every step
    int count = 0;
    for (int i = 0; start + i < end; ++i) {
        const char32_t c = text[static_cast<size_t>(start + i)];
        // The word ends at a line feed, at a space or CJK character that is not non-breaking, or
        // at a character without a glyph.
        if (c == kLineFeed) break;
        if (!StringUtils::isUnicodeNonBreaking(c) &&
            (StringUtils::isUnicodeSpace(c) || StringUtils::isCJKUnicode(c))) {
            break;
        }
        FontLetterDefinition def;
        if (!letterDefinition(c, def)) break;
        // Stops before a letter whose right edge, (pen + scaled offsetX) / contentScaleFactor +
        // scaled width, passes maxLineWidth.
        if (maxLineWidth > 0 &&
            maxLineWidth < (static_cast<float>(pen) + bmfontScale * def.offsetX) /
                                   contentScaleFactor +
                               bmfontScale * def.width) {
            break;
        }
        pen = static_cast<int>(additionalKerning + bmfontScale * static_cast<float>(def.xAdvance) +
                               static_cast<float>(pen));
        count += 1;
    }
    // Returns 1 when no letter fits, so the caller always advances and a lone overlong character
    // forms its own token.
    return count == 0 && end != 0 ? 1 : count;
}

void LabelLayout::wrap(const std::u32string& text)
{
    // Word tokens need both a positive maxLineWidth and lineBreakWithoutSpace off. With
    // maxLineWidth 0, character mode breaks only at line feeds, because the wrap test also needs a
    // positive width.
    if (maxLineWidth > 0 && !lineBreakWithoutSpace) {
        multilineTextWrapByWord(text);
    } else {
        multilineTextWrapByChar(text);
    }
}

void LabelLayout::multilineTextWrapByWord(const std::u32string& text)
{
    // The lambdas capture nothing, so they convert to the NextToken function pointer.
    multilineTextWrap(text, [](const LabelLayout& layout, const std::u32string& t, int start,
                               int end) { return layout.getFirstWordLen(t, start, end); });
}

void LabelLayout::multilineTextWrapByChar(const std::u32string& text)
{
    multilineTextWrap(text, [](const LabelLayout&, const std::u32string& t, int start, int end) {
        return getFirstCharLen(t, start, end);
    });
}

void LabelLayout::recordLetterInfo(const Vec2& point, char32_t c, int letterIndex, int lineIndex)
{
    // letters grows but never shrinks, so entries past lengthOfString from an earlier, longer text
    // stay in it.
    if (static_cast<size_t>(letterIndex) >= letters.size()) letters.resize(letterIndex + 1);
    FontLetterDefinition def;
    const bool valid = letterDefinition(c, def);
    LabelLetterInfo& info = letters[static_cast<size_t>(letterIndex)];
    info.lineIndex = lineIndex;
    info.utf32Char = c;
    info.valid = valid;
    info.positionX = point.x;
    info.positionY = point.y;
    // Reset here so the value stays -1 unless placeQuads hands this letter a quad.
    info.atlasIndex = -1;
}

void LabelLayout::recordPlaceholderInfo(int letterIndex, char32_t c)
{
    // A placeholder keeps the position and line index left from any earlier layout. placeQuads
    // skips it because valid is false.
    if (static_cast<size_t>(letterIndex) >= letters.size()) letters.resize(letterIndex + 1);
    LabelLetterInfo& info = letters[static_cast<size_t>(letterIndex)];
    info.utf32Char = c;
    info.valid = false;
}

void LabelLayout::multilineTextWrap(const std::u32string& text, NextToken nextToken)
{
    const int length = static_cast<int>(text.size());
    lengthOfString = length;
    lineWidths.clear();
    const float csf = contentScaleFactor;
    // Both terms are pixels; penY goes down by this for each new line.
    const float lineAdvance = lineHeight * bmfontScale + csf * lineSpacing;

    int lineIndex = 0;
    float penX = 0;  // pixels
    float penY = 0;  // pixels, going down
    float letterRight = 0;
    float trailingWhite = 0;
    float highestY = 0;
    float lowestY = 0;
    // Carried across tokens and line feeds, so a backspace ending one token affects the first
    // glyph of the next.
    bool nextAdvances = true;

    int index = 0;
    while (index < length) {
        const char32_t first = text[static_cast<size_t>(index)];
        if (first == kLineFeed) {
            // A line ended by a line feed keeps its trailing spaces.
            lineWidths.push_back(letterRight);
            recordPlaceholderInfo(index, first);
            penY -= lineAdvance;
            lineIndex += 1;
            index += 1;
            penX = 0;
            letterRight = 0;
            trailingWhite = 0;
            continue;
        }

        const int count = nextToken(*this, text, index, length);
        // The token is measured on copies that are committed only when it fits. A token moved to a
        // new line leaves no partial width or extent behind, and its recorded letters are
        // overwritten on the retry.
        float tokenPen = penX;
        float tokenRight = letterRight;
        float tokenTrailing = trailingWhite;
        float tokenHighest = highestY;
        float tokenLowest = lowestY;
        bool broken = false;
        for (int t = 0; t < count && index + t < length; ++t) {
            const int letterIndex = index + t;
            const char32_t c = text[static_cast<size_t>(letterIndex)];
            if (c == kBackspace) {
                recordPlaceholderInfo(letterIndex, c);
                nextAdvances = false;
                continue;
            }
            if (c == kCarriageReturn) {
                recordPlaceholderInfo(letterIndex, c);
                continue;
            }
            FontLetterDefinition def;
            if (!letterDefinition(c, def)) {
                recordPlaceholderInfo(letterIndex, c);
                continue;
            }
            const float letterX = (tokenPen + def.offsetX * bmfontScale) / csf;
            // penX > 0 means the token does not start the line. On the retry at pen 0 it cannot
            // break again, which guarantees progress. Spaces never trigger a break, so they hang
            // past the edge.
            if (enableWrap && maxLineWidth > 0 && penX > 0 &&
                letterX + def.width * bmfontScale > maxLineWidth &&
                !StringUtils::isUnicodeSpace(c) && nextAdvances) {
                // The token moves whole to a new line, where it starts at pen 0 and cannot
                // break again before its first character.
                lineWidths.push_back(letterRight - trailingWhite);
                penY -= lineAdvance;
                trailingWhite = 0;
                lineIndex += 1;
                penX = 0;
                letterRight = 0;
                broken = true;
                break;
            }
            const float letterY = (penY - def.offsetY * bmfontScale) / csf;
            recordLetterInfo(Vec2(letterX, letterY), c, letterIndex, lineIndex);
            if (nextAdvances) {
                // The step after a letter uses the kerning entry of the following character.
                const float kerning = kernings != nullptr && letterIndex < length - 1
                                          ? static_cast<float>(kernings[letterIndex + 1])
                                          : 0.0f;
                const float step = kerning + static_cast<float>(def.xAdvance) * bmfontScale +
                                   additionalKerning;
                tokenPen += step;
                tokenRight = tokenPen / csf;
                // Runs of spaces add up and any other letter resets the total to 0, so subtracting
                // it drops the hanging spaces from a line's width.
                tokenTrailing = StringUtils::isUnicodeSpace(c) ? tokenTrailing + step / csf : 0;
            }
            nextAdvances = true;
            // Tops and bottoms of glyphs across the whole text feed the tailored clipping limits.
            tokenHighest = std::max(tokenHighest, letterY);
            tokenLowest = std::min(tokenLowest, letterY - def.height * bmfontScale);
        }
        if (broken) continue;
        index += count;
        penX = tokenPen;
        letterRight = tokenRight;
        trailingWhite = tokenTrailing;
        highestY = std::max(highestY, tokenHighest);
        lowestY = std::min(lowestY, tokenLowest);
    }

    float longestLine = 0;
    // Text with no break keeps its trailing spaces; otherwise the last line is trimmed like the
    // wrapped ones. Either way lineWidths ends with numberOfLines entries.
    if (lineWidths.empty()) {
        lineWidths.push_back(letterRight);
        longestLine = letterRight;
    } else {
        lineWidths.push_back(letterRight - trailingWhite);
        for (float width : lineWidths) longestLine = std::max(longestLine, width);
    }

    numberOfLines = lineIndex + 1;
    // For example, lineHeight 20, scale 1 and factor 1 over 3 lines with lineSpacing 2 gives 60 +
    // 4 = 64.
    textDesiredHeight =
        lineHeight * static_cast<float>(numberOfLines) * bmfontScale / csf;
    if (numberOfLines > 1) textDesiredHeight += lineSpacing * static_cast<float>(numberOfLines - 1);

    contentSize.width = labelWidth > 0 ? labelWidth : longestLine;
    contentSize.height = labelHeight > 0 ? labelHeight : textDesiredHeight;

    // The top limit rises above the content top by however far a glyph reaches above the first
    // line. The bottom limit is negative only when glyphs reach below -textDesiredHeight.
    tailoredTopY = contentSize.height + (highestY > 0 ? highestY : 0);
    tailoredBottomY = lowestY < -textDesiredHeight ? textDesiredHeight + lowestY : 0;
}

void LabelLayout::computeAlignmentOffset()
{
    lineOffsetsX.clear();
    switch (hAlignment) {
    case TextHAlignment::LEFT:
        // LEFT gives zeros. CENTER for content width 100 and a line of 60 gives 20, and RIGHT
        // gives 40.
        lineOffsetsX.assign(static_cast<size_t>(std::max(numberOfLines, 0)), 0.0f);
        break;
    case TextHAlignment::CENTER:
        for (float width : lineWidths) lineOffsetsX.push_back((contentSize.width - width) * 0.5f);
        break;
    case TextHAlignment::RIGHT:
        for (float width : lineWidths) lineOffsetsX.push_back(contentSize.width - width);
        break;
    }
    switch (vAlignment) {
    // Letter y values run down from 0 at the text top. TOP puts that top at the content top,
    // BOTTOM puts the text bottom at 0, and CENTER sits halfway between.
    case TextVAlignment::TOP: letterOffsetY = contentSize.height; break;
    case TextVAlignment::CENTER:
        letterOffsetY = (contentSize.height + textDesiredHeight) * 0.5f;
        break;
    case TextVAlignment::BOTTOM: letterOffsetY = textDesiredHeight; break;
    }
}

namespace {

template <typename T>
T lineValue(const std::vector<T>& values, int line)
{
    // A line with no entry reads as a default value, 0 for floats.
    return line >= 0 && static_cast<size_t>(line) < values.size() ? values[line] : T();
}

}  // namespace

bool LabelLayout::placeQuads(const QuadSink& sink)
{
    // The min guards against a letters vector that is shorter than the text or longer from an
    // older layout.
    const int count = std::min(lengthOfString, static_cast<int>(letters.size()));
    for (int i = 0; i < count; ++i) {
        LabelLetterInfo& info = letters[static_cast<size_t>(i)];
        if (!info.valid) continue;
        FontLetterDefinition def;
        letterDefinition(info.utf32Char, def);
        Rect rect(def.U, def.V, def.width, def.height);
        float py = info.positionY + letterOffsetY;

        // Clipping applies only to a fixed-height label. With py 105 and a top limit of 100, the
        // excess 5 moves the atlas rectangle down 5, shrinks it by 5 and puts the quad at 100.
        if (labelHeight > 0) {
            if (py > tailoredTopY) {
                const float excess = py - tailoredTopY;
                rect.origin.y += excess;
                rect.size.height -= excess;
                py -= excess;
            }
            if (py - bmfontScale * def.height < tailoredBottomY) {
                // A glyph entirely below the limit gets height 0 and is not emitted.
                rect.size.height = py < tailoredBottomY ? 0 : py - tailoredBottomY;
            }
        }

        const float lineOffset = lineValue(lineOffsetsX, info.lineIndex);
        if (labelWidth > 0) {
            // The test uses the glyph's centre after alignment. With wrapping on, it counts only
            // on lines wider than the content.
            const float px = info.positionX + bmfontScale * def.width * 0.5f + lineOffset;
            bool outside = px < 0 || px > contentSize.width;
            if (enableWrap) {
                outside = outside && lineValue(lineWidths, info.lineIndex) > contentSize.width;
            }
            if (outside) {
                if (overflow == LabelOverflow::CLAMP ||
                    (overflow == LabelOverflow::SHRINK && fixedFontSize)) {
                    rect.size.width = 0;
                } else if (overflow == LabelOverflow::SHRINK) {
                    // Width 0 hides the letter. For a shrinkable SHRINK font, a glyph narrower
                    // than the content ends placement with false.
                    if (def.width < contentSize.width) return false;
                    rect.size.width = 0;
                }
            }
        }

        // Only quads with positive size reach the sink; otherwise atlasIndex keeps its value, -1
        // after wrap.
        if (rect.size.height > 0 && rect.size.width > 0) {
            info.atlasIndex =
                sink(i, def.textureID, rect, Vec2(info.positionX + lineOffset, py));
        }
    }
    return true;
}

bool LabelLayout::isVerticalClamp() const
{
    // The text needs more height than the content gives.
    return textDesiredHeight > contentSize.height;
}

bool LabelLayout::isHorizontalClamp() const
{
    // Only a fixed width can clamp. This is the same centre test placeQuads makes, but without the
    // alignment offset.
    if (labelWidth <= 0) return false;
    const int count = std::min(lengthOfString, static_cast<int>(letters.size()));
    for (int i = 0; i < count; ++i) {
        const LabelLetterInfo& info = letters[static_cast<size_t>(i)];
        if (!info.valid) continue;
        FontLetterDefinition def;
        letterDefinition(info.utf32Char, def);
        const float px = info.positionX + def.width * 0.5f * bmfontScale;
        if (enableWrap) {
            if (lineValue(lineWidths, info.lineIndex) > contentSize.width &&
                px > contentSize.width) {
                return true;
            }
        } else if (px > contentSize.width) {
            return true;
        }
    }
    return false;
}

}  // namespace engine

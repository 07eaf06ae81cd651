/*
 * Turns a UTF-8 string and a text style into a premultiplied RGBA bitmap, using HarfBuzz for
 * shaping and FreeType for glyph outlines. render() decodes the text, takes the font library's
 * lock, and builds a Layout. The Layout splits the text into paragraphs, shapes each one into
 * clusters (units) with fallback faces chosen per character, and breaks the units into lines. The
 * size is either the style's own or, for overflow 2, the largest whole size that fits, found by
 * shrinkToFit. drawLayout rasterises every glyph into a fill mask and an optional stroke mask, and
 * render blends both with the style's colours.
 */
#include "engine/platform/linux/TextRenderer.h"

#include "engine/platform/linux/FontLibrary.h"

#include <ft2build.h>
#include FT_GLYPH_H
#include FT_STROKER_H
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

namespace engine {

namespace {

// The constraint that stands for "no limit" when text is measured, in pixels.
constexpr float kUnbounded = 10000.0f;
// Widths closer than this to a limit count as fitting (float noise of summed advances), pixels.
constexpr float kFitSlack = 0.01f;
// Shaper positions and FreeType vectors are in 1/64 pixel, so an advance of 640 is 10 pixels.
constexpr float k26_6 = 64.0f;

// Strict UTF-8: text that is not valid yields no bitmap.
bool decodeUtf8(const char* text, std::vector<char32_t>* out)
{
    // The lead byte gives the sequence length, then six bits are folded in from each continuation
    // byte: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (*p != 0) {
        const unsigned char lead = *p++;
        char32_t cp = 0;
        int extra = 0;
        if (lead < 0x80) {
            cp = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            cp = lead & 0x1F;
            extra = 1;
        } else if ((lead & 0xF0) == 0xE0) {
            cp = lead & 0x0F;
            extra = 2;
        } else if ((lead & 0xF8) == 0xF0) {
            cp = lead & 0x07;
            extra = 3;
        } else {
            return false;
        }
        for (int i = 0; i < extra; ++i) {
            // A null byte fails this test too, so a string cut off mid-sequence is rejected before
            // anything is read past its end.
            if ((*p & 0xC0) != 0x80) {
                return false;
            }
            cp = (cp << 6) | (*p++ & 0x3F);
        }
        static const char32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
        // Rejects overlong forms (such as a two-byte form below 0x80), values past the Unicode
        // range, and surrogates.
        if (cp < kMinimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            return false;
        }
        out->push_back(cp);
    }
    return true;
}

bool isParagraphEnd(char32_t c)
{
    // Line feed and carriage return both end a paragraph; the Layout constructor folds CR LF into
    // one end.
    return c == '\n' || c == '\r' || c == 0x2028 || c == 0x2029;
}

// Spaces hang at the end of a line and allow a break after them.
bool isBreakingSpace(char32_t c)
{
    return c == ' ' || c == '\t' || c == 0x3000 || (c >= 0x2000 && c <= 0x200B) || c == 0x205F;
}

bool isCjk(char32_t c)
{
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x3FFFF);
}

bool isKana(char32_t c)
{
    return (c >= 0x3040 && c <= 0x30FF) || (c >= 0x31F0 && c <= 0x31FF);
}

bool isHangul(char32_t c)
{
    return (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0x1100 && c <= 0x11FF) ||
           (c >= 0x3130 && c <= 0x318F);
}

// Characters a line may not start with (closing marks) or end with (opening marks).
bool isClosingMark(char32_t c)
{
    static const char32_t kClosing[] = {0x3001, 0x3002, 0xFF0C, 0xFF0E, 0xFF1A, 0xFF1B, 0xFF01,
                                        0xFF1F, 0xFF09, 0xFF3D, 0xFF5D, 0x300D, 0x300F, 0x3011,
                                        0x3015, 0x3009, 0x300B, 0x3019, 0x3017, 0x30FC, 0x3005,
                                        0x309D, 0x309E, 0x30FD, 0x30FE, 0x3063, 0x30C3};
    return std::find(std::begin(kClosing), std::end(kClosing), c) != std::end(kClosing);
}

bool isOpeningMark(char32_t c)
{
    static const char32_t kOpening[] = {0xFF08, 0xFF3B, 0xFF5B, 0x300C, 0x300E, 0x3010,
                                        0x3014, 0x3008, 0x300A, 0x3018, 0x3016};
    return std::find(std::begin(kOpening), std::end(kOpening), c) != std::end(kOpening);
}

bool isMark(char32_t c)
{
    // Format characters count as marks here, so they stay on the face of the character before
    // them.
    switch (hb_unicode_general_category(hb_unicode_funcs_get_default(), c)) {
        case HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK:
        case HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK:
        case HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK:
        case HB_UNICODE_GENERAL_CATEGORY_FORMAT:
            return true;
        default:
            return false;
    }
}

// Kana and hangul say which language a text is in whatever the game's language (a language's
// own name in the language menu); Han characters alone take the forms of the game's language.
FontLibrary::CjkVariant cjkVariantOf(const std::vector<char32_t>& text, const std::string& language)
{
    // The first kana or hangul character found decides the variant, even if the other kind appears
    // later.
    for (char32_t c : text) {
        if (isKana(c)) {
            return FontLibrary::CjkVariant::kJapanese;
        }
        if (isHangul(c)) {
            return FontLibrary::CjkVariant::kKorean;
        }
    }
    // Text with neither is left to the font library's choice for the current text language.
    return FontLibrary::variantForLanguage(language, FontLibrary::CjkVariant::kChinese);
}

struct Glyph {
    FontFace* face;  // weak: the font library outlives the layout
    // The glyph index within face, taken from the shaper's codepoint field.
    uint32_t index;
    // In pixels, already converted from 1/64 units.
    float advance;
    float xOffset;
    float yOffset;
};

// A cluster: the smallest piece a line may be broken around.
struct Unit {
    char32_t first;  // the character that starts it
    // glyphStart to glyphEnd is a half-open range into the paragraph's glyphs.
    int glyphStart;
    int glyphEnd;
    // The sum of its glyphs' advances, in pixels.
    float advance;
    bool space;
    // Whether a line may end after this unit.
    bool breakAfter;
    // Taken from its run's direction; drawLayout reverses each stretch of consecutive rtl units.
    bool rtl;
};

struct Line {
    // An index into the layout's paragraphs; unitStart to unitEnd is a half-open range of that
    // paragraph's units.
    int paragraph;
    int unitStart;
    int unitEnd;
    float width;  // without hanging spaces
    // The largest ascent among the primary face and every other face the line's glyphs use;
    // descent and gap are found the same way.
    float ascent;
    float descent;
    float gap;
    float height() const { return ascent + descent + gap; }
};

struct Paragraph {
    // The paragraph's characters, without the characters that ended it.
    std::vector<char32_t> text;
    std::vector<Glyph> glyphs;
    std::vector<Unit> units;
};

// The text shaped at one size and broken into lines.
class Layout {
public:
    Layout(FontFace* primary, const std::vector<char32_t>& text);
    ~Layout() { hb_buffer_destroy(buffer_); }
    Layout(const Layout&) = delete;
    Layout& operator=(const Layout&) = delete;

    // Shapes every paragraph at the em size; false when the faces cannot take that size.
    bool shape(float size);
    // wrapWidth <= 0: only paragraph ends break lines.
    void breakLines(float wrapWidth);
    float width() const;
    float height(float lineSpacing) const;

    const std::vector<Line>& lines() const { return lines_; }
    const Paragraph& paragraph(int i) const { return paragraphs_[i]; }

private:
    void shapeParagraph(Paragraph& p, float size);
    void addLine(int paragraph, int unitStart, int unitEnd);

    FontFace* primary_;  // weak: owned by the font library
    // Read from the primary face and passed on when a fallback face is looked up.
    bool bold_;
    // Chosen once for the whole text, not per paragraph.
    FontLibrary::CjkVariant variant_;
    std::vector<Paragraph> paragraphs_;
    std::vector<Line> lines_;
    hb_buffer_t* buffer_;  // owned
};

Layout::Layout(FontFace* primary, const std::vector<char32_t>& text)
    : primary_(primary),
      bold_((primary->ftFace()->style_flags & FT_STYLE_FLAG_BOLD) != 0),
      variant_(cjkVariantOf(text, FontLibrary::getInstance().textLanguage())),
      buffer_(hb_buffer_create())
{
    // Splits at paragraph ends: "a\nb" and "a\r\nb" each give two paragraphs, while "a\n\nb" gives
    // three, with an empty one in the middle.
    paragraphs_.emplace_back();
    for (size_t i = 0; i < text.size(); ++i) {
        const char32_t c = text[i];
        if (!isParagraphEnd(c)) {
            paragraphs_.back().text.push_back(c);
            continue;
        }
        // CR LF counts as a single paragraph end.
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            ++i;
        }
        paragraphs_.emplace_back();
    }
    // A final line feed ends the last line; it does not open an empty one.
    if (paragraphs_.size() > 1 && paragraphs_.back().text.empty()) {
        // Only one trailing empty paragraph is dropped: "a\n\n" keeps an empty second line, and
        // "\n" alone leaves one empty paragraph.
        paragraphs_.pop_back();
    }
}

bool Layout::shape(float size)
{
    // Only the primary face's size decides failure here; a fallback that cannot take the size is
    // simply not used for its character.
    if (!primary_->setPixelSize(size)) {
        return false;
    }
    for (Paragraph& p : paragraphs_) {
        shapeParagraph(p, size);
    }
    return true;
}

void Layout::shapeParagraph(Paragraph& p, float size)
{
    p.glyphs.clear();
    p.units.clear();
    const int count = static_cast<int>(p.text.size());
    hb_unicode_funcs_t* unicode = hb_unicode_funcs_get_default();

    // Each character goes to the named face when it has it, else to the first stand-in that does;
    // marks stay with the face of the character they sit on.
    std::vector<FontFace*> faces(count, primary_);
    std::vector<hb_script_t> scripts(count, HB_SCRIPT_COMMON);
    for (int i = 0; i < count; ++i) {
        const char32_t c = p.text[i];
        // A mark at index 0 has nothing to sit on, so it is treated as an ordinary character.
        if (i > 0 && isMark(c)) {
            faces[i] = faces[i - 1];
        } else if (!primary_->hasGlyph(c) && !isBreakingSpace(c)) {
            FontFace* fallback = FontLibrary::getInstance().fallbackFor(c, bold_, variant_);
            // A fallback that is missing, or that cannot take the size, leaves the character on
            // the primary face.
            if (fallback != nullptr && fallback->setPixelSize(size)) {
                faces[i] = fallback;
            }
        }
        const hb_script_t script = hb_unicode_script(unicode, c);
        const bool neutral = script == HB_SCRIPT_COMMON || script == HB_SCRIPT_INHERITED ||
                             script == HB_SCRIPT_UNKNOWN;
        // A neutral character takes the script before it; a leading neutral one keeps its own
        // until the backward pass below.
        scripts[i] = neutral && i > 0 ? scripts[i - 1] : script;
    }
    // Leading neutral characters take the script of the first strong one.
    for (int i = count - 2; i >= 0; --i) {
        if (scripts[i] == HB_SCRIPT_COMMON || scripts[i] == HB_SCRIPT_INHERITED ||
            scripts[i] == HB_SCRIPT_UNKNOWN) {
            scripts[i] = scripts[i + 1];
        }
    }

    int runStart = 0;
    while (runStart < count) {
        // A run is the longest stretch with one face and one script, and each run is shaped on its
        // own.
        int runEnd = runStart + 1;
        while (runEnd < count && faces[runEnd] == faces[runStart] &&
               scripts[runEnd] == scripts[runStart]) {
            ++runEnd;
        }
        FontFace* face = faces[runStart];
        hb_buffer_clear_contents(buffer_);
        // The whole paragraph goes in as context, with only the run as the item range, so the
        // shaper sees the neighbouring characters and cluster values index the full paragraph
        // text, which the unit loop below relies on.
        hb_buffer_add_utf32(buffer_, reinterpret_cast<const uint32_t*>(p.text.data()), count,
                            runStart, runEnd - runStart);
        hb_script_t script = scripts[runStart];
        if (script == HB_SCRIPT_COMMON || script == HB_SCRIPT_INHERITED ||
            script == HB_SCRIPT_UNKNOWN) {
            // Runs of neutral characters only are shaped as Latin, so they read left to right.
            script = HB_SCRIPT_LATIN;
        }
        const hb_direction_t direction = hb_script_get_horizontal_direction(script);
        const bool rtl = direction == HB_DIRECTION_RTL;
        hb_buffer_set_script(buffer_, script);
        hb_buffer_set_direction(buffer_, rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
        hb_buffer_set_language(buffer_, hb_language_get_default());
        hb_shape(face->shaper(), buffer_, nullptr, 0);
        if (rtl) {
            // Lines are broken in reading order; a right-to-left run is turned back when drawn.
            hb_buffer_reverse(buffer_);
        }
        unsigned int glyphCount = 0;
        const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer_, &glyphCount);
        const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer_, &glyphCount);
        for (unsigned int g = 0; g < glyphCount; ++g) {
            // A new unit starts wherever the cluster value changes, so glyphs that share a cluster
            // stay together in one unit.
            const bool newUnit = g == 0 || info[g].cluster != info[g - 1].cluster;
            if (newUnit) {
                const char32_t c = p.text[info[g].cluster];
                p.units.push_back({c, static_cast<int>(p.glyphs.size()), 0, 0.0f,
                                   isBreakingSpace(c), false, rtl});
            }
            p.glyphs.push_back({face, info[g].codepoint, pos[g].x_advance / k26_6,
                                pos[g].x_offset / k26_6, pos[g].y_offset / k26_6});
            Unit& unit = p.units.back();
            unit.glyphEnd = static_cast<int>(p.glyphs.size());
            unit.advance += pos[g].x_advance / k26_6;
        }
        runStart = runEnd;
    }

    // Break opportunities: after spaces, after a hyphen inside a word, and around CJK characters
    // except before closing and after opening marks.
    const int unitCount = static_cast<int>(p.units.size());
    // The last unit never gets a break after it, because the paragraph end already ends the line
    // there.
    for (int u = 0; u + 1 < unitCount; ++u) {
        Unit& unit = p.units[u];
        const char32_t a = unit.first;
        const char32_t b = p.units[u + 1].first;
        if (unit.space) {
            unit.breakAfter = true;
        } else if (a == '-' && u > 0 && !p.units[u - 1].space) {
            unit.breakAfter = true;
        } else if ((isCjk(a) || isCjk(b)) && !isOpeningMark(a) && !isClosingMark(b) &&
                   !isBreakingSpace(b)) {
            unit.breakAfter = true;
        }
    }
}

void Layout::breakLines(float wrapWidth)
{
    lines_.clear();
    for (int pi = 0; pi < static_cast<int>(paragraphs_.size()); ++pi) {
        const std::vector<Unit>& units = paragraphs_[pi].units;
        const int n = static_cast<int>(units.size());
        int i = 0;
        // A do-while, so that an empty paragraph still makes one line.
        do {
            const int start = i;
            float x = 0.0f;
            int lastBreak = -1;
            for (; i < n; ++i) {
                const Unit& u = units[i];
                // A unit overflows when adding it passes the width plus the slack. Spaces never
                // overflow because they hang, and the first unit on a line always fits, so every
                // line takes at least one unit.
                if (wrapWidth > 0.0f && !u.space && i > start &&
                    x + u.advance > wrapWidth + kFitSlack) {
                    // Backs up to just after the last break opportunity on this line; with none,
                    // the line breaks before the overflowing unit, inside a word. With width 50
                    // and units "ab"(30), " "(5), "cd"(30), x is 35 when "cd" comes; 65 is more
                    // than 50, so the line is "ab " and "cd" starts the next one.
                    if (lastBreak >= start) {
                        i = lastBreak + 1;
                    }
                    break;
                }
                x += u.advance;
                if (u.breakAfter) {
                    lastBreak = i;
                }
            }
            // Also reached with i equal to n, which closes the paragraph's last line.
            addLine(pi, start, i);
        } while (i < n);
    }
}

void Layout::addLine(int paragraph, int unitStart, int unitEnd)
{
    const Paragraph& p = paragraphs_[paragraph];
    // Starts from the primary face's metrics even when none of the line's glyphs use that face, so
    // no line is shorter than a primary-face line.
    Line line{paragraph,           unitStart,          unitEnd, 0.0f, primary_->ascent(),
              primary_->descent(), primary_->lineGap()};
    int visibleEnd = unitEnd;
    // Trailing spaces stay in the line but not in its width, so alignment ignores them.
    while (visibleEnd > unitStart && p.units[visibleEnd - 1].space) {
        --visibleEnd;
    }
    for (int u = unitStart; u < unitEnd; ++u) {
        if (u < visibleEnd) {
            line.width += p.units[u].advance;
        }
        for (int g = p.units[u].glyphStart; g < p.units[u].glyphEnd; ++g) {
            const FontFace* face = p.glyphs[g].face;
            if (face != primary_) {
                line.ascent = std::max(line.ascent, face->ascent());
                line.descent = std::max(line.descent, face->descent());
                line.gap = std::max(line.gap, face->lineGap());
            }
        }
    }
    lines_.push_back(line);
}

float Layout::width() const
{
    float width = 0.0f;
    for (const Line& line : lines_) {
        width = std::max(width, line.width);
    }
    return width;
}

float Layout::height(float lineSpacing) const
{
    float height = 0.0f;
    for (const Line& line : lines_) {
        height += line.height();
    }
    if (lines_.size() > 1) {
        // Spacing only goes between lines: three lines of height 20 with spacing 4 give 68.
        height += lineSpacing * static_cast<float>(lines_.size() - 1);
    }
    return height;
}

// Coverage of one drawing pass (fill or stroke), one byte per pixel.
class Mask {
public:
    // Zero-filled, one byte per pixel, with rows width bytes apart.
    Mask(unsigned width, unsigned height) : width_(width), height_(height), data_(width * height) {}

    // Draws the glyph (already placed at the pixel origin x, y, y down) with source-over coverage.
    void draw(FT_Glyph glyph, int x, int y)
    {
        // Renders in place: the last argument 1 makes FreeType replace the outline with a bitmap
        // glyph and free the outline.
        if (FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, nullptr, 1) != 0) {
            return;
        }
        auto* bitmapGlyph = reinterpret_cast<FT_BitmapGlyph>(glyph);
        const FT_Bitmap& bitmap = bitmapGlyph->bitmap;
        const int left = x + bitmapGlyph->left;
        // FreeType's top counts upward from the origin, so the bitmap's first row lies top pixels
        // above row y.
        const int top = y - bitmapGlyph->top;
        for (unsigned row = 0; row < bitmap.rows; ++row) {
            const int dy = top + static_cast<int>(row);
            if (dy < 0 || dy >= static_cast<int>(height_)) {
                continue;
            }
            // Rows are stepped by the pitch, which can be wider than the bitmap's width.
            const unsigned char* src = bitmap.buffer + static_cast<long>(row) * bitmap.pitch;
            for (unsigned col = 0; col < bitmap.width; ++col) {
                const int dx = left + static_cast<int>(col);
                if (dx < 0 || dx >= static_cast<int>(width_) || src[col] == 0) {
                    continue;
                }
                uint8_t& dst = data_[static_cast<size_t>(dy) * width_ + dx];
                // Source-over of coverage: 128 drawn onto 128 gives 128 + (128 * 127 + 127) / 255
                // = 128 + 64 = 192.
                dst = static_cast<uint8_t>(dst + (src[col] * (255 - dst) + 127) / 255);
            }
        }
        FT_Done_Glyph(glyph);
    }

    const uint8_t* data() const { return data_.data(); }

private:
    unsigned width_;
    unsigned height_;
    std::vector<uint8_t> data_;
};

// Lets a unique_ptr end the stroker on every return from render.
struct StrokerDeleter {
    void operator()(FT_Stroker stroker) const { FT_Stroker_Done(stroker); }
};

// Draws every line of the layout into the masks; the text block's top left sits at (x, y).
void drawLayout(const Layout& layout, float x, float y, float blockWidth, unsigned alignment,
                float lineSpacing, FT_Stroker stroker, Mask* fill, Mask* stroke)
{
    // Only the low four bits count here: 2 puts each line at the block's right edge, 3 centres it,
    // and any other value leaves it at the left.
    const unsigned horizontal = alignment & 0x0F;
    float top = y;
    for (const Line& line : layout.lines()) {
        const Paragraph& p = layout.paragraph(line.paragraph);
        float pen = x;
        if (horizontal == 2) {
            pen += blockWidth - line.width;
        } else if (horizontal == 3) {
            pen += (blockWidth - line.width) / 2.0f;
        }
        // Each line's baseline sits its own ascent below its top, so a line with a taller fallback
        // face gets more room.
        const float baseline = top + line.ascent;
        // Visual order: runs of right-to-left units are drawn back to front.
        std::vector<int> order;
        // Units L, R1, R2, L2 give the drawing order L, R2, R1, L2.
        for (int u = line.unitStart; u < line.unitEnd; ++u) {
            int end = u + 1;
            if (p.units[u].rtl) {
                while (end < line.unitEnd && p.units[end].rtl) {
                    ++end;
                }
                for (int k = end - 1; k >= u; --k) {
                    order.push_back(k);
                }
                u = end - 1;
            } else {
                order.push_back(u);
            }
        }
        for (int u : order) {
            for (int g = p.units[u].glyphStart; g < p.units[u].glyphEnd; ++g) {
                const Glyph& glyph = p.glyphs[g];
                FT_Face face = glyph.face->ftFace();
                // The pen moves by every glyph's advance, even for a glyph skipped just below, so
                // a missing outline leaves a gap instead of shifting the rest.
                const float gx = pen + glyph.xOffset;
                const float gy = baseline - glyph.yOffset;
                pen += glyph.advance;
                // Loads unhinted outlines only; glyphs that come without an outline are skipped.
                if (FT_Load_Glyph(face, glyph.index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0 ||
                    face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
                    continue;
                }
                FT_Glyph outline = nullptr;
                if (FT_Get_Glyph(face->glyph, &outline) != 0) {
                    continue;
                }
                // Sub-pixel placement: the fraction moves the outline, the whole part the bitmap.
                const int ix = static_cast<int>(std::floor(gx));
                const int iy = static_cast<int>(std::floor(gy));
                // gx 10.25 gives ix 10 and a shift of 16 units (a quarter pixel); y is negated
                // because FreeType's y points up while the mask's points down.
                FT_Vector delta{std::lround((gx - ix) * k26_6), -std::lround((gy - iy) * k26_6)};
                if (stroke != nullptr) {
                    FT_Glyph border = nullptr;
                    if (FT_Glyph_Copy(outline, &border) == 0) {
                        if (FT_Glyph_Stroke(&border, stroker, 1) == 0) {
                            // The border is shifted by the same fraction as the fill, so the two
                            // line up.
                            FT_Glyph_Transform(border, nullptr, &delta);
                            stroke->draw(border, ix, iy);
                        } else {
                            FT_Done_Glyph(border);
                        }
                    }
                }
                FT_Glyph_Transform(outline, nullptr, &delta);
                fill->draw(outline, ix, iy);
            }
        }
        // Lines move down by their own height plus the spacing, the same sum Layout::height adds
        // up.
        top += line.height() + lineSpacing;
    }
}

// Lowers the font size one step at a time until the text fits the constraint; a zero
// constraint takes the measured size. Returns the text size; sets the effective size.
void shrinkToFit(Layout& layout, const TextStyle& style, float constraintWidth,
                 float constraintHeight, int* effectiveSize, float* width, float* height)
{
    // Starts just over the limits, so the loop runs at least once.
    float actualWidth = constraintWidth + 1.0f;
    float actualHeight = constraintHeight + 1.0f;
    // One above the style's size, so the first pass measures the size truncated: 17.8 starts at
    // 17.
    int size = static_cast<int>(style.fontSize) + 1;
    while (actualWidth > constraintWidth + kFitSlack ||
           actualHeight > constraintHeight + kFitSlack) {
        --size;
        // Only reached after size 0, which measures nothing; the zero size it leaves makes render
        // give up.
        if (size < 0) {
            actualWidth = 0.0f;
            actualHeight = 0.0f;
            break;
        }
        float measuredWidth = 0.0f;
        float measuredHeight = 0.0f;
        if (size > 0 && layout.shape(static_cast<float>(size))) {
            const bool limited = style.wrap && constraintWidth > 0.0f;
            layout.breakLines(limited ? constraintWidth : kUnbounded);
            measuredWidth = layout.width();
            measuredHeight = layout.height(style.lineSpacing);
        }
        // A size the faces refuse, or one that measures empty, is passed over for the next smaller
        // size.
        if (measuredWidth <= 0.0f || measuredHeight <= 0.0f) {
            continue;
        }
        // A zero limit is filled in by the first size that measures, so only the other limit can
        // shrink the text: with width 0 and height 40, the height alone drives the search.
        if (constraintWidth <= 0.0f) {
            constraintWidth = measuredWidth;
        }
        if (constraintHeight <= 0.0f) {
            constraintHeight = measuredHeight;
        }
        actualWidth = measuredWidth;
        actualHeight = measuredHeight;
        if (size == 0) {
            break;
        }
    }
    *effectiveSize = std::max(size, 0);
    *width = std::ceil(actualWidth);
    *height = std::ceil(actualHeight);
}

uint8_t premultiply(uint8_t channel, unsigned alpha)
{
    // A rounded product over 255: channel 200 at alpha 128 gives (25600 + 127) / 255 = 100.
    return static_cast<uint8_t>((channel * alpha + 127) / 255);
}

}  // namespace

void TextRenderer::setFontDirectory(const std::string& dir)
{
    FontLibrary::getInstance().setFontDirectory(dir);
}

void TextRenderer::setTextLanguage(const std::string& code)
{
    FontLibrary& library = FontLibrary::getInstance();
    // Taken under the library's mutex, the same lock render holds, so a language change cannot
    // land in the middle of a render.
    std::lock_guard<std::mutex> lock(library.mutex());
    library.setTextLanguage(code);
}

bool TextRenderer::render(const char* text, const TextStyle& style, TextBitmap* out)
{
    if (text == nullptr || out == nullptr) {
        return false;
    }
    std::vector<char32_t> codepoints;
    // Invalid UTF-8 or an empty string gives no bitmap.
    if (!decodeUtf8(text, &codepoints) || codepoints.empty()) {
        return false;
    }
    // No size, nothing to see; the stroke width is relative to it, so it must not be zero.
    if (!(style.fontSize >= 1.0f)) {
        // The negated test turns away a NaN size as well.
        return false;
    }
    FontLibrary& library = FontLibrary::getInstance();
    // Held until render returns, because faces, their pixel sizes and the fallback lookups all go
    // through shared library state.
    std::lock_guard<std::mutex> lock(library.mutex());
    FontFace* primary = library.faceForName(style.fontName);
    if (primary == nullptr) {
        return false;
    }
    Layout layout(primary, codepoints);
    const float constraintWidth = static_cast<float>(style.width);
    const float constraintHeight = static_cast<float>(style.height);
    float textWidth = 0.0f;
    float textHeight = 0.0f;
    // Overflow 2 searches for a size that fits; every other value uses the style's own size.
    if (style.overflow == 2) {
        int effectiveSize = 0;
        shrinkToFit(layout, style, constraintWidth, constraintHeight, &effectiveSize, &textWidth,
                    &textHeight);
        if (effectiveSize <= 0) {
            return false;
        }
    } else {
        if (!layout.shape(style.fontSize)) {
            return false;
        }
        float wrapWidth = constraintWidth > 0.0f ? constraintWidth : kUnbounded;
        // Overflow 1 without wrap keeps lines unbroken, even when a width is set.
        if (style.overflow == 1 && !style.wrap) {
            wrapWidth = kUnbounded;
        }
        layout.breakLines(wrapWidth);
        textWidth = std::ceil(layout.width());
        textHeight = std::ceil(layout.height(style.lineSpacing));
    }
    if (textWidth <= 0.0f || textHeight <= 0.0f) {
        return false;
    }

    // A width or height set in the style is the bitmap's size, even when the text needs more; zero
    // takes the text's own size.
    unsigned width = style.width != 0 ? style.width : static_cast<unsigned>(textWidth);
    unsigned height = style.height != 0 ? style.height : static_cast<unsigned>(textHeight);
    // maxSize caps each side on its own, and the masks clip whatever text lies past it.
    if (style.maxSize != 0) {
        width = std::min(width, style.maxSize);
        height = std::min(height, style.maxSize);
    }
    const unsigned vertical = (style.alignment >> 4) & 0x0F;
    const unsigned horizontal = style.alignment & 0x0F;
    float y = 0.0f;
    // Vertical 3 centres the block and 2 puts it at the bottom: height 40 with text 30 high
    // centres at y 5, and text taller than the bitmap gives a negative y.
    if (vertical == 3) {
        y = (height - textHeight) / 2.0f;
    } else if (vertical == 2) {
        y = height - textHeight;
    }
    float x = 0.0f;
    if (horizontal == 3) {
        x = (width - textWidth) / 2.0f;
    } else if (horizontal == 2) {
        x = width - textWidth;
    }

    Mask fill(width, height);
    std::unique_ptr<Mask> stroke;
    std::unique_ptr<FT_StrokerRec_, StrokerDeleter> stroker;
    // Without a stroker, stroke stays null and drawLayout draws the fill only.
    if (style.stroke && style.strokeSize > 0.0f) {
        FT_Stroker raw = nullptr;
        if (FT_Stroker_New(primary->ftFace()->glyph->library, &raw) == 0) {
            stroker.reset(raw);
            // The radius is half the stroke size in 1/64 pixel: size 3 gives lround(1.5 * 64) =
            // 96.
            FT_Stroker_Set(raw, std::lround(style.strokeSize / 2.0f * k26_6),
                           FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);
            stroke = std::make_unique<Mask>(width, height);
        }
    }
    // Lines are aligned within textWidth, not within the bitmap width, because x has already
    // placed the block inside the bitmap.
    drawLayout(layout, x, y, textWidth, style.alignment, style.lineSpacing, stroker.get(), &fill,
               stroke.get());

    // The fill lies over the stroke; both are premultiplied by their coverage and alpha.
    const size_t count = static_cast<size_t>(width) * height;
    // calloc's zeros are transparent black, so pixels with no coverage can be skipped below.
    auto* pixels = static_cast<uint8_t*>(std::calloc(count, 4));
    if (pixels == nullptr) {
        return false;
    }
    const uint8_t* fillCover = fill.data();
    const uint8_t* strokeCover = stroke ? stroke->data() : nullptr;
    for (size_t i = 0; i < count; ++i) {
        const unsigned fc = fillCover[i];
        const unsigned sc = strokeCover != nullptr ? strokeCover[i] : 0;
        if ((fc | sc) == 0) {
            continue;  // most of a text bitmap is empty
        }
        // With fill coverage and fill alpha both 255, fillAlpha is 255 and strokeAlpha becomes 0,
        // hiding the stroke under the fill; where fill coverage is 0 the stroke keeps its own
        // alpha, and the sum never passes 255.
        const unsigned fillAlpha = (fc * style.fill[3] + 127) / 255;
        const unsigned strokeAlpha =
            (sc * style.strokeColor[3] + 127) / 255 * (255 - fillAlpha) / 255;
        uint8_t* px = pixels + i * 4;
        for (int c = 0; c < 3; ++c) {
            px[c] = static_cast<uint8_t>(premultiply(style.fill[c], fillAlpha) +
                                         premultiply(style.strokeColor[c], strokeAlpha));
        }
        px[3] = static_cast<uint8_t>(fillAlpha + strokeAlpha);
    }
    out->pixels.fastSet(pixels, static_cast<int64_t>(count * 4));
    out->width = width;
    out->height = height;
    return true;
}

}  // namespace engine

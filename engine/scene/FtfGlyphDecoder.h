#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace engine {

// Error codes of the "ftf" glyph format; the numbers are the font library's own, so a failed
// load reads the same whether it came from the library or from this decoder.
namespace FtfError {
constexpr int kOk = 0x00;
constexpr int kInvalidVersion = 0x04;
constexpr int kInvalidGlyphIndex = 0x10;
constexpr int kInvalidGlyphFormat = 0x12;
constexpr int kInvalidComposite = 0x15;  // also every truncated or out-of-range record
constexpr int kTooManyExtensions = 0x31;
constexpr int kInvalidPpem = 0x97;
}  // namespace FtfError

// Seven integers: a 2 x 2 matrix a, b, c, d (64 = 1.0), an offset e, f (font units x 64) and
// a scale s for points placed relative to an anchor (64 = 1.0).
struct FtfTransform {
    int64_t a = 64, b = 0, c = 0, d = 64, e = 0, f = 0, s = 64;
};

struct FtfPoint {
    int64_t x = 0, y = 0;
};

// One contour part while a glyph is decoded: a anchors followed by p outline points.
struct FtfPart {
    FtfTransform transform;
    bool reverse = false;
    int a = 0;
    int p = 0;
    std::vector<uint8_t> anchorIndices;  // one per outline point when a > 0
    std::vector<uint8_t> tags;           // a + p
    std::vector<FtfPoint> points;        // a + p, font units until scaled
};

// A finished glyph in 26.6 pixels, y up from the baseline: what the rasteriser is given.
struct FtfOutline {
    std::vector<FtfPoint> points;
    std::vector<char> tags;
    std::vector<short> contourEnds;  // index of each contour's last point
    int64_t advanceX = 0;            // 26.6
};

// Pixel size a glyph is laid out at.
struct FtfScale {
    int xPpem = 0;
    int yPpem = 0;
    int64_t ascender = 0;     // 26.6 pixels
    bool noScale = false;     // outline in font units, no grid fitting
    int64_t advanceUnits = 0; // horizontal advance of the glyph, font units
};

// The per-face record of the "ftf" format: the 'FTFH' header and grid-fitting tables, the
// 'FTFG' glyph records and the 'loca' lookup that finds a glyph's record. Decoding needs no
// font library; FtfFace feeds it the tables of an opened face.
class FtfGlyphDecoder {
public:
    // Finds glyph g's record: its offset within 'FTFG' and its length; false when 'loca'
    // cannot answer for g.
    using GlyphLocator = std::function<bool(uint32_t glyph, uint32_t& offset, uint32_t& length)>;

    struct FaceMetrics {
        int unitsPerEm = 0;
        int ascender = 0;   // font units
        int descender = 0;  // font units, negative below the baseline
    };

    // References may nest this deep; deeper (or cyclic) records are refused.
    static constexpr int kMaxReferenceDepth = 16;
    // References multiply parts; a glyph with more is refused rather than expanded further.
    static constexpr size_t kMaxParts = 4096;
    // The work one glyph may take, whatever its references say: records visited (each
    // reference decodes its target anew), record bytes read over all visits, and points made.
    // A glyph over any of them is refused with kInvalidComposite. Arithmetic on what a record
    // says (transforms composed down a chain, points scaled to pixels) is checked: a result
    // that does not fit 64 bits refuses the glyph the same way.
    static constexpr int kMaxRecordVisits = 1024;
    static constexpr size_t kMaxRecordBytes = size_t{4} << 20;
    static constexpr size_t kMaxPoints = 0x7FFF;
    static constexpr int kHeaderSize = 18;  // bytes before the per-ppem table

    // Reads the header; returns an FtfError code and leaves the decoder unusable on failure.
    int ftf_init_face(const uint8_t* header, size_t headerSize, std::vector<uint8_t> glyphData,
                      GlyphLocator locator, const FaceMetrics& metrics);

    // Decodes glyph g's record under transform t and appends its parts to list.
    int ftf_decode_glyph(std::vector<FtfPart>& list, const FtfTransform& t, uint32_t glyph) const;

    // Decodes, scales, grid-fits and assembles glyph g.
    int ftf_read_simple_glyph(uint32_t glyph, const FtfScale& scale, FtfOutline& out) const;

    // Bounding box in font units that the header hook reports for every glyph.
    void ftf_read_glyph_header(int& xMin, int& yMin, int& xMax, int& yMax) const;

    // Snaps one 26.6 point by hint modes mx, my (see the hint-mode layout in the .cpp).
    static void ftf_snap_point(bool anchor, int mx, int my, uint8_t tag, FtfPoint& point);

    uint32_t getGlyphCount() const { return glyphCount_; }
    int getUnitsPerEm() const { return unitsPerEm_; }

private:
    struct Budget;
    int decode(std::vector<FtfPart>& list, const FtfTransform& t, uint32_t glyph, int depth,
               Budget& budget) const;
    void hintModes(uint32_t glyph, int xPpem, int yPpem, int& mx, int& my) const;

    uint32_t glyphCount_ = 0;
    int unitsPerEm_ = 0;  // U = 1 << shift_
    int shift_ = 0;
    int originX_ = 0;  // font units
    int originY_ = 0;
    int minPpem_ = 0;
    int maxPpem_ = 0;
    std::vector<uint8_t> ppemModes_;   // maxPpem_ - minPpem_ + 1
    std::vector<uint8_t> glyphHints_;  // firstHinted_ .. lastHinted_
    uint32_t firstHinted_ = 0;
    uint64_t lastHinted_ = 0;
    int valueWidth_ = 0;  // bytes, 1 or 2
    int coordWidth_ = 0;  // bytes, 1 or 2
    std::vector<uint8_t> glyphData_;
    GlyphLocator locator_;
    FaceMetrics metrics_;
    bool ready_ = false;
};

}  // namespace engine

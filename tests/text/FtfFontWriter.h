#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Writes fonts in the "ftf" glyph format for the tests: no such font exists anywhere, so the
// tests make their own. Everything is big-endian, as in any sfnt file.
namespace ftftest {

class Bytes {
public:
    Bytes& u8(uint32_t v);
    Bytes& u16(uint32_t v);
    Bytes& u32(uint32_t v);
    // A signed value of width 1 or 2 bytes.
    Bytes& value(int width, int v);
    Bytes& append(const std::vector<uint8_t>& more);
    const std::vector<uint8_t>& data() const { return data_; }
    size_t size() const { return data_.size(); }

private:
    std::vector<uint8_t> data_;
};

struct HeaderFields {
    uint32_t version = 0x00010000;
    uint32_t glyphCount = 4;
    uint32_t unitsPerEm = 1024;
    uint32_t shift = 10;
    int valueWidth = 2;
    int coordWidth = 2;
    int originX = 0;
    int originY = 0;
    int minPpem = 8;
    int maxPpem = 8;
    std::vector<uint8_t> ppemModes{0};  // maxPpem - minPpem + 1
    uint32_t firstHinted = 0;
    std::vector<uint8_t> glyphHints;  // per-glyph hint bytes from firstHinted
};

std::vector<uint8_t> encodeHeader(const HeaderFields& layout);

struct Pt {
    int x, y;
};

// One contour-part item: anchors, outline points (relative to their anchor when there are
// anchors), a tag per point (anchors first) and the anchor of each outline point.
struct ContourItem {
    std::vector<Pt> anchors;
    std::vector<Pt> points;
    std::vector<uint8_t> tags;
    std::vector<uint8_t> anchorOf;
};

void writeContour(Bytes& out, const ContourItem& part, int coordWidth, bool more);

// A reference item without edits unless editBytes is given (then mask bit 7 is set).
void writeReference(Bytes& out, uint32_t glyph, int indexBytes, uint8_t mask,
                    const std::vector<int>& values, int valueWidth, int coordWidth, bool more,
                    const std::vector<uint8_t>& editBytes = {});

// A closed square contour of four on-curve points, absolute, in font units (y down from the
// ascender, as the format counts).
ContourItem square(int x0, int y0, int x1, int y1);

struct FontLayout {
    HeaderFields header;
    std::vector<std::vector<uint8_t>> records;  // glyph records; index = glyph index
    std::map<uint16_t, uint16_t> cmap;          // character -> glyph
    std::vector<uint16_t> advances;             // font units, one per glyph (last repeats)
    int ascender = 800;
    int descender = -224;
    uint16_t glyphDataFormat = 0x4654;
    struct KernPair {
        uint16_t left, right;  // glyph indices
        int16_t value;         // font units
    };
    std::vector<KernPair> kerning;  // written as a 'kern' table when not empty
};

// A whole TrueType container: head, hhea, maxp, hmtx, cmap, loca, glyf, post, FTFH, FTFG
// and kern.
std::vector<uint8_t> writeFont(const FontLayout& layout);

// Raw sfnt container around the given tables (tag -> bytes).
std::vector<uint8_t> writeSfnt(const std::map<std::string, std::vector<uint8_t>>& tables);

}  // namespace ftftest

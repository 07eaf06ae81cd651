/*
 * Builds small sfnt fonts in memory for the text tests. Bytes is a big-endian byte builder.
 * Encoders write the FTFH header and the FTFG glyph records (contours and references). writeFont
 * builds head, hhea, maxp, hmtx, cmap, loca, a stub glyf, post, FTFH, FTFG and an optional kern
 * table, keyed by tag. writeSfnt lays those out with a table directory, checksums and 4-byte
 * padding.
 */
#include "tests/text/FtfFontWriter.h"

#include <algorithm>

namespace ftftest {

Bytes& Bytes::u8(uint32_t v)
{
    // The cast keeps only the low 8 bits, which the wider writers rely on.
    data_.push_back(static_cast<uint8_t>(v));
    return *this;
}

// High byte first, since u8 drops everything above the low 8 bits: 0x1234 gives 12 34.
Bytes& Bytes::u16(uint32_t v) { return u8(v >> 8).u8(v); }

// Likewise, u16 keeps only the low 16 bits of each half.
Bytes& Bytes::u32(uint32_t v) { return u16(v >> 16).u16(v); }

Bytes& Bytes::value(int width, int v)
{
    // Width 1 writes one byte and any other width writes two. Negative values come out in two's
    // complement: -1 at width 2 gives FF FF.
    return width == 1 ? u8(static_cast<uint32_t>(v) & 0xFF) : u16(static_cast<uint32_t>(v) & 0xFFFF);
}

Bytes& Bytes::append(const std::vector<uint8_t>& more)
{
    data_.insert(data_.end(), more.begin(), more.end());
    return *this;
}

std::vector<uint8_t> encodeHeader(const HeaderFields& layout)
{
    Bytes out;
    // The field order is version, glyph count, units per em and shift, then one byte holding the
    // value width in its high nibble and the coordinate width in its low nibble.
    out.u32(layout.version).u32(layout.glyphCount).u16(layout.unitsPerEm).u8(layout.shift);
    out.u8(static_cast<uint32_t>((layout.valueWidth << 4) | layout.coordWidth));
    out.u16(static_cast<uint32_t>(layout.originX)).u16(static_cast<uint32_t>(layout.originY));
    out.u8(static_cast<uint32_t>(layout.minPpem)).u8(static_cast<uint32_t>(layout.maxPpem));
    out.append(layout.ppemModes);
    out.u32(static_cast<uint32_t>(layout.glyphHints.size()));
    // The first hinted glyph and the hint bytes follow only when there are hints; otherwise only
    // the zero count is written.
    if (!layout.glyphHints.empty()) out.u32(layout.firstHinted).append(layout.glyphHints);
    return out.data();
}

void writeContour(Bytes& out, const ContourItem& part, int coordWidth, bool more)
{
    // 0x80 marks a contour record; 0x40 says another part of the same glyph follows.
    out.u8(0x80 | (more ? 0x40 : 0));
    // The anchor count is a single byte and the point count two.
    out.u8(static_cast<uint32_t>(part.anchors.size()));
    out.u16(static_cast<uint32_t>(part.points.size()));
    for (const Pt& p : part.anchors) out.value(coordWidth, p.x).value(coordWidth, p.y);
    for (const Pt& p : part.points) out.value(coordWidth, p.x).value(coordWidth, p.y);
    out.append(part.tags);
    // The anchor map is written only when the part has both anchors and points.
    if (!part.anchors.empty() && !part.points.empty()) out.append(part.anchorOf);
}

void writeReference(Bytes& out, uint32_t glyph, int indexBytes, uint8_t mask,
                    const std::vector<int>& values, int valueWidth, int coordWidth, bool more,
                    const std::vector<uint8_t>& editBytes)
{
    // A reference record: the low bits give the number of index bytes, and 0x40 says more parts
    // follow.
    out.u8((more ? 0x40 : 0) | static_cast<uint32_t>(indexBytes));
    // The glyph index is big-endian in indexBytes bytes: 0x0102 with 2 bytes gives 01 02.
    for (int i = indexBytes - 1; i >= 0; --i) out.u8(glyph >> (8 * i));
    // 0x80 on the mask byte says edit bytes follow the values.
    out.u8(mask | (editBytes.empty() ? 0 : 0x80));
    size_t next = 0;
    // One value is written per set bit among bits 0 to 6, in bit order; bits 4 and 5 use the
    // coordinate width. values.at throws if there are fewer values than set bits.
    for (int bit = 0; bit < 7; ++bit) {
        if (mask & (1 << bit)) {
            const bool offset = bit == 4 || bit == 5;
            out.value(offset ? coordWidth : valueWidth, values.at(next++));
        }
    }
    out.append(editBytes);
}

ContourItem square(int x0, int y0, int x1, int y1)
{
    ContourItem part;
    part.points = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    part.tags = {1, 1, 1, 1};  // the part's last point always ends its contour
    return part;
}

namespace {

// Packs the first four characters of the tag big-endian into one word.
uint32_t tagValue(const std::string& tag)
{
    return (uint32_t(uint8_t(tag[0])) << 24) | (uint32_t(uint8_t(tag[1])) << 16) |
           (uint32_t(uint8_t(tag[2])) << 8) | uint8_t(tag[3]);
}

// The sum of big-endian 32-bit words, the last one zero-padded, wrapping modulo 2^32.
uint32_t checksum(const std::vector<uint8_t>& table)
{
    uint32_t sum = 0;
    for (size_t i = 0; i < table.size(); i += 4) {
        uint32_t word = 0;
        for (size_t j = 0; j < 4; ++j) word = (word << 8) | (i + j < table.size() ? table[i + j] : 0);
        sum += word;
    }
    return sum;
}

// A format 4 subtable with one single-code segment per mapped code, plus the closing 0xFFFF
// segment. Its length is 16 + 8 per segment: 14 header bytes, the 2-byte pad and four 2-byte
// arrays.
std::vector<uint8_t> cmapTable(const std::map<uint16_t, uint16_t>& map)
{
    const uint32_t segments = static_cast<uint32_t>(map.size()) + 1;
    Bytes sub;
    sub.u16(4).u16(16 + 8 * segments).u16(0).u16(segments * 2);
    uint32_t power = 1, log = 0;
    // power is the largest power of two not above the segment count: 3 segments give a search
    // range of 4, selector 1 and shift 2.
    while (power * 2 <= segments) {
        power *= 2;
        ++log;
    }
    sub.u16(power * 2).u16(log).u16(segments * 2 - power * 2);
    for (const auto& entry : map) sub.u16(entry.first);
    sub.u16(0xFFFF).u16(0);
    for (const auto& entry : map) sub.u16(entry.first);
    sub.u16(0xFFFF);
    // Each delta is glyph minus code modulo 65536: 'A' (65) to glyph 1 gives 0xFFC0. The closing
    // segment's delta of 1 sends 0xFFFF to glyph 0.
    for (const auto& entry : map) sub.u16((entry.second - entry.first) & 0xFFFF);
    sub.u16(1);
    for (uint32_t i = 0; i < segments; ++i) sub.u16(0);
    Bytes table;
    // One encoding record, platform 3 encoding 1, whose subtable starts at 12: the 4-byte cmap
    // header plus the 8-byte record.
    table.u16(0).u16(1).u16(3).u16(1).u32(12).append(sub.data());
    return table.data();
}

}  // namespace

// std::map walks tags in ascending byte order, which gives the sorted directory that sfnt expects;
// uppercase tags sort before lowercase.
std::vector<uint8_t> writeSfnt(const std::map<std::string, std::vector<uint8_t>>& tables)
{
    const uint32_t count = static_cast<uint32_t>(tables.size());
    uint32_t power = 1, log = 0;
    while (power * 2 <= count) {
        power *= 2;
        ++log;
    }
    Bytes out;
    // With 11 tables, power is 8: search range 128, selector 3, range shift 48.
    out.u32(0x00010000).u16(count).u16(power * 16).u16(log).u16(count * 16 - power * 16);
    // Data starts after the 12-byte header and one 16-byte record per table. Each offset advances
    // by the table size rounded up to 4, matching the padding added below.
    uint32_t offset = 12 + 16 * count;
    for (const auto& entry : tables) {
        out.u32(tagValue(entry.first)).u32(checksum(entry.second)).u32(offset);
        out.u32(static_cast<uint32_t>(entry.second.size()));
        offset += (static_cast<uint32_t>(entry.second.size()) + 3) & ~3u;
    }
    for (const auto& entry : tables) {
        out.append(entry.second);
        while (out.size() % 4 != 0) out.u8(0);
    }
    return out.data();
}

std::vector<uint8_t> writeFont(const FontLayout& layout)
{
    const uint32_t glyphs = static_cast<uint32_t>(layout.records.size());
    // Fixed at 1024 for the head table, whatever header.unitsPerEm says.
    const int unitsPerEm = 1024;
    std::map<std::string, std::vector<uint8_t>> tables;

    Bytes head;
    head.u32(0x00010000).u32(0x00010000).u32(0).u32(0x5F0F3CF5).u16(0).u16(unitsPerEm);
    head.u32(0).u32(0).u32(0).u32(0);
    // Bounds: xMin 0, yMin the descender, xMax 1024, yMax the ascender.
    head.u16(0).u16(static_cast<uint32_t>(layout.descender)).u16(unitsPerEm);
    head.u16(static_cast<uint32_t>(layout.ascender));
    // Index-to-loc format 1 selects 32-bit loca offsets, which is what loca is written with below.
    head.u16(0).u16(8).u16(2).u16(1).u16(layout.glyphDataFormat);
    tables["head"] = head.data();

    // At least one metric, so with no advances given hmtx still holds one entry of 512 units.
    const uint32_t metrics = static_cast<uint32_t>(std::max<size_t>(1, layout.advances.size()));
    Bytes hhea;
    hhea.u32(0x00010000).u16(static_cast<uint32_t>(layout.ascender));
    hhea.u16(static_cast<uint32_t>(layout.descender)).u16(0).u16(unitsPerEm);
    hhea.u16(0).u16(0).u16(unitsPerEm).u16(1).u16(0).u16(0);
    hhea.u16(0).u16(0).u16(0).u16(0).u16(0).u16(metrics);
    tables["hhea"] = hhea.data();

    Bytes maxp;
    maxp.u32(0x00010000).u16(glyphs);
    // The 13 version 1.0 fields after the glyph count: 256 maximum points, 16 maximum contours,
    // the rest 0.
    for (int i = 0; i < 13; ++i) maxp.u16(i == 0 ? 256 : (i == 1 ? 16 : 0));
    tables["maxp"] = maxp.data();

    Bytes hmtx;
    for (uint32_t i = 0; i < metrics; ++i) {
        // Each entry is an advance with a zero left side bearing.
        hmtx.u16(layout.advances.empty() ? unitsPerEm / 2 : layout.advances[i]).u16(0);
    }
    tables["hmtx"] = hmtx.data();
    tables["cmap"] = cmapTable(layout.cmap);

    Bytes loca, glyphData;
    for (const std::vector<uint8_t>& record : layout.records) {
        // One offset per record into FTFG, then a closing offset at the total size. An empty
        // record, like glyph 0, gives two equal offsets.
        loca.u32(static_cast<uint32_t>(glyphData.size()));
        glyphData.append(record);
    }
    loca.u32(static_cast<uint32_t>(glyphData.size()));
    tables["loca"] = loca.data();
    tables["glyf"] = std::vector<uint8_t>(4, 0);
    Bytes post;
    // Version 3.0, which carries no glyph names.
    post.u32(0x00030000).u32(0).u16(0).u16(0).u32(0).u32(0).u32(0).u32(0).u32(0);
    tables["post"] = post.data();
    tables["FTFH"] = encodeHeader(layout.header);
    tables["FTFG"] = glyphData.data();
    if (!layout.kerning.empty()) {
        const uint32_t pairs = static_cast<uint32_t>(layout.kerning.size());
        Bytes kern;
        // Version 0 with one horizontal subtable (coverage 1) of length 14 + 6 per pair. It uses
        // the fixed search fields 6, 0, 0.
        kern.u16(0).u16(1).u16(0).u16(14 + 6 * pairs).u16(1).u16(pairs).u16(6).u16(0).u16(0);
        for (const FontLayout::KernPair& pair : layout.kerning) {
            // Pairs are written in the given order, and negative values as 16-bit two's
            // complement: -128 gives 0xFF80.
            kern.u16(pair.left).u16(pair.right).u16(static_cast<uint16_t>(pair.value));
        }
        tables["kern"] = kern.data();
    }
    return writeSfnt(tables);
}

}  // namespace ftftest

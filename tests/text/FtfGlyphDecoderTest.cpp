/*
 * Checks FtfGlyphDecoder against glyph records built in memory with the ftftest writer. Each test
 * fills a Fixture with header fields and records, calls Fixture::init, which lays the records end
 * to end, hands the decoder a locator over them and runs ftf_init_face, and then reads one glyph
 * with ftf_read_simple_glyph at a 16-ppem scale. The tests compare points, tags, contour ends or
 * error codes. Table-driven cases cover references and their edits, anchored parts, malformed
 * records, reference chains that grow deep or wide, header validation, snapping, and the hint mode
 * chosen for each ppem. A lookup counter shared with the locator lets the hostile cases bound the
 * work a decode does.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/scene/FtfGlyphDecoder.h"
#include "tests/text/FtfFontWriter.h"

using engine::FtfGlyphDecoder;
using engine::FtfOutline;
using engine::FtfPoint;
using engine::FtfScale;
namespace FtfError = engine::FtfError;
using ftftest::Bytes;
using ftftest::ContourItem;

namespace {

// Passed to the writer as both value and coordinate width, matching the header's default widths of
// 2, so the records and the header agree.
constexpr int kW = 2;  // value and coordinate width of the fixtures

// 16 pixels per em, 1024 units per em: one font unit is one 26.6 unit, and the ascender of
// 800 units is 12.5 pixels, floored to 12 (768).
FtfScale scale16()
{
    // At one 26.6 unit per font unit, the advance of 640 units comes back unchanged as advanceX
    // 640, which every decode case checks.
    FtfScale s;
    s.xPpem = 16;
    s.yPpem = 16;
    s.ascender = 800;
    s.advanceUnits = 640;
    return s;
}

// Past this many lookups the fixture's locator answers no more, so a decode that would
// visit records without end comes back (with an error) and the count shows it.
constexpr long kLookupCap = 1L << 20;

// Header fields and records for one face; tests change them first and then call init, which builds
// the face from them.
struct Fixture {
    ftftest::HeaderFields header;
    std::vector<std::vector<uint8_t>> records;
    // A shared counter so the locator's captured copy and the test see one count; tests read it
    // after a decode to bound how many records were located.
    std::shared_ptr<long> lookups = std::make_shared<long>(0);

    int init(FtfGlyphDecoder& decoder) const
    {
        // Records are concatenated, and offsets gets one entry per record plus a final end, so
        // record i spans offsets[i] to offsets[i + 1]. Records of 10, 0 and 6 bytes give offsets
        // 0, 10, 10, 16, and glyph 1 has length 0.
        std::vector<uint8_t> data;
        std::vector<uint32_t> offsets;
        for (const auto& record : records) {
            offsets.push_back(static_cast<uint32_t>(data.size()));
            data.insert(data.end(), record.begin(), record.end());
        }
        offsets.push_back(static_cast<uint32_t>(data.size()));
        auto locate = [offsets, lookups = lookups](uint32_t glyph, uint32_t& offset,
                                                   uint32_t& length) {
            // Counted before the range check, so refused lookups also count toward the cap.
            if (++*lookups > kLookupCap) return false;
            // offsets has one more entry than there are records, so a glyph with no record, such
            // as 4 when four records are given, is refused.
            if (glyph + 1 >= offsets.size()) return false;
            offset = offsets[glyph];
            length = offsets[glyph + 1] - offsets[glyph];
            return true;
        };
        // Units per em, ascender and descender of 1024, 800 and -224, the same values the header
        // and FontLayout default to.
        FtfGlyphDecoder::FaceMetrics metrics{1024, 800, -224};
        const std::vector<uint8_t> bytes = ftftest::encodeHeader(header);
        return decoder.ftf_init_face(bytes.data(), bytes.size(), data, locate, metrics);
    }
};

// One closed square as the whole record; more is false, so no item follows it.
std::vector<uint8_t> squareRecord(int x0, int y0, int x1, int y1)
{
    Bytes out;
    ftftest::writeContour(out, ftftest::square(x0, y0, x1, y1), kW, false);
    return out.data();
}

// A single reference item with a one-byte glyph index; when edits are given, the writer sets mask
// bit 7.
std::vector<uint8_t> referenceRecord(uint32_t glyph, uint8_t mask, std::vector<int> values,
                                     std::vector<uint8_t> edits = {})
{
    Bytes out;
    ftftest::writeReference(out, glyph, 1, mask, values, kW, kW, false, edits);
    return out.data();
}

// Anchor at (256, 256) with three outline points around it, the first anchor snappable on x.
std::vector<uint8_t> anchoredRecord()
{
    ContourItem part;
    part.anchors = {{256, 256}};
    // Decoded at 16 ppem, the points lie 64 units either side of the anchor, at x 192 and 320, and
    // at y 768 − 192 = 576 and 768 − 320 = 448.
    part.points = {{-64, -64}, {64, -64}, {64, 64}};
    // Tags list the anchor first, then one per outline point.
    part.tags = {0x01, 1, 1, 1};
    part.anchorOf = {0, 0, 0};
    Bytes out;
    ftftest::writeContour(out, part, kW, false);
    return out.data();
}

std::vector<FtfPoint> pts(std::initializer_list<std::pair<int, int>> list)
{
    std::vector<FtfPoint> out;
    for (const auto& p : list) out.push_back(FtfPoint{p.first, p.second});
    return out;
}

// Prints points as a run of (x,y) so that a failed comparison shows the whole outline in one
// string.
std::string describe(const std::vector<FtfPoint>& points)
{
    std::string s;
    for (const FtfPoint& p : points) {
        s += "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
    }
    return s;
}

// The square (0,0)-(512,512) at scale16: x passes through unchanged and y counts down from the 768
// ascender, so 0 becomes 768 and 512 becomes 256.
const std::vector<FtfPoint> kSquare = pts({{0, 768}, {512, 768}, {512, 256}, {0, 256}});

struct DecodeCase {
    const char* name;
    std::vector<uint8_t> record;  // glyph 1; glyph 0 is the square (0,0)-(512,512)
    std::vector<FtfPoint> points;
    std::vector<char> tags;
    std::vector<short> ends;
};

// Worked numbers: offset e of 100 adds 100 to every x; matrix a of 32 scales x by 32/64; the move
// edit adds 10 to x and 20 font units downward to y, taking (512, 768) to (522, 748); the
// transform change sets e to 50, shifting every x by 50.
const DecodeCase kDecodeCases[] = {
    {"reference with mask 0 is the referenced glyph", referenceRecord(0, 0, {}), kSquare,
     {1, 1, 1, 1}, {3}},
    {"offset e moves right", referenceRecord(0, 0x10, {100}),
     pts({{100, 768}, {612, 768}, {612, 256}, {100, 256}}), {1, 1, 1, 1}, {3}},
    {"matrix a halves x", referenceRecord(0, 0x01, {32}),
     pts({{0, 768}, {256, 768}, {256, 256}, {0, 256}}), {1, 1, 1, 1}, {3}},
    {"reverse edit", referenceRecord(0, 0, {}, {0x00, 0x10}),
     pts({{0, 256}, {512, 256}, {512, 768}, {0, 768}}), {1, 1, 1, 1}, {3}},
    {"move edit on point 1", referenceRecord(0, 0, {}, {0x00, 0x01, 0x80 | 1, 0, 10, 0, 20}),
     pts({{0, 768}, {522, 748}, {512, 256}, {0, 256}}), {1, 1, 1, 1}, {3}},
    {"set-tag edit makes point 2 a control", referenceRecord(0, 0, {}, {0x00, 0x01, 0x40 | 2}),
     kSquare, {1, 1, 0, 1}, {3}},
    {"insert edit after point 0", referenceRecord(0, 0, {}, {0x00, 0x01, 0xD0, 0, 100, 0, 0}),
     pts({{0, 768}, {100, 768}, {512, 768}, {512, 256}, {0, 256}}), {1, 1, 1, 1, 1}, {4}},
    {"copy edit takes the previous point", referenceRecord(0, 0, {}, {0x00, 0x01, 0x02}),
     pts({{0, 768}, {512, 768}, {512, 768}, {0, 256}}), {1, 1, 1, 1}, {3}},
    {"transform change replaces e", referenceRecord(0, 0, {}, {0x00, 0x80, 0, 50}),
     pts({{50, 768}, {562, 768}, {562, 256}, {50, 256}}), {1, 1, 1, 1}, {3}},
    {"edit of a part the glyph lacks is ignored", referenceRecord(0, 0, {}, {0x05, 0x10}),
     kSquare, {1, 1, 1, 1}, {3}},
    {"anchored part: anchor plus relative points, no snapping at mode 0", anchoredRecord(),
     pts({{192, 576}, {320, 576}, {320, 448}}), {1, 1, 1}, {2}},
    {"empty record", {}, {}, {}, {}},
};

TEST(FtfGlyphDecoder, DecodesRecordsIntoOutlines)
{
    for (const DecodeCase& c : kDecodeCases) {
        SCOPED_TRACE(c.name);
        Fixture fixture;
        // Glyph 0 is the square that every reference case points at; glyph 1 is the record under
        // test.
        fixture.records = {squareRecord(0, 0, 512, 512), c.record};
        FtfGlyphDecoder decoder;
        ASSERT_EQ(fixture.init(decoder), FtfError::kOk);
        FtfOutline out;
        ASSERT_EQ(decoder.ftf_read_simple_glyph(1, scale16(), out), FtfError::kOk);
        EXPECT_EQ(describe(out.points), describe(c.points));
        EXPECT_EQ(out.tags, c.tags);
        EXPECT_EQ(out.contourEnds, c.ends);
        EXPECT_EQ(out.advanceX, 640);
    }
}

struct ErrorCase {
    const char* name;
    std::vector<uint8_t> record;  // glyph 1
    uint32_t glyph;
    int error;
};

// With the default glyphCount of 4, glyph 4 and reference 9 lie out of range, while a glyph that
// references itself is refused as a composite fault.
const ErrorCase kErrorCases[] = {
    {"glyph index past the count", squareRecord(0, 0, 1, 1), 4, FtfError::kInvalidGlyphIndex},
    {"reference past the count", referenceRecord(9, 0, {}), 1, FtfError::kInvalidGlyphIndex},
    {"reference to itself", referenceRecord(1, 0, {}), 1, FtfError::kInvalidComposite},
    {"truncated contour", {0x80, 0x00, 0x00, 0x04, 0x00}, 1, FtfError::kInvalidComposite},
    {"truncated reference values", {0x01, 0x00, 0x01}, 1, FtfError::kInvalidComposite},
    {"glyph index of five bytes", {0x05, 0, 0, 0, 0, 0, 0}, 1, FtfError::kInvalidComposite},
    {"anchor index past the anchors",
     {0x80, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0x81, 1}, 1, FtfError::kInvalidComposite},
    {"move edit past the points", referenceRecord(0, 0, {}, {0x00, 0x01, 0xB9, 0, 1}), 1,
     FtfError::kInvalidComposite},
    {"missing edit entry", {0x01, 0x00, 0x80}, 1, FtfError::kInvalidComposite},
};

TEST(FtfGlyphDecoder, RefusesBadRecordsWithTheirErrorCodes)
{
    for (const ErrorCase& c : kErrorCases) {
        SCOPED_TRACE(c.name);
        Fixture fixture;
        // Two empty records pad the face to the header's four glyphs, so only each case's own
        // index decides the range.
        fixture.records = {squareRecord(0, 0, 512, 512), c.record, {}, {}};
        FtfGlyphDecoder decoder;
        ASSERT_EQ(fixture.init(decoder), FtfError::kOk);
        FtfOutline out;
        EXPECT_EQ(decoder.ftf_read_simple_glyph(c.glyph, scale16(), out), c.error);
    }
}

TEST(FtfGlyphDecoder, CopyEditWithoutNeighbourIsRefused)
{
    // A one-point part: the copy edit of point 0 has no neighbour to copy from.
    Bytes single;
    ContourItem part;
    part.points = {{0, 0}};
    part.tags = {1};
    ftftest::writeContour(single, part, kW, false);
    Fixture fixture;
    fixture.records = {single.data(), referenceRecord(0, 0, {}, {0x00, 0x01, 0x00})};
    FtfGlyphDecoder decoder;
    ASSERT_EQ(fixture.init(decoder), FtfError::kOk);
    FtfOutline out;
    EXPECT_EQ(decoder.ftf_read_simple_glyph(1, scale16(), out), FtfError::kInvalidComposite);
}

TEST(FtfGlyphDecoder, DeepReferenceChainsEndInAnError)
{
    Fixture fixture;
    fixture.header.glyphCount = 40;
    fixture.records.push_back(squareRecord(0, 0, 64, 64));
    // Glyph g references g − 1, so reading glyph g walks g levels down to the square.
    for (uint32_t g = 1; g < 40; ++g) fixture.records.push_back(referenceRecord(g - 1, 0, {}));
    FtfGlyphDecoder decoder;
    ASSERT_EQ(fixture.init(decoder), FtfError::kOk);
    FtfOutline out;
    // A chain exactly kMaxReferenceDepth levels deep still decodes; glyph 39 needs 39 levels and
    // is refused.
    EXPECT_EQ(decoder.ftf_read_simple_glyph(FtfGlyphDecoder::kMaxReferenceDepth, scale16(), out),
              FtfError::kOk);
    EXPECT_EQ(decoder.ftf_read_simple_glyph(39, scale16(), out), FtfError::kInvalidComposite);
}

TEST(FtfGlyphDecoder, ExponentialReferencesAreCapped)
{
    // Each glyph references the one below it eight times: 8^k parts without a cap.
    Fixture fixture;
    fixture.header.glyphCount = 12;
    fixture.records.push_back(squareRecord(0, 0, 64, 64));
    for (uint32_t g = 1; g < 12; ++g) {
        Bytes out;
        // Only the last of the eight items has more set to false, which ends the record.
        for (int i = 0; i < 8; ++i) ftftest::writeReference(out, g - 1, 1, 0, {}, kW, kW, i < 7);
        fixture.records.push_back(out.data());
    }
    FtfGlyphDecoder decoder;
    ASSERT_EQ(fixture.init(decoder), FtfError::kOk);
    FtfOutline out;
    // Without a cap, glyph 11 would expand to 8^11 square parts, over eight billion.
    EXPECT_EQ(decoder.ftf_read_simple_glyph(11, scale16(), out), FtfError::kInvalidComposite);
}

// Glyph 0 empty; each glyph above it references the one below fifty times.
std::vector<std::vector<uint8_t>> fiftyWideSixteenDeep()
{
    // Glyph 0 is empty, so the walk never yields a point, and only the visit limit can end the
    // 50^16 visits.
    std::vector<std::vector<uint8_t>> records{{}};
    for (uint32_t g = 1; g <= 16; ++g) {
        Bytes out;
        for (int i = 0; i < 50; ++i) ftftest::writeReference(out, g - 1, 1, 0, {}, kW, kW, i < 49);
        records.push_back(out.data());
    }
    return records;
}

// Glyph 0 a square; each glyph above it references the one below scaled by 32767/64 on
// both axes, so the matrix grows by 2^9 a level.
std::vector<std::vector<uint8_t>> scaledChain(uint32_t levels)
{
    std::vector<std::vector<uint8_t>> records{squareRecord(0, 0, 512, 512)};
    for (uint32_t g = 1; g <= levels; ++g) {
        // Mask 0x09 with two values of 32767 applies the 32767/64 scale, about 511.98, on both
        // axes, so five levels multiply by about 2^45 and seven by about 2^63.
        records.push_back(referenceRecord(g - 1, 0x09, {32767, 32767}));
    }
    return records;
}

struct HostileCase {
    const char* name;
    std::vector<std::vector<uint8_t>> records;
    int64_t ascender;  // 26.6, of the scale the top glyph is read at
    int error;
};

const HostileCase kHostileCases[] = {
    {"fifty references at each of sixteen levels ending in empty glyphs",
     fiftyWideSixteenDeep(), 800, FtfError::kInvalidComposite},
    {"seven levels of large transforms overflow their composition", scaledChain(7), 800,
     FtfError::kInvalidComposite},
    {"five levels of large transforms overflow the scaling to pixels", scaledChain(5), 800,
     FtfError::kInvalidComposite},
    {"a negative ascender places the glyph below the baseline", scaledChain(0), -800,
     FtfError::kOk},
};

TEST(FtfGlyphDecoder, HostileRecordsAreRefusedWithinBoundedWork)
{
    for (const HostileCase& c : kHostileCases) {
        SCOPED_TRACE(c.name);
        Fixture fixture;
        // glyphCount follows the records, so the glyph read, count − 1, is the top of each chain.
        fixture.header.glyphCount = static_cast<uint32_t>(c.records.size());
        fixture.records = c.records;
        FtfGlyphDecoder decoder;
        ASSERT_EQ(fixture.init(decoder), FtfError::kOk);
        FtfScale scale = scale16();
        scale.ascender = c.ascender;
        FtfOutline out;
        EXPECT_EQ(decoder.ftf_read_simple_glyph(fixture.header.glyphCount - 1, scale, out),
                  c.error);
        // Every case, whether it fails or not, must stay within the decoder's visit budget,
        // measured here by the locator's calls.
        EXPECT_LE(*fixture.lookups, FtfGlyphDecoder::kMaxRecordVisits);
    }
}

struct HeaderCase {
    const char* name;
    void (*change)(ftftest::HeaderFields&);
    int error;
};

// A shift of 9 with 1024 units per em fails because 1 << 9 is 512; the last case spans ppem 8 to
// 200, which needs 193 mode bytes, and gives none.
const HeaderCase kHeaderCases[] = {
    {"valid", [](ftftest::HeaderFields&) {}, FtfError::kOk},
    {"units per em not a power of two", [](ftftest::HeaderFields& h) { h.unitsPerEm = 1000; },
     FtfError::kInvalidPpem},
    {"units per em not 1 << k", [](ftftest::HeaderFields& h) { h.shift = 9; },
     FtfError::kInvalidPpem},
    {"version", [](ftftest::HeaderFields& h) { h.version = 0x00020000; },
     FtfError::kInvalidVersion},
    {"value width 3", [](ftftest::HeaderFields& h) { h.valueWidth = 3; },
     FtfError::kInvalidGlyphFormat},
    {"coordinate width 0", [](ftftest::HeaderFields& h) { h.coordWidth = 0; },
     FtfError::kInvalidGlyphFormat},
    {"maximum ppem below minimum",
     [](ftftest::HeaderFields& h) {
         h.minPpem = 9;
         h.maxPpem = 8;
     },
     FtfError::kInvalidPpem},
    {"per-ppem table shorter than its range",
     [](ftftest::HeaderFields& h) {
         h.maxPpem = 200;
         h.ppemModes = {};
     },
     FtfError::kInvalidComposite},
};

TEST(FtfGlyphDecoder, HeaderIsValidated)
{
    for (const HeaderCase& c : kHeaderCases) {
        SCOPED_TRACE(c.name);
        Fixture fixture;
        c.change(fixture.header);
        fixture.records = {squareRecord(0, 0, 64, 64)};
        FtfGlyphDecoder decoder;
        EXPECT_EQ(fixture.init(decoder), c.error);
        FtfOutline out;
        // A face whose init failed must also refuse to decode glyphs.
        if (c.error != FtfError::kOk) {
            EXPECT_NE(decoder.ftf_read_simple_glyph(0, scale16(), out), FtfError::kOk);
        }
    }
}

struct SnapCase {
    const char* name;
    bool anchor;
    int mx;
    uint8_t tag;
    int x;
    int expected;
};

// In 26.6 units of 64 per pixel, edge snapping takes 100 to 128, 90 to 64 and −90 to −64, the
// nearer multiples of 64; centring takes 100 to 64 + 32 = 96.
const SnapCase kSnapCases[] = {
    {"force 2 centres every point", false, 0x80, 0, 100, 96},
    {"force 1 centres anchors", true, 0x40, 0, 100, 96},
    {"force 1 leaves other points", false, 0x40, 1, 100, 100},
    {"nearest edge up", false, 0x30, 1, 100, 128},
    {"nearest edge down", false, 0x30, 1, 90, 64},
    {"centre", false, 0x28, 1, 100, 96},
    {"tag bit 0 clear: no snap", false, 0x30, 2, 100, 100},
    {"not enabled", false, 0x10, 1, 100, 100},
    {"negative coordinate to edge", false, 0x30, 1, -90, -64},
};

TEST(FtfGlyphDecoder, SnapsPointsByHintMode)
{
    for (const SnapCase& c : kSnapCases) {
        SCOPED_TRACE(c.name);
        FtfPoint x{c.x, 0};
        // The x mode is mx and the y mode is 0, so only x may move; the call is static and needs
        // no face.
        FtfGlyphDecoder::ftf_snap_point(c.anchor, c.mx, 0, c.tag, x);
        EXPECT_EQ(x.x, c.expected);
        EXPECT_EQ(x.y, 0);
        // The y axis reads the same modes from the low bits and tag bit 1.
        const int my = (c.mx >> 6 << 6) | (((c.mx >> 3) & 7));
        // tagY swaps tag bits 0 and 1, so 1 becomes 2 and 2 becomes 1; my above keeps the top two
        // mode bits and moves bits 3–5 down to bits 0–2, turning 0x30 into 0x06.
        const uint8_t tagY = static_cast<uint8_t>(((c.tag & 1) << 1) | ((c.tag & 2) >> 1));
        FtfPoint y{0, c.x};
        FtfGlyphDecoder::ftf_snap_point(c.anchor, 0, my, tagY, y);
        EXPECT_EQ(y.y, c.expected);
    }
}

struct HintCase {
    const char* name;
    int ppem;
    std::vector<uint8_t> glyphHints;
    int expectedX;  // snapped anchor (at 12.5 x ppem) plus its snapped offset of 0
};

TEST(FtfGlyphDecoder, ChoosesHintModesByPpemAndGlyph)
{
    // Per-ppem bytes for 10..12: centre every point on x at 10, nothing at 11, edges at 12.
    const HintCase cases[] = {
        {"below the minimum uses the first byte", 8, {}, 96 + 32},
        {"at the minimum", 10, {}, 96 + 32},
        {"mode 0", 11, {}, 137},
        {"above the maximum uses the last byte", 14, {}, 192},
        {"per-glyph x override at small sizes", 11, {0x40 | 20}, 160 + 32},
        {"per-glyph y override clears x", 10, {0x80 | 20}, 125},
        {"per-glyph y override above its threshold keeps the ppem byte", 10, {0x80 | 5}, 128},
    };
    // At 10 ppem the anchor lands at 200 × 10 × 64 / 1024 = 125, is centred to 96, and its zero
    // offset is centred to 32, giving 128. At 11 ppem mode 0 leaves 137.5 as 137. At 14 the
    // anchor, 175, goes to the nearer edge, 192. The per-glyph byte 0x40 | 20 centres 137 to 160
    // at 11 ppem; 0x80 | 20 at 10 ppem drops the x centring, so 125 stays, while 0x80 | 5 leaves
    // the ppem byte in force.
    for (const HintCase& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture fixture;
        fixture.header.minPpem = 10;
        fixture.header.maxPpem = 12;
        fixture.header.ppemModes = {0x80, 0x00, 0x30};
        fixture.header.firstHinted = 0;
        fixture.header.glyphHints = c.glyphHints;
        ContourItem part;
        part.anchors = {{200, 0}};
        part.points = {{0, 0}};
        // Both tags have bit 0 set, so both the anchor and its point may snap on x.
        part.tags = {0x01, 1};
        part.anchorOf = {0};
        Bytes record;
        ftftest::writeContour(record, part, kW, false);
        fixture.records = {record.data()};
        FtfGlyphDecoder decoder;
        ASSERT_EQ(fixture.init(decoder), FtfError::kOk);
        FtfScale s = scale16();
        // Both axes take the case's ppem, which also sets how many 26.6 units one font unit
        // covers.
        s.xPpem = s.yPpem = c.ppem;
        FtfOutline out;
        ASSERT_EQ(decoder.ftf_read_simple_glyph(0, s, out), FtfError::kOk);
        ASSERT_EQ(out.points.size(), 1u);
        EXPECT_EQ(out.points[0].x, c.expectedX);
    }
}

}  // namespace

/*
 * Decodes glyphs in the ftf format into 26.6 outlines. ftf_init_face parses the header table and
 * keeps the glyph data along with a locator that maps a glyph to its record. ftf_read_simple_glyph
 * first has decode walk a record's items, each either a contour part or a reference to another
 * glyph placed by a transform and optionally edited, recursing under depth, visit, byte, point and
 * part budgets. It then scales every part to pixels, snaps points by the hint modes, adds relative
 * points to their anchors and flattens the parts into points, tags and contour ends. ByteReader
 * and Checked each record a failed read or an overflow in one flag, which is checked after a group
 * of steps.
 */
#include "engine/scene/FtfGlyphDecoder.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace engine {

namespace {

constexpr uint32_t kVersion = 0x00010000;
// Item head bits: kItemContour picks a contour part over a glyph reference, and kItemMore says
// another item follows in the record.
constexpr uint8_t kItemContour = 0x80;
constexpr uint8_t kItemMore = 0x40;
constexpr uint8_t kTagEndsContour = 0x80;
constexpr int kTransformValues = 7;
// Hint modes that the per-glyph byte forces at small sizes: centre on x only, on y only.
constexpr int kSmallXMode = 0x28;
constexpr int kSmallYMode = 0x05;
// The farthest a finished point may lie from the origin (26.6): the rasteriser and the
// coverage box work in 32 bits, and no glyph at any size the engine draws comes near.
constexpr int64_t kMaxCoordinate = int64_t{1} << 30;

// Bounds-checked big-endian reader over one table or record; any read past the end sets
// failed and yields 0, so a caller checks once after a group of reads.
class ByteReader {
public:
    ByteReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    uint32_t u8() { return take(1) ? data_[pos_ - 1] : 0; }
    uint32_t u16()
    {
        return take(2) ? (uint32_t(data_[pos_ - 2]) << 8) | data_[pos_ - 1] : 0;
    }
    uint32_t u32()
    {
        if (!take(4)) return 0;
        const uint8_t* b = data_ + pos_ - 4;
        return (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | b[3];
    }
    // A signed value of width 1 (int8) or 2 (int16).
    int64_t value(int width)
    {
        if (width == 1) return static_cast<int8_t>(u8());
        return static_cast<int16_t>(u16());
    }
    uint32_t index(int bytes)
    {
        uint32_t v = 0;
        for (int i = 0; i < bytes; ++i) v = (v << 8) | u8();
        return v;
    }
    const uint8_t* bytes(size_t n) { return take(n) ? data_ + pos_ - n : nullptr; }
    bool failed() const { return failed_; }

private:
    bool take(size_t n)
    {
        // Compared as n > size_ - pos_ because pos_ never passes size_, so the subtraction cannot
        // wrap where pos_ + n could. Once failed, every later read fails too.
        if (failed_ || n > size_ - pos_) {
            failed_ = true;
            return false;
        }
        pos_ += n;
        return true;
    }

    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
    bool failed_ = false;
};

// 64-bit arithmetic on values a record gave: an operation whose result does not fit is noted
// (and yields 0) instead of wrapping, so a caller checks once after a group of operations.
class Checked {
public:
    int64_t add(int64_t x, int64_t y)
    {
        int64_t r = 0;
        if (__builtin_add_overflow(x, y, &r)) overflowed_ = true;
        return overflowed_ ? 0 : r;
    }
    int64_t mul(int64_t x, int64_t y)
    {
        int64_t r = 0;
        if (__builtin_mul_overflow(x, y, &r)) overflowed_ = true;
        return overflowed_ ? 0 : r;
    }
    int64_t neg(int64_t x) { return mul(x, -1); }
    // x * 2^k for 0 <= k < 32 (a left shift of a negative value is not defined).
    int64_t shl(int64_t x, int k) { return mul(x, int64_t{1} << k); }
    bool overflowed() const { return overflowed_; }

private:
    bool overflowed_ = false;
};

// r applied inside t: the transform of a referenced glyph placed by r in a glyph drawn with t.
// offsetScale is 64 when r's offsets are still in font units, 1 when already multiplied. False
// when a value does not fit: a chain of large transforms grows without limit.
bool compose(const FtfTransform& r, const FtfTransform& t, int64_t offsetScale,
             FtfTransform& out)
{
    // Fixed point with 64 as 1.0: r.a = 128 inside t.a = 64 gives (128 * 64) >> 6 = 128. m is
    // filled completely before out is written, so out may be r or t itself, as applyEdit uses it.
    Checked k;
    FtfTransform m;
    m.s = k.mul(t.s, r.s) >> 6;
    m.a = k.add(k.mul(r.a, t.a) >> 6, k.mul(r.b, t.c) >> 6);
    m.b = k.add(k.mul(r.a, t.b) >> 6, k.mul(r.b, t.d) >> 6);
    m.c = k.add(k.mul(r.c, t.a) >> 6, k.mul(r.d, t.c) >> 6);
    m.d = k.add(k.mul(r.c, t.b) >> 6, k.mul(r.d, t.d) >> 6);
    const int64_t re = k.mul(offsetScale, r.e);
    const int64_t rf = k.mul(offsetScale, r.f);
    m.e = k.add(t.e, k.add(k.mul(re, t.a) >> 6, k.mul(rf, t.c) >> 6));
    m.f = k.add(t.f, k.add(k.mul(re, t.b) >> 6, k.mul(rf, t.d) >> 6));
    if (k.overflowed()) return false;
    out = m;
    return true;
}

// The values a mask selects, in the order a, b, c, d, e, f, s; e and f use the coordinate
// width, the others the value width.
void readMaskedTransform(ByteReader& in, uint32_t mask, int valueWidth, int coordWidth,
                         FtfTransform& t)
{
    // Bit i selects field i, and unselected fields keep what t held. Bit 7 is left to decode,
    // where it says edit entries follow.
    int64_t* fields[kTransformValues] = {&t.a, &t.b, &t.c, &t.d, &t.e, &t.f, &t.s};
    for (int i = 0; i < kTransformValues; ++i) {
        if (mask & (1u << i)) {
            const bool offset = i == 4 || i == 5;
            *fields[i] = in.value(offset ? coordWidth : valueWidth);
        }
    }
}

bool readContourPart(ByteReader& in, int coordWidth, const FtfTransform& t, FtfPart& part,
                     size_t& points)
{
    // A one-byte count and a two-byte count. Their sum is charged to the glyph's point budget
    // before the resize, so an oversized count fails before anything is allocated.
    part.a = static_cast<int>(in.u8());
    part.p = static_cast<int>(in.u16());
    const int total = part.a + part.p;
    points += static_cast<size_t>(total);
    if (points > FtfGlyphDecoder::kMaxPoints) return false;
    part.points.resize(static_cast<size_t>(total));
    for (FtfPoint& pt : part.points) {
        pt.x = in.value(coordWidth);
        pt.y = in.value(coordWidth);
    }
    const uint8_t* tags = in.bytes(static_cast<size_t>(total));
    if (tags != nullptr) part.tags.assign(tags, tags + total);
    // With both counts nonzero, each later point carries one byte naming one of the first part.a
    // points. A name at or past part.a rejects the part.
    if (part.a > 0 && part.p > 0) {
        const uint8_t* anchors = in.bytes(static_cast<size_t>(part.p));
        if (anchors == nullptr) return false;
        part.anchorIndices.assign(anchors, anchors + part.p);
        for (uint8_t index : part.anchorIndices) {
            if (index >= part.a) return false;
        }
    }
    part.transform = t;
    return !in.failed();
}

// One edit entry applied to the referenced glyph's parts; false when the entry is truncated
// or names a point outside its part.
bool applyEdit(ByteReader& in, int valueWidth, int coordWidth, std::vector<FtfPart>& parts,
               bool& more, size_t& points)
{
    // First byte: the low six bits name the part, bit 6 adds a second byte as its high bits, and
    // bit 7 says another entry follows. Second byte: the top three bits choose a transform change,
    // bit 4 flips direction, bit 3 widens point indices, and the low three bits count point edits.
    // For example, 0x83 then 0x42 targets part 3, changes a, makes two point edits and promises
    // another entry.
    const uint32_t first = in.u8();
    uint32_t target = first & 0x3F;
    if (first & 0x40) target |= in.u8() << 8;
    more = (first & 0x80) != 0;
    const uint32_t b = in.u8();
    if (in.failed()) return false;

    FtfTransform change;
    bool changed = true;
    switch (b >> 5) {
        case 2: change.a = in.value(valueWidth); break;
        case 3: change.d = in.value(valueWidth); break;
        case 4: change.e = in.value(coordWidth) * 64; break;
        case 5: change.f = in.value(coordWidth) * 64; break;
        case 6: change.s = in.value(valueWidth); break;
        case 7:
            readMaskedTransform(in, in.u8(), valueWidth, coordWidth, change);
            change.e *= 64;
            change.f *= 64;
            break;
        default: changed = false; break;
    }
    // An entry naming a missing part is still read through, so the reader stays in step with the
    // record, but it changes nothing.
    FtfPart* part = target < parts.size() ? &parts[target] : nullptr;
    if (part != nullptr) {
        if (b & 0x10) part->reverse = !part->reverse;
        if (changed && !compose(change, part->transform, 1, part->transform)) return false;
    }

    const int edits = static_cast<int>(b & 7);
    for (int n = 0; n < edits; ++n) {
        const uint32_t pb = in.u8();
        uint32_t i = pb & 0x0F;
        if (b & 0x08) i |= in.u8() << 8;
        int64_t x = 0, y = 0;
        // Operands by point byte: 0x80-0x8F and 0xC0 and up read x and y, the 0x90s read x only,
        // the 0xA0s y only, and the 0xB0s one value for both; anything below 0x80 reads none. The
        // operation is pb >> 6 and the point index is the low four bits.
        if (pb >= 0xC0 || (pb >= 0x80 && pb < 0x90)) {
            x = in.value(coordWidth);
            y = in.value(coordWidth);
        } else if (pb >= 0x90 && pb < 0xA0) {
            x = in.value(coordWidth);
        } else if (pb >= 0xA0 && pb < 0xB0) {
            y = in.value(coordWidth);
        } else if (pb >= 0xB0 && pb < 0xC0) {
            x = y = in.value(coordWidth);
        }
        if (in.failed()) return false;
        if (part == nullptr) continue;

        const uint32_t a = static_cast<uint32_t>(part->a);
        const uint32_t total = a + static_cast<uint32_t>(part->p);
        const uint8_t flagTag = (pb >> 4) & 1;
        switch (pb >> 6) {
            case 1:  // set tag
                if (i >= total) return false;
                part->tags[i] = flagTag;
                break;
            case 2: {  // move
                if (i >= total) return false;
                Checked k;
                const int64_t movedX = k.add(part->points[i].x, x);
                const int64_t movedY = k.add(part->points[i].y, y);
                if (k.overflowed()) return false;
                part->points[i].x = movedX;
                part->points[i].y = movedY;
                break;
            }
            case 0: {  // copy from a neighbour
                // Copy works only among the later points. The first of them copies its successor;
                // every other point copies its predecessor.
                if (i < a || i >= total) return false;
                const uint32_t from = i == a ? i + 1 : i - 1;
                if (from < a || from >= total) return false;
                part->tags[i] = part->tags[from];
                part->points[i] = part->points[from];
                if (a > 0) part->anchorIndices[i - a] = part->anchorIndices[from - a];
                break;
            }
            default: {  // insert an outline point after i
                // The new point takes the anchor of point i when bit 5 is set, otherwise that of
                // the next later point, wrapping to the first. Each insert costs one point of the
                // budget.
                if (i < a || i >= total || ++points > FtfGlyphDecoder::kMaxPoints) return false;
                const size_t j = i - a;
                part->points.insert(part->points.begin() + i + 1, FtfPoint{x, y});
                part->tags.insert(part->tags.begin() + i + 1, flagTag);
                if (a > 0) {
                    const size_t next = j + 1 < part->anchorIndices.size() ? j + 1 : 0;
                    const uint8_t anchor =
                        (pb & 0x20) ? part->anchorIndices[j] : part->anchorIndices[next];
                    part->anchorIndices.insert(part->anchorIndices.begin() + j + 1, anchor);
                }
                part->p += 1;
                break;
            }
        }
    }
    return true;
}

// 26.6 helpers for the snap: the pixel centre below x, and the nearest pixel edge.
int64_t pixelCentre(int64_t v) { return (v & ~int64_t(63)) | 32; }
// nearestEdge(100) = 132 & ~63 = 128, while pixelCentre(100) = 96. Near INT64_MAX it floors rather
// than add 32 past the limit.
int64_t nearestEdge(int64_t v)
{
    return v > INT64_MAX - 32 ? v & ~int64_t(63) : (v + 32) & ~int64_t(63);
}

// force 2 centres every point and force 1 centres only anchors. Otherwise a point moves only when
// its tag bit and the mode's enable bit are both set, with kind choosing centre (1) or nearest
// edge (2); any other combination leaves it unchanged.
int64_t snapAxis(int64_t v, bool anchor, int force, bool tagAllows, bool enabled, int kind)
{
    if (force == 2 || (anchor && force == 1)) return pixelCentre(v);
    if (tagAllows && enabled) {
        if (kind == 2) return nearestEdge(v);
        if (kind == 1) return pixelCentre(v);
    }
    return v;
}

}  // namespace

int FtfGlyphDecoder::ftf_init_face(const uint8_t* header, size_t headerSize,
                                   std::vector<uint8_t> glyphData, GlyphLocator locator,
                                   const FaceMetrics& metrics)
{
    // Header layout: u32 version, u32 glyph count, u16 units per em, u8 shift, u8 widths (high
    // nibble values, low nibble coordinates), i16 origin x and y, u8 minimum and maximum ppem, one
    // mode byte per ppem in that range, then a u32 hinted count and, when nonzero, a u32 first
    // hinted glyph and that many bytes. ready_ is cleared first so a failed call leaves the
    // decoder refusing every glyph.
    ready_ = false;
    if (header == nullptr) return FtfError::kInvalidComposite;
    ByteReader in(header, headerSize);
    const uint32_t version = in.u32();
    glyphCount_ = in.u32();
    const uint32_t units = in.u16();
    const uint32_t shift = in.u8();
    const uint32_t widths = in.u8();
    originX_ = static_cast<int16_t>(in.u16());
    originY_ = static_cast<int16_t>(in.u16());
    minPpem_ = static_cast<int>(in.u8());
    maxPpem_ = static_cast<int>(in.u8());
    if (in.failed()) return FtfError::kInvalidComposite;
    if (maxPpem_ < minPpem_) return FtfError::kInvalidPpem;
    const uint8_t* modes = in.bytes(static_cast<size_t>(maxPpem_ - minPpem_ + 1));
    const uint32_t hinted = in.u32();
    const uint32_t first = hinted > 0 ? in.u32() : 0;
    const uint8_t* hints = hinted > 0 ? in.bytes(hinted) : nullptr;
    if (in.failed()) return FtfError::kInvalidComposite;

    // Units must be 2^shift, so >> shift divides by the em; units 2048 needs shift 11. Truncation
    // is reported before any of these checks.
    if (units != (1u << (shift & 31))) return FtfError::kInvalidPpem;
    if (version != kVersion) return FtfError::kInvalidVersion;
    valueWidth_ = static_cast<int>(widths >> 4);
    coordWidth_ = static_cast<int>(widths & 15);
    if ((valueWidth_ != 1 && valueWidth_ != 2) || (coordWidth_ != 1 && coordWidth_ != 2)) {
        return FtfError::kInvalidGlyphFormat;
    }

    unitsPerEm_ = static_cast<int>(units);
    shift_ = static_cast<int>(shift & 31);
    ppemModes_.assign(modes, modes + (maxPpem_ - minPpem_ + 1));
    firstHinted_ = first;
    // First 0xFFFFFFFF with 2 hinted glyphs ends at 2^32. With no hinted glyphs, hintModes never
    // reaches this range, since it tests glyphHints_ for emptiness first.
    lastHinted_ = uint64_t(first) + hinted - 1;  // 64-bit: a range past 2^32 stays ordered
    glyphHints_.assign(hints, hints + (hints != nullptr ? hinted : 0));
    glyphData_ = std::move(glyphData);
    locator_ = std::move(locator);
    metrics_ = metrics;
    ready_ = true;
    return FtfError::kOk;
}

// Returns the same box for every glyph: one em wide, from the descender up one em. Units 1024 and
// descender -256 give 0, -256, 1024, 768.
void FtfGlyphDecoder::ftf_read_glyph_header(int& xMin, int& yMin, int& xMax, int& yMax) const
{
    xMin = 0;
    xMax = unitsPerEm_;
    yMin = metrics_.descender;
    yMax = unitsPerEm_ + metrics_.descender;
}

// What one glyph's decode has spent so far, over all the records its references visit.
struct FtfGlyphDecoder::Budget {
    int visits = 0;
    size_t bytes = 0;
    size_t points = 0;
};

int FtfGlyphDecoder::ftf_decode_glyph(std::vector<FtfPart>& list, const FtfTransform& t,
                                      uint32_t glyph) const
{
    // A fresh budget per glyph. A decoder whose init failed or never ran refuses every glyph.
    if (!ready_) return FtfError::kInvalidGlyphFormat;
    Budget budget;
    return decode(list, t, glyph, 0, budget);
}

int FtfGlyphDecoder::decode(std::vector<FtfPart>& list, const FtfTransform& t, uint32_t glyph,
                            int depth, Budget& budget) const
{
    if (glyph >= glyphCount_) return FtfError::kInvalidGlyphIndex;
    if (depth > kMaxReferenceDepth) return FtfError::kInvalidComposite;
    // Counted before the record is looked at: references to empty records cost a visit too,
    // or 50 references at each of 16 levels would visit 50^16 of them.
    if (++budget.visits > kMaxRecordVisits) return FtfError::kInvalidComposite;
    uint32_t offset = 0, length = 0;
    if (!locator_ || !locator_(glyph, offset, length)) return FtfError::kInvalidComposite;
    // A zero-length record is an empty glyph and adds no parts. The bounds test subtracts so that
    // offset + length cannot wrap.
    if (length == 0) return FtfError::kOk;
    if (offset > glyphData_.size() || length > glyphData_.size() - offset) {
        return FtfError::kInvalidComposite;
    }
    budget.bytes += length;
    if (budget.bytes > kMaxRecordBytes) return FtfError::kInvalidComposite;

    ByteReader in(glyphData_.data() + offset, length);
    std::vector<FtfPart> parts;
    bool more = true;
    while (more) {
        const uint32_t head = in.u8();
        if (in.failed()) return FtfError::kInvalidComposite;
        more = (head & kItemMore) != 0;
        // Contour parts keep this level's transform t. A referenced glyph's parts were drawn with
        // t composed onto the reference's own transform.
        if (head & kItemContour) {
            FtfPart part;
            if (!readContourPart(in, coordWidth_, t, part, budget.points)) {
                return FtfError::kInvalidComposite;
            }
            parts.push_back(std::move(part));
            if (parts.size() > kMaxParts) return FtfError::kInvalidComposite;
            continue;
        }

        const int indexBytes = static_cast<int>(head & 7);
        if (indexBytes > 4) return FtfError::kInvalidComposite;
        const uint32_t target = in.index(indexBytes);
        const uint32_t mask = in.u8();
        FtfTransform r;
        readMaskedTransform(in, mask, valueWidth_, coordWidth_, r);
        if (in.failed()) return FtfError::kInvalidComposite;

        FtfTransform placed;
        // offsetScale is 64 because the offsets read from the record are in font units. Edits then
        // act on the referenced glyph's parts alone, numbered from 0 within it, before they join
        // this glyph.
        if (!compose(r, t, 64, placed)) return FtfError::kInvalidComposite;
        std::vector<FtfPart> referenced;
        const int error = decode(referenced, placed, target, depth + 1, budget);
        if (error != FtfError::kOk) return error;
        bool moreEdits = (mask & 0x80) != 0;
        while (moreEdits) {
            if (!applyEdit(in, valueWidth_, coordWidth_, referenced, moreEdits, budget.points)) {
                return FtfError::kInvalidComposite;
            }
        }
        for (FtfPart& part : referenced) parts.push_back(std::move(part));
        if (parts.size() > kMaxParts) return FtfError::kInvalidComposite;
    }
    // Reached only when the whole record decoded, so a failure leaves the caller's list as it was
    // passed in.
    for (FtfPart& part : parts) list.push_back(std::move(part));
    return FtfError::kOk;
}

void FtfGlyphDecoder::hintModes(uint32_t glyph, int xPpem, int yPpem, int& mx, int& my) const
{
    auto modeFor = [this](int ppem) {
        // A ppem outside the table uses its nearest end. With range 8 to 20, ppem 6 takes entry 0
        // and ppem 30 takes entry 12.
        const int index = std::clamp(ppem - minPpem_, 0, maxPpem_ - minPpem_);
        return static_cast<int>(ppemModes_[static_cast<size_t>(index)]);
    };
    mx = modeFor(xPpem);
    my = modeFor(yPpem);
    if (glyphHints_.empty() || glyph < firstHinted_ || glyph > lastHinted_) return;
    // Per-glyph byte: the low six bits are a ppem threshold. Bit 6 forces x-only centring at or
    // below it on x; bit 7 forces y-only centring at or below it on y and restores the table's
    // modes above it, undoing bit 6. With 0xCA, threshold 10, x ppem 8 and y ppem 12 end with the
    // table's modes.
    const int g = glyphHints_[glyph - firstHinted_];
    const int threshold = g & 63;
    if ((g & 0x40) && xPpem <= threshold) {
        mx = kSmallXMode;
        my = 0;
    }
    if (g & 0x80) {
        if (yPpem <= threshold) {
            mx = 0;
            my = kSmallYMode;
        } else {
            mx = modeFor(xPpem);
            my = modeFor(yPpem);
        }
    }
}

// Hint mode byte: bits 6-7 force (2 centres every point, 1 every anchor); for x, bit 5
// enables and bits 3-4 choose 1 centre / 2 nearest edge for points whose tag bit 0 is set;
// for y, bit 2 enables and bits 0-1 choose the same for tag bit 1.
void FtfGlyphDecoder::ftf_snap_point(bool anchor, int mx, int my, uint8_t tag, FtfPoint& point)
{
    // kSmallXMode 0x28 has force 0, enable bit 5 and kind (0x28 >> 3) & 3 = 1, centring x for
    // points with tag bit 0. kSmallYMode 0x05 does the same on y for tag bit 1.
    point.x = snapAxis(point.x, anchor, mx >> 6, (tag & 1) != 0, (mx & 0x20) != 0, (mx >> 3) & 3);
    point.y = snapAxis(point.y, anchor, my >> 6, (tag & 2) != 0, (my & 0x04) != 0, my & 3);
}

int FtfGlyphDecoder::ftf_read_simple_glyph(uint32_t glyph, const FtfScale& scale,
                                           FtfOutline& out) const
{
    out = FtfOutline();
    std::vector<FtfPart> parts;
    const int error = ftf_decode_glyph(parts, FtfTransform(), glyph);
    if (error != FtfError::kOk) return error;

    // Font units times a transform value (64 = 1.0) times ppem, shifted right by shift_, give 26.6
    // pixels. With no origin or offset, units 1024, ppem 16, x 512 and a 64 give (512 * 64 * 16)
    // >> 10 = 512, which is 8 pixels. y is negated and measured from the ascender, floored to a
    // whole pixel.
    int64_t xs = scale.xPpem;
    int64_t ys = scale.yPpem;
    int64_t ascender = scale.ascender & ~int64_t(63);
    if (scale.noScale) {
        xs = ys = metrics_.unitsPerEm / 64;
        ascender = metrics_.ascender;
    }
    const int k = shift_;

    Checked m;
    for (FtfPart& part : parts) {
        const FtfTransform& t = part.transform;
        const int64_t a = m.mul(t.a, xs), c = m.mul(t.c, xs);
        const int64_t b = m.neg(m.mul(t.b, ys)), d = m.neg(m.mul(t.d, ys));
        const int64_t e = m.add(m.mul(m.mul(64, xs), originX_), m.mul(t.e, xs));
        const int64_t f = m.add(m.add(m.shl(ascender, k), m.neg(m.mul(m.mul(64, ys), originY_))),
                                m.neg(m.mul(t.f, ys)));
        // When the first range is empty, every point is absolute. Otherwise only the first part.a
        // points are absolute; the later ones are offsets scaled by s and added to their anchor
        // further down.
        const int absolute = part.a == 0 ? part.a + part.p : part.a;
        for (int i = 0; i < absolute; ++i) {
            FtfPoint& pt = part.points[static_cast<size_t>(i)];
            const int64_t x = pt.x, y = pt.y;
            pt.x = m.add(e, m.add(m.mul(x, a), m.mul(y, c))) >> k;
            pt.y = m.add(f, m.add(m.mul(x, b), m.mul(y, d))) >> k;
        }
        if (part.a > 0) {
            const int64_t sx = m.mul(t.s, xs);
            const int64_t sy = m.neg(m.mul(t.s, ys));
            for (int i = part.a; i < part.a + part.p; ++i) {
                FtfPoint& pt = part.points[static_cast<size_t>(i)];
                pt.x = m.mul(sx, pt.x) >> k;
                pt.y = m.mul(sy, pt.y) >> k;
            }
        }
        if (m.overflowed()) return FtfError::kInvalidComposite;
    }
    // A 26.6 advance: em 1000, ppem 16 and 600 units give 16 * 64 * 600 / 1000 = 614, about 9.6
    // pixels.
    out.advanceX = metrics_.unitsPerEm != 0
                       ? m.mul(m.mul(xs, 64), scale.advanceUnits) / metrics_.unitsPerEm
                       : 0;
    if (m.overflowed()) return FtfError::kInvalidComposite;

    if (!scale.noScale) {
        int mx = 0, my = 0;
        hintModes(glyph, scale.xPpem, scale.yPpem, mx, my);
        for (FtfPart& part : parts) {
            // First-range points snap as anchors by their own tags; each later offset snaps by its
            // anchor's tag.
            if (part.a == 0) continue;
            for (int i = 0; i < part.a; ++i) {
                ftf_snap_point(true, mx, my, part.tags[static_cast<size_t>(i)],
                               part.points[static_cast<size_t>(i)]);
            }
            for (int j = 0; j < part.p; ++j) {
                const uint8_t anchorTag = part.tags[part.anchorIndices[static_cast<size_t>(j)]];
                ftf_snap_point(false, mx, my, anchorTag,
                               part.points[static_cast<size_t>(part.a + j)]);
            }
        }
    }

    for (const FtfPart& part : parts) {
        // Only points from index part.a on are emitted, each plus its anchor when the part has
        // one, walked backwards when reverse is set. Only the low two tag bits, FreeType's curve
        // tag, pass on.
        if (part.transform.s == 0 || part.p == 0) continue;
        for (int n = 0; n < part.p; ++n) {
            const int j = part.reverse ? part.p - 1 - n : n;
            const size_t index = static_cast<size_t>(part.a + j);
            FtfPoint pt = part.points[index];
            if (part.a > 0) {
                const FtfPoint& anchor = part.points[part.anchorIndices[static_cast<size_t>(j)]];
                pt.x = m.add(pt.x, anchor.x);
                pt.y = m.add(pt.y, anchor.y);
                if (m.overflowed()) return FtfError::kInvalidComposite;
            }
            if (pt.x < -kMaxCoordinate || pt.x > kMaxCoordinate || pt.y < -kMaxCoordinate ||
                pt.y > kMaxCoordinate) {
                return FtfError::kInvalidComposite;
            }
            uint8_t tag = part.tags[index];
            if (n == part.p - 1) tag |= kTagEndsContour;
            out.points.push_back(pt);
            out.tags.push_back(static_cast<char>(tag & 3));
            if (tag & kTagEndsContour) {
                out.contourEnds.push_back(static_cast<short>(out.points.size() - 1));
            }
        }
    }
    if (out.points.size() > 0x7FFF) return FtfError::kInvalidComposite;  // the rasteriser's limit
    return FtfError::kOk;
}

}  // namespace engine

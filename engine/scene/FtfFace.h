#pragma once

#include "engine/scene/FtfGlyphDecoder.h"

#include <cstdint>
#include <memory>

struct FT_FaceRec_;

namespace engine {

// An 8-bit coverage image owned by whoever asked for it, with the glyph's placement.
struct GlyphImage {
    std::unique_ptr<uint8_t[]> pixels;  // width x rows bytes, null when empty
    int width = 0;
    int rows = 0;
    int left = 0;     // pixels from the pen to the image's left edge
    int top = 0;      // pixels from the baseline up to the image's top edge
    int advance = 0;  // pixels
};

// An opened face whose glyphs are stored in the "ftf" format ('head' glyphDataFormat 0x4654).
// Its tables are read through the font library's public interface and its outlines handed
// to the library's rasteriser; the library's own glyph loader never sees them.
class FtfFace {
public:
    static constexpr uint16_t kGlyphDataFormat = 0x4654;

    // null with error 0 for a face in another format; null with an FtfError code when the
    // face claims the format but its tables are unusable.
    static std::unique_ptr<FtfFace> ftf_init_face(FT_FaceRec_* face, int& error);

    // The glyph at the face's current pixel size, as an outline and as coverage.
    int loadOutline(uint32_t glyphIndex, FtfOutline& out) const;
    int renderGlyph(uint32_t glyphIndex, GlyphImage& out) const;

    const FtfGlyphDecoder& getDecoder() const { return decoder_; }

private:
    explicit FtfFace(FT_FaceRec_* face) : face_(face) {}

    FT_FaceRec_* face_;  // weak: the font that opened it outlives us
    FtfGlyphDecoder decoder_;
};

}  // namespace engine

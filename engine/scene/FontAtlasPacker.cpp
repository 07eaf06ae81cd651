/*
 * Packs glyph cells left to right in rows on one reused page buffer and zeroes it for each new
 * page. A batch (beginBatch, places, finishBatch) sends its touched rows through the upload
 * callback as one range.
 */
#include "engine/scene/FontAtlasPacker.h"

#include <algorithm>
#include <cstring>

namespace engine {

FontAtlasPacker::FontAtlasPacker(int bytesPerPixel)
    : data_(new uint8_t[static_cast<size_t>(kPageSize * kPageSize * bytesPerPixel)]),
      bytesPerPixel_(bytesPerPixel)
{
    reset();
}

void FontAtlasPacker::reset()
{
    std::memset(data_.get(), 0, static_cast<size_t>(getPageDataSize()));
    page_ = 0;
    originX_ = originY_ = lineHeight_ = startY_ = 0;
}

void FontAtlasPacker::startNewPage()
{
    // Before the buffer is zeroed, everything from the first unsent row to the page bottom is
    // sent, since those pixels are lost afterwards.
    if (upload_ && startY_ < kPageSize) upload_(page_, startY_, kPageSize - startY_, data_.get());
    std::memset(data_.get(), 0, static_cast<size_t>(getPageDataSize()));
    page_ += 1;
    originX_ = originY_ = lineHeight_ = startY_ = 0;
    if (start_) start_(page_, data_.get());
}

bool FontAtlasPacker::place(int width, int height, Slot& out)
{
    if (width <= 0 || height <= 0 || width > kPageSize || height > kPageSize) return false;
    if (originX_ + width > kPageSize) {
        originY_ += lineHeight_;
        lineHeight_ = 0;
        originX_ = 0;
    }
    // The cell's own height decides, so a glyph taller than the rest of its row still fits.
    if (originY_ + height > kPageSize) startNewPage();
    lineHeight_ = std::max(lineHeight_, height);
    out.page = page_;
    out.x = originX_;
    out.y = originY_;
    originX_ += width + kCellGap;
    return true;
}

void FontAtlasPacker::finishBatch()
{
    // The range ends below the open row's tallest cell; startY_ stays at that row's top, so the
    // row is sent again once later cells join it.
    const int end = std::min(kPageSize, originY_ + lineHeight_);
    if (upload_ && end > startY_) upload_(page_, startY_, end - startY_, data_.get());
    startY_ = originY_;
}

}  // namespace engine

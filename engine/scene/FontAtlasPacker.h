#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace engine {

// Packs glyph cells into rows of square pages and keeps the pixels of the page being filled.
// It knows nothing of GL: the atlas turns its two notifications into texture uploads.
class FontAtlasPacker {
public:
    static constexpr int kPageSize = 512;  // pixels, each side
    static constexpr int kCellGap = 1;     // pixels left free after each cell in a row

    struct Slot {
        int page = 0;
        int x = 0;  // top-left of the cell in the page, pixels
        int y = 0;
    };

    // Rows [fromRow, fromRow + rows) of page are final; pageData is the whole page buffer.
    using UploadRows = std::function<void(int page, int fromRow, int rows, const uint8_t* pageData)>;
    // A new, zeroed page begins.
    using StartPage = std::function<void(int page, const uint8_t* pageData)>;

    explicit FontAtlasPacker(int bytesPerPixel);

    void setUploadRows(UploadRows upload) { upload_ = std::move(upload); }
    void setStartPage(StartPage start) { start_ = std::move(start); }

    // Empties the page buffer and starts again at page 0.
    void reset();

    // Rows touched from here until finishBatch are uploaded together.
    void beginBatch() { startY_ = originY_; }
    void finishBatch();

    // Finds room for a cell, starting a row or a page when needed. A cell larger than a page
    // in either direction is refused (false, nothing moves).
    bool place(int width, int height, Slot& out);
    // A glyph with nothing to draw takes one pixel of the row.
    void skip() { originX_ += 1; }

    uint8_t* getPageData() { return data_.get(); }
    int getBytesPerPixel() const { return bytesPerPixel_; }
    int getPageDataSize() const { return kPageSize * kPageSize * bytesPerPixel_; }
    int getCurrentPage() const { return page_; }
    int getOriginX() const { return originX_; }
    int getOriginY() const { return originY_; }
    int getCurrentLineHeight() const { return lineHeight_; }

private:
    void startNewPage();

    std::unique_ptr<uint8_t[]> data_;  // owned page buffer
    int bytesPerPixel_;
    int page_ = 0;
    int originX_ = 0;     // pen in the page, pixels
    int originY_ = 0;
    int lineHeight_ = 0;  // tallest cell of the current row
    int startY_ = 0;      // first row not yet uploaded
    UploadRows upload_;
    StartPage start_;
};

}  // namespace engine

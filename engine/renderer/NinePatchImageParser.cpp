/*
 * Reads the cap insets of a nine-patch sprite frame from the alpha bytes of an RGBA8888 image. The
 * constructor or setSpriteFrameInfo stores the image, frame and rotation. parseCapInset then
 * checks the pixel format and that the frame lies in the image. It scans the frame's first row and
 * a marker column for a run of opaque pixels and turns the two runs into a rectangle in points.
 * Every read goes through alphaAt, so a scan that steps off the image reads transparent.
 */
#include "engine/renderer/NinePatchImageParser.h"

#include "engine/foundation/Log.h"
#include "engine/platform/Image.h"
#include "engine/renderer/RenderHost.h"

namespace engine {

namespace {

const char* const kNinePatchSuffix = ".9.png";
// Length of kNinePatchSuffix; isNinePatchImage wants a longer path, so a path that is only the
// suffix is refused.
constexpr size_t kNinePatchSuffixLength = 6;
constexpr int kBytesPerPixel = 4;
// RGBA8888 keeps four bytes per pixel with alpha last, the only format parseCapInset lets through.
constexpr int kAlphaByte = 3;

}  // namespace

bool NinePatchImageParser::isNinePatchImage(const std::string& filepath)
{
    return filepath.size() > kNinePatchSuffixLength &&
           filepath.compare(filepath.size() - kNinePatchSuffixLength, kNinePatchSuffixLength,
                            kNinePatchSuffix) == 0;
}

NinePatchImageParser::NinePatchImageParser(Image* image, const Rect& frame, bool rotated)
{
    setSpriteFrameInfo(image, frame, rotated);
}

void NinePatchImageParser::setSpriteFrameInfo(Image* image, const Rect& frame, bool rotated)
{
    image_ = image;
    frame_ = frame;
    rotated_ = rotated;
}

int NinePatchImageParser::alphaAt(int column, int row) const
{
    if (column < 0 || row < 0 || column >= image_->getWidth() || row >= image_->getHeight()) {
        return 0;
    }
    // Computed in 64 bits so row times width cannot overflow an int, then checked against the data
    // length before reading.
    const int64_t offset =
        (static_cast<int64_t>(row) * image_->getWidth() + column) * kBytesPerPixel + kAlphaByte;
    return offset < image_->getDataLen() ? image_->getData()[offset] : 0;
}

NinePatchImageParser::Margin NinePatchImageParser::scan(int count, int column, int row, int stepX,
                                                        int stepY) const
{
    // The first pixel is the baseline, so step 0 is never a change. A run starts at a change to a
    // nonzero alpha and ends at the first change to zero: alphas 0,0,255,255,0 give {2,4}, and a
    // run still open at the end gives end 0.
    int previous = alphaAt(column, row);
    int start = 0;
    for (int i = 0; i < count; ++i) {
        const int alpha = alphaAt(column + i * stepX, row + i * stepY);
        if (alpha != previous) {
            if (alpha == 0) {
                return {start, i};
            }
            start = i;
        }
        previous = alpha;
    }
    return {start, 0};
}

bool NinePatchImageParser::frameLiesInImage() const
{
    const float across = rotated_ ? frame_.size.height : frame_.size.width;
    const float down = rotated_ ? frame_.size.width : frame_.size.height;
    // Each comparison is false for a NaN, and a sum past any float is infinite.
    return frame_.origin.x >= 0 && frame_.origin.y >= 0 && across >= 0 && down >= 0 &&
           frame_.origin.x + across <= static_cast<float>(image_->getWidth()) &&
           frame_.origin.y + down <= static_cast<float>(image_->getHeight());
}

NinePatchImageParser::Margin NinePatchImageParser::parseHorizontalMargin() const
{
    const int x0 = static_cast<int>(frame_.origin.x);
    const int length = static_cast<int>(rotated_ ? frame_.size.height : frame_.size.width);
    if (x0 >= image_->getWidth()) {
        return {0, 0};
    }
    // One pixel past the frame is scanned too, transparent when outside the image, so a run
    // touching the frame's edge can close: origin.x 10 with width 20 scans columns 10 to 30.
    const int count = static_cast<int>(frame_.origin.x + length) - x0 + 1;
    return scan(count, x0, static_cast<int>(frame_.origin.y), 1, 0);
}

NinePatchImageParser::Margin NinePatchImageParser::parseVerticalMargin() const
{
    const int y0 = static_cast<int>(frame_.origin.y);
    const int length = static_cast<int>(rotated_ ? frame_.size.width : frame_.size.height);
    if (y0 >= image_->getHeight()) {
        return {0, 0};
    }
    const int count = static_cast<int>(frame_.origin.y + length) - y0 + 1;
    int column = static_cast<int>(frame_.origin.x);
    if (rotated_) {
        // A rotated frame spans size.height pixels across, and its marker column is the last of
        // them.
        column += static_cast<int>(frame_.size.height) - 1;
    }
    return scan(count, column, y0, 0, 1);
}

Rect NinePatchImageParser::parseCapInset() const
{
    if (image_ == nullptr || image_->getData() == nullptr ||
        image_->getRenderFormat() != PixelFormat::RGBA8888) {
        log("NinePatchImageParser::parseCapInset: the image is not 8-bit RGBA");
        return Rect();
    }
    if (!frameLiesInImage()) {
        log("NinePatchImageParser::parseCapInset: the frame {{%g,%g},{%g,%g}} does not lie "
            "within its %dx%d image",
            frame_.origin.x, frame_.origin.y, frame_.size.width, frame_.size.height,
            image_->getWidth(), image_->getHeight());
        return Rect();
    }
    const Margin h = parseHorizontalMargin();
    const Margin v = parseVerticalMargin();
    Rect insets;
    // For a rotated frame the runs swap axes: the vertical run gives x and width, the horizontal
    // run gives height and, counted back from size.height, y.
    if (rotated_) {
        insets = Rect(static_cast<float>(v.end), frame_.size.height - h.end,
                      static_cast<float>(v.end - v.start), static_cast<float>(h.end - h.start));
    } else {
        // Starts become the origin and run lengths the size: h {2,4} and v {3,8} give (2,3,2,5).
        insets = Rect(static_cast<float>(h.start), static_cast<float>(v.start),
                      static_cast<float>(h.end - h.start), static_cast<float>(v.end - v.start));
    }
    // Pixels become points: at scale 2 the rect above becomes (1,1.5,1,2.5).
    const float scale = renderHost().getContentScaleFactor();
    return Rect(insets.origin.x / scale, insets.origin.y / scale, insets.size.width / scale,
                insets.size.height / scale);
}

}  // namespace engine

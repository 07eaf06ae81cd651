#pragma once

#include <string>

#include "engine/foundation/Rect.h"

namespace engine {

class Image;

// Reads the cap insets of a ".9.png" image from the markers in its top row and left column:
// the opaque run along each border gives the stretchable part.
class NinePatchImageParser {
public:
    static bool isNinePatchImage(const std::string& filepath);

    NinePatchImageParser() = default;
    NinePatchImageParser(Image* image, const Rect& frame, bool rotated);
    virtual ~NinePatchImageParser() = default;

    void setSpriteFrameInfo(Image* image, const Rect& frame, bool rotated);
    // The insets in points; zero when the image is not 8-bit RGBA or the frame does not lie
    // within the image (a sheet can say anything: each is said in one line).
    Rect parseCapInset() const;

private:
    struct Margin {
        int start;
        int end;
    };
    // Whether the frame, turned when rotated, lies within the image: only then do its pixel
    // positions fit an int and its scans stay within the image's width and height.
    bool frameLiesInImage() const;
    Margin parseHorizontalMargin() const;
    Margin parseVerticalMargin() const;
    // Alpha at the pixel; positions outside the image read as transparent.
    int alphaAt(int column, int row) const;
    Margin scan(int count, int column, int row, int stepX, int stepY) const;

    Image* image_ = nullptr;  // weak: the caller keeps it while parsing
    Rect frame_;              // in image pixels
    bool rotated_ = false;
};

}  // namespace engine

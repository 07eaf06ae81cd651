#pragma once

#include <functional>
#include <string>
#include <vector>

// Which of the bundle's art folders the game shows: the device's own when the GL context can
// hold every texture made from it, else a smaller one, else none. A GPU's texture limit may be
// smaller than the tablet's pages (older integrated GPUs hold 2048 pixels a side), and a page
// it refuses leaves whole screens black and their buttons unseen.
namespace artchoice {

struct ArtSet {
    std::string folder;  // bundle-relative, as a search path
    float contentScale;  // pixels of its images per design point
};

struct Choice {
    bool fits = false;  // false: no art set fits, nothing is chosen
    ArtSet art;         // the set chosen
    int needs = 0;      // the texture side it needs, or when none fits the smallest needed
};

// The sets a device may show, its own first: the tablet's, then the phone's smaller art (drawn
// at the same size in points, only less sharp); a phone has its own only.
std::vector<ArtSet> candidatesFor(bool tablet);

// The longest side of any texture the game makes from the folder's images (sheets' pages,
// bitmap fonts' pages, backgrounds, thumbnails) or beside them (a font atlas page); 0 when the
// folder holds no image it can read.
int largestTextureSide(const std::string& folder);

// The first candidate whose largest texture side fits maxTextureSize (0: the limit is not
// known, and the first fits); a candidate with no image is passed over, and when none has
// any the first is kept. largestSide is largestTextureSide, or a test's stand-in.
Choice choose(const std::vector<ArtSet>& candidates, int maxTextureSize,
              const std::function<int(const std::string&)>& largestSide);

// The one line said when nothing fits.
std::string refusal(const Choice& choice, int maxTextureSize);

}  // namespace artchoice

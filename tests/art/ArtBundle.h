#pragma once

#include "engine/foundation/Value.h"
#include "tools/assetcommon/PngImage.h"

#include <map>
#include <set>
#include <string>
#include <vector>

// The art of the generated bundle as the game sees it: property lists read by the engine's
// own parser, sheet frames by name, pages and image files decoded.
namespace arttest {

const std::string kBundle = PARVOLUX_TEST_BUNDLE_DIR;

struct Scale {
    const char* folder;
    int factor;   // pixels per point
    int maxPage;  // largest page side the packer may use, in pixels
};
constexpr Scale kScales[] = {{"images/hd", 2, 2048}, {"images/ipad", 4, 4096}};

struct Frame {
    std::string sheet;  // plist file name, e.g. "common-3.plist"
    int x = 0, y = 0, width = 0, height = 0;  // pixels in the page
};

struct Sheet {
    int pageWidth = 0, pageHeight = 0;  // from the metadata
    std::string texture;
    std::vector<std::string> frames;
};

// Every sheet of one scale folder.
struct ScaleArt {
    std::map<std::string, Sheet> sheets;  // by plist file name
    std::map<std::string, Frame> frames;  // by frame name (the first sheet's, as the cache keeps)
    std::vector<std::string> duplicates;  // frame names met in a second sheet
};

// Reads and caches the folder's sheets.
const ScaleArt& scaleArt(const Scale& scale);

// A property list of the bundle through the engine's parser (NONE when unreadable).
engine::Value readBundlePlist(const std::string& relativePath);

// The theme files listed by themes.plist, in its order.
std::vector<engine::ValueMap> themeFiles();
std::string text(const engine::ValueMap& map, const std::string& key);  // "" when absent

// Decodes a PNG of the bundle once and keeps it.
const tools::Image& bundleImage(const std::string& relativePath);
// The pixels of one frame, cut from its page.
tools::Image framePixels(const Scale& scale, const std::string& name);

// WCAG contrast of two opaque colours.
double contrastRatio(const std::uint8_t* a, const std::uint8_t* b);

}  // namespace arttest

// svgimage --scale S|--size PX --out-dir DIR SOURCE.svg...
// Rasterises each source at S pixels per point into DIR/<name>.png, for images the game loads
// by file name (backgrounds, the logo, the loading bar) rather than from a sheet; --size draws
// a square source PX pixels wide whatever its size in points (the desktop icon's sizes).
#include "tools/assetcommon/AssetFiles.h"
#include "tools/assetcommon/PngImage.h"
#include "tools/assetcommon/SvgRaster.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace tools;

int main(int argc, char** argv)
{
    int scale = 0;
    int size = 0;
    std::string outDir;
    std::vector<std::string> sources;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--scale" && i + 1 < argc) {
            scale = std::atoi(argv[++i]);
        } else if (arg == "--size" && i + 1 < argc) {
            size = std::atoi(argv[++i]);
        } else if (arg == "--out-dir" && i + 1 < argc) {
            outDir = argv[++i];
        } else if (!arg.empty() && arg[0] == '-') {
            sources.clear();
            break;
        } else {
            sources.push_back(arg);
        }
    }
    if ((scale <= 0) == (size <= 0) || outDir.empty() || sources.empty()) {
        std::fprintf(stderr, "usage: svgimage --scale S|--size PX --out-dir DIR SOURCE.svg...\n");
        return 2;
    }
    bool ok = true;
    for (const std::string& source : sources) {
        Image image;
        const std::string out = (std::filesystem::path(outDir) / (fileStem(source) + ".png")).string();
        const bool drawn =
            size > 0 ? rasteriseSvgSquare(source, size, &image) : rasteriseSvg(source, scale, &image);
        if (!drawn || !writePng(out, image, PngLayout::Rgba)) {
            ok = false;
        }
    }
    return ok ? 0 : 1;
}

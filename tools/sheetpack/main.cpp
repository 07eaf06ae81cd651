// sheetpack --scale S --max-size PIXELS --out SHEET.plist SOURCE.svg...
// Rasterises every source at S pixels per point and packs them into SHEET.plist and its page
// SHEET.png. A frame is named after its source without the extension, the form the game looks
// frames up by: "block.svg" gives "block".
#include "tools/assetcommon/AssetFiles.h"
#include "tools/assetcommon/SvgRaster.h"
#include "tools/sheetpack/SheetBuilder.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

using namespace tools;

namespace {

// Returns 2 for a malformed command line, apart from 1 for a failed run.
int usage()
{
    std::fprintf(stderr,
                 "usage: sheetpack --scale S --max-size PIXELS --out SHEET.plist SOURCE.svg...\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    int scale = 0;
    int maxSize = 0;
    std::string out;
    std::vector<std::string> sources;
    // An argument starting with '-' that is not one of the three options is a usage error. This
    // includes an option given as the last argument without its value. Every other argument is a
    // source. atoi gives 0 for a non-number, which the check below rejects.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--scale" && i + 1 < argc) {
            scale = std::atoi(argv[++i]);
        } else if (arg == "--max-size" && i + 1 < argc) {
            maxSize = std::atoi(argv[++i]);
        } else if (arg == "--out" && i + 1 < argc) {
            out = argv[++i];
        } else if (!arg.empty() && arg[0] == '-') {
            return usage();
        } else {
            sources.push_back(arg);
        }
    }
    const std::filesystem::path sheetPath(out);
    if (scale <= 0 || maxSize <= 0 || out.empty() || sources.empty() ||
        sheetPath.extension() != ".plist") {
        return usage();
    }

    // Maps each frame name to the first source that produced it. A second source with the same
    // stem, such as a/block.svg after b/block.svg, is reported with both paths.
    std::map<std::string, std::string> sourceOfName;
    std::vector<SheetFrame> frames;
    // Problems are gathered over every source before stopping, so one run reports all duplicate
    // names and rasterising failures.
    bool ok = true;
    for (const std::string& source : sources) {
        SheetFrame frame;
        frame.name = fileStem(source);
        const auto known = sourceOfName.emplace(frame.name, source);
        if (!known.second) {
            reportError(source, "frame name " + frame.name + " is also made by " +
                                    known.first->second);
            ok = false;
            continue;
        }
        if (!rasteriseSvg(source, scale, &frame.image)) {
            ok = false;
            continue;
        }
        frames.push_back(std::move(frame));
    }
    if (!ok) {
        return 1;
    }

    Sheet sheet;
    std::string error;
    if (!packSheet(std::move(frames), maxSize, &sheet, &error)) {
        reportError(out, error);
        return 1;
    }
    // The page sits beside the plist with the same stem, and the plist names it by file name only.
    std::filesystem::path pagePath = sheetPath;
    pagePath.replace_extension(".png");
    const std::string plist = writePlistXml(sheetPlist(sheet, pagePath.filename().string()));
    // The page is written before the plist. If either write fails, the page file is removed, so no
    // page is left behind without its plist.
    if (!writePng(pagePath.string(), sheet.page, PngLayout::Rgba) ||
        !writeFileAtomically(out, plist)) {
        std::remove(pagePath.string().c_str());
        return 1;
    }
    return 0;
}

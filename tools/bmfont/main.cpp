// bmfont --font FONT.ttf --size PIXELS --max-size PIXELS --out NAME.fnt [--chars-file FILE]
// Renders the characters (printable ASCII, or every character of the UTF-8 file) and packs
// them into one page NAME.png, described by NAME.fnt in the text form the engine reads.
#include "tools/assetcommon/AssetFiles.h"
#include "tools/assetcommon/GlyphRaster.h"
#include "tools/assetcommon/Utf8.h"
#include "tools/sheetpack/SheetBuilder.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace tools;

namespace {

// The printable ASCII range, space to tilde, used when no characters file is given.
constexpr char32_t kFirstAscii = 0x20;
constexpr char32_t kLastAscii = 0x7e;

int usage()
{
    std::fprintf(stderr, "usage: bmfont --font FONT.ttf --size PIXELS --max-size PIXELS "
                         "--out NAME.fnt [--chars-file FILE]\n");
    return 2;
}

// Adds every code point from space upward, so line breaks and other control characters in the file
// are dropped. The set also removes duplicates and keeps the characters in numeric order.
bool readCharacters(const std::string& path, std::set<char32_t>* characters)
{
    std::string text;
    if (!readTextFile(path, &text)) {
        return false;
    }
    std::vector<char32_t> codePoints;
    if (!decodeUtf8(text, &codePoints)) {
        reportError(path, "not valid UTF-8");
        return false;
    }
    for (char32_t c : codePoints) {
        if (c >= kFirstAscii) {
            characters->insert(c);
        }
    }
    return true;
}

// Frame names sort like the code points they stand for.
std::string frameName(char32_t c)
{
    char name[16];
    // Eight zero-padded hex digits make text order match number order: 'A' becomes 00000041 and
    // sorts before 'a' at 00000061.
    std::snprintf(name, sizeof name, "%08X", static_cast<unsigned>(c));
    return name;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string fontPath;
    std::string out;
    std::string charsFile;
    int size = 0;
    int maxSize = 0;
    // Options come in flag and value pairs; an unknown flag returns the usage message at once.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string arg = argv[i];
        if (arg == "--font") {
            fontPath = argv[i + 1];
        } else if (arg == "--size") {
            size = std::atoi(argv[i + 1]);
        } else if (arg == "--max-size") {
            maxSize = std::atoi(argv[i + 1]);
        } else if (arg == "--out") {
            out = argv[i + 1];
        } else if (arg == "--chars-file") {
            charsFile = argv[i + 1];
        } else {
            return usage();
        }
    }
    // An even argc means a flag was left without its value. atoi gives 0 for text that is not a
    // number, so bad sizes also fail here.
    if (argc % 2 == 0 || fontPath.empty() || out.empty() || size <= 0 || maxSize <= 0) {
        return usage();
    }

    std::set<char32_t> characters;
    if (charsFile.empty()) {
        for (char32_t c = kFirstAscii; c <= kLastAscii; ++c) {
            characters.insert(c);
        }
    } else if (!readCharacters(charsFile, &characters)) {
        return 1;
    }

    GlyphRaster raster;
    if (!raster.open(fontPath, size)) {
        return 1;
    }
    std::map<char32_t, Glyph> glyphs;
    std::vector<SheetFrame> frames;
    for (char32_t c : characters) {
        Glyph glyph;
        if (!raster.render(c, &glyph)) {
            return 1;
        }
        // Glyphs with no pixels, such as the space, get no frame but keep their metrics for the
        // char list.
        if (glyph.image.width > 0) {
            frames.push_back({frameName(c), glyph.image, {}});
        }
        glyphs.emplace(c, std::move(glyph));
    }
    Sheet sheet;
    std::string error;
    if (frames.empty()) {
        // With nothing to pack, a 1 x 1 page still gives the font a picture file.
        sheet.page.resize(1, 1);
    } else if (!packSheet(std::move(frames), maxSize, &sheet, &error)) {
        reportError(out, error);
        return 1;
    }
    // Packing may reorder frames, so rectangles are looked up by frame name, not by position.
    std::map<std::string, PackRect> placed;
    for (const SheetFrame& frame : sheet.frames) {
        placed.emplace(frame.name, frame.rect);
    }

    std::filesystem::path pagePath(out);
    pagePath.replace_extension(".png");
    // Each yoffset below is measured down from the top of the line: with an ascender of 10, a
    // glyph whose top is 7 pixels above the baseline gets yoffset 3.
    const int base = raster.ascender();
    std::string text;
    text += "info face=\"" + raster.familyName() + "\" size=" + std::to_string(size) +
            " bold=0 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=1 aa=1 "
            "padding=0,0,0,0 spacing=" + std::to_string(kFrameGap) + "," +
            std::to_string(kFrameGap) + "\n";
    text += "common lineHeight=" + std::to_string(raster.lineHeight()) +
            " base=" + std::to_string(base) + " scaleW=" + std::to_string(sheet.page.width) +
            " scaleH=" + std::to_string(sheet.page.height) + " pages=1 packed=0\n";
    text += "page id=0 file=\"" + pagePath.filename().string() + "\"\n";
    text += "chars count=" + std::to_string(glyphs.size()) + "\n";
    for (const auto& entry : glyphs) {
        const Glyph& glyph = entry.second;
        const auto rect = placed.find(frameName(entry.first));
        // Characters with no frame get a default PackRect as their rectangle.
        const PackRect r = rect != placed.end() ? rect->second : PackRect{};
        text += "char id=" + std::to_string(static_cast<unsigned>(entry.first)) +
                " x=" + std::to_string(r.x) + " y=" + std::to_string(r.y) +
                " width=" + std::to_string(r.width) + " height=" + std::to_string(r.height) +
                " xoffset=" + std::to_string(glyph.left) +
                " yoffset=" + std::to_string(base - glyph.top) +
                " xadvance=" + std::to_string(glyph.advance) + " page=0 chnl=15\n";
    }
    std::string kernings;
    int kerningCount = 0;
    // Every ordered pair is queried, so n characters cost n * n kerning lookups; only non-zero
    // amounts are written.
    for (char32_t left : characters) {
        for (char32_t right : characters) {
            const int amount = raster.kerning(left, right);
            if (amount != 0) {
                kernings += "kerning first=" + std::to_string(static_cast<unsigned>(left)) +
                            " second=" + std::to_string(static_cast<unsigned>(right)) +
                            " amount=" + std::to_string(amount) + "\n";
                ++kerningCount;
            }
        }
    }
    // The whole kernings block, header line included, is left out when no pair kerns.
    if (kerningCount > 0) {
        text += "kernings count=" + std::to_string(kerningCount) + "\n" + kernings;
    }
    if (!writePng(pagePath.string(), sheet.page, PngLayout::Rgba) ||
        !writeFileAtomically(out, text)) {
        // If either write fails, the page image is deleted so that no page is left without its
        // description.
        std::remove(pagePath.string().c_str());
        return 1;
    }
    return 0;
}

// Writes the seed corpus of every fuzz target: the valid files the tests use, one folder per
// target, so each fuzzer starts from inputs that reach deep into its reader.

#include "fuzz/callers/Seeds.h"
#include "tests/files/BinaryPlistWriter.h"
#include "tests/images/ImageFixtures.h"
#include "tests/text/FtfFontWriter.h"

#include <png.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

using imagetest::Bytes;

namespace {

// The ZIP layout is built by hand: a local header with the name and body, one central record
// pointing at offset 0, and an end record whose directory offset equals local.size() because the
// directory follows the local part directly.
Bytes zipArchive()
{
    // A stored (uncompressed) single-entry archive, laid out by hand.
    const std::string name = "dir/Entry.txt";
    const std::string body = "entry contents";
    // The same CRC-32 goes into both headers; with the stored method the compressed and
    // uncompressed sizes are both the body's 14 bytes.
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), body.size());
    // Appends v little-endian in the given number of bytes; e.g. v = 0x1234 with bytes = 2 pushes
    // 0x34 then 0x12, and any higher bytes are dropped.
    auto le = [](Bytes* out, uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            out->push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
        }
    };
    Bytes local;
    // Local header: signature, version needed 20, flags 0, method 0 (stored), time and date 0,
    // CRC, both sizes, name length, and extra length 0.
    le(&local, 0x04034b50, 4);
    le(&local, 20, 2);
    le(&local, 0, 2);
    le(&local, 0, 2);
    le(&local, 0, 4);
    le(&local, static_cast<uint32_t>(crc), 4);
    le(&local, static_cast<uint32_t>(body.size()), 4);
    le(&local, static_cast<uint32_t>(body.size()), 4);
    le(&local, static_cast<uint32_t>(name.size()), 2);
    le(&local, 0, 2);
    local += name + body;
    Bytes central;
    // Central record: signature, versions made by and needed, flags, method, time and date, CRC,
    // sizes, name length, then extra, comment, disk start and both attribute fields all 0, and the
    // local header's offset 0.
    le(&central, 0x02014b50, 4);
    le(&central, 20, 2);
    le(&central, 20, 2);
    le(&central, 0, 2);
    le(&central, 0, 2);
    le(&central, 0, 4);
    le(&central, static_cast<uint32_t>(crc), 4);
    le(&central, static_cast<uint32_t>(body.size()), 4);
    le(&central, static_cast<uint32_t>(body.size()), 4);
    le(&central, static_cast<uint32_t>(name.size()), 2);
    le(&central, 0, 2);
    le(&central, 0, 2);
    le(&central, 0, 2);
    le(&central, 0, 2);
    le(&central, 0, 4);
    le(&central, 0, 4);
    central += name;
    Bytes end;
    // End record: this disk and the directory's disk 0, one entry on this disk and one in all,
    // then the directory's size and offset and an empty comment.
    le(&end, 0x06054b50, 4);
    le(&end, 0, 2);
    le(&end, 0, 2);
    le(&end, 1, 2);
    le(&end, 1, 2);
    le(&end, static_cast<uint32_t>(central.size()), 4);
    le(&end, static_cast<uint32_t>(local.size()), 4);
    le(&end, 0, 2);
    return local + central + end;
}

// Puts the zlib stream behind "ZPK!", eight zero bytes and the plain length as a big-endian u32;
// e.g. a 300-byte input gives 00 00 01 2C before the stream.
Bytes zpk(const Bytes& plain)
{
    // compressBound gives room for the worst case; compress writes the real length back into
    // packedSize, and the resize trims the rest.
    uLongf packedSize = compressBound(plain.size());
    Bytes packed(packedSize, '\0');
    compress(reinterpret_cast<Bytef*>(&packed[0]), &packedSize,
             reinterpret_cast<const Bytef*>(plain.data()), plain.size());
    packed.resize(packedSize);
    Bytes out = "ZPK!";
    out += Bytes(8, '\0');
    // Shifts by 24, 16, 8 then 0 bits, so the most significant byte comes first and only the low
    // 32 bits of the size are written.
    for (int i = 3; i >= 0; --i) {
        out.push_back(static_cast<char>((plain.size() >> (8 * i)) & 0xFF));
    }
    return out + packed;
}

// The glyph module's own layout for the ftf_glyphs target: a big-endian u16 header length, the
// header, a u8 record count, a big-endian u16 length per record, then the records.
Bytes ftfGlyphInput(const ftftest::HeaderFields& header,
                    const std::vector<std::vector<uint8_t>>& records)
{
    ftftest::Bytes out;
    const std::vector<uint8_t> encoded = ftftest::encodeHeader(header);
    // The header length is written in 16 bits and the record count in 8, the widths the text
    // target's decodeGlyphs reads them back in.
    out.u16(static_cast<uint32_t>(encoded.size())).append(encoded);
    out.u8(static_cast<uint32_t>(records.size()));
    // All lengths come before any body; the reader sums them into offsets, so glyph i's data is
    // record i and an empty record gives a zero-length glyph.
    for (const auto& record : records) out.u16(static_cast<uint32_t>(record.size()));
    for (const auto& record : records) out.append(record);
    return Bytes(out.data().begin(), out.data().end());
}

// Glyph records that use every item kind: a square, an anchored part, a reference with a
// transform and one with edits of each kind.
std::vector<std::vector<uint8_t>> ftfRecords()
{
    // Each buffer collects one glyph's record; placed receives two references in turn.
    ftftest::Bytes square, anchored, placed, edited;
    ftftest::writeContour(square, ftftest::square(0, 0, 512, 512), 2, false);
    // One anchor at (256, 256) and three points, with anchorOf giving anchor 0 for each point;
    // tags holds one more entry than there are points.
    ftftest::ContourItem part;
    part.anchors = {{256, 256}};
    part.points = {{-64, -64}, {64, -64}, {64, 64}};
    part.tags = {0x01, 1, 1, 1};
    part.anchorOf = {0, 0, 0};
    ftftest::writeContour(anchored, part, 2, false);
    ftftest::writeReference(placed, 1, 1, 0x7F, {32, 8, -8, 64, 100, -50, 48}, 2, 2, true);
    ftftest::writeReference(placed, 2, 1, 0, {}, 2, 2, false);
    ftftest::writeReference(edited, 1, 1, 0, {}, 2, 2, false,
                            {0x80, 0x10, 0x00, 0x04, 0x81, 0, 10, 0, 20, 0x42, 0xD0, 0, 100,
                             0, 0, 0x02});
    // Index 0 stays empty, so glyph IDs 1 to 4 line up with the four filled records.
    return {{}, square.data(), anchored.data(), placed.data(), edited.data()};
}

// The font wraps the same five records: glyph count 5 from the record list, one advance per glyph,
// and a cmap sending 'A', 'V', 'g' and U+00E9 to glyphs 1 to 4, the characters the TrueType
// target's sample text begins with; glyph 0 has no code point.
Bytes ftfFont(uint16_t glyphDataFormat)
{
    ftftest::FontLayout layout;
    layout.records = ftfRecords();
    layout.header.glyphCount = static_cast<uint32_t>(layout.records.size());
    layout.header.maxPpem = 9;
    layout.header.ppemModes = {0x3C, 0x2D};
    layout.header.firstHinted = 1;
    layout.header.glyphHints = {0x4C, 0x8C};
    layout.cmap = {{'A', 1}, {'V', 2}, {'g', 3}, {0xE9, 4}};
    layout.advances = {512, 640, 1024, 700, 800};
    // One kerning pair, glyph 1 then glyph 2 ('A' then 'V') at -40, which the text target's
    // kerning query over its sample text can reach.
    layout.kerning = {{1, 2, -40}};
    layout.glyphDataFormat = glyphDataFormat;
    const std::vector<uint8_t> font = ftftest::writeFont(layout);
    return Bytes(font.begin(), font.end());
}

// A bitmap font in the compact block form: info, common, pages, chars and kerning pairs.
Bytes binaryBitmapFont()
{
    // Magic "BMF" and version byte 3, then each block as a type byte, a little-endian u32 body
    // length and the body; e.g. the page block is type 3, length 09 00 00 00, then "page.png" with
    // its NUL.
    Bytes out = "BMF";
    out.push_back(3);
    auto block = [&out](int type, const Bytes& body) {
        out.push_back(static_cast<char>(type));
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((body.size() >> (8 * i)) & 0xFF));
        out += body;
    };
    auto le = [](Bytes& b, uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) b.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    Bytes info;
    // info: size 24 as u16, five zero bytes, padding 1,2,1,2, then the face name with its NUL.
    le(info, 24, 2);
    info += Bytes(5, '\0');
    info += Bytes{1, 2, 1, 2};
    info += "Face";
    info.push_back('\0');
    block(1, info);
    Bytes common;
    // common: line height 28, base 22, a 64 x 64 page size and one page, as in the text form.
    le(common, 28, 2);
    le(common, 22, 2);
    le(common, 64, 2);
    le(common, 64, 2);
    le(common, 1, 2);
    block(2, common);
    block(3, Bytes("page.png", 9));
    Bytes chars;
    // Each char is id, x, y and width, then the same height 20, offsets 1 and 2, advance 15, page
    // 0 and channel 15, 20 bytes per glyph and 80 for the four.
    const uint32_t glyphs[][4] = {{'A', 0, 0, 14}, {'V', 16, 0, 14}, {'g', 32, 0, 10}, {' ', 0, 0, 0}};
    for (const auto& g : glyphs) {
        le(chars, g[0], 4);
        le(chars, g[1], 2);
        le(chars, g[2], 2);
        le(chars, g[3], 2);
        le(chars, 20, 2);
        le(chars, 1, 2);
        le(chars, 2, 2);
        le(chars, 15, 2);
        chars.push_back(0);
        chars.push_back(15);
    }
    block(4, chars);
    Bytes kerning;
    le(kerning, 'A', 4);
    le(kerning, 'V', 4);
    // The amount -2 as a 16-bit two's-complement value, 0xFFFE, written FE FF.
    le(kerning, static_cast<uint32_t>(-2) & 0xFFFF, 2);
    block(5, kerning);
    return out;
}

// The same font in text form; its 'g' and space lines differ from the binary form, which gives
// every glyph the same height, offsets and advance.
const char* const kTextBitmapFont =
    "info face=\"Face\" size=24 bold=0 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=1 "
    "aa=1 padding=1,2,1,2 spacing=1,1\n"
    "common lineHeight=28 base=22 scaleW=64 scaleH=64 pages=1 packed=0\n"
    "page id=0 file=\"page.png\"\n"
    "chars count=4\n"
    "char id=65 x=0 y=0 width=14 height=20 xoffset=1 yoffset=2 xadvance=15 page=0 chnl=15\n"
    "char id=86 x=16 y=0 width=14 height=20 xoffset=1 yoffset=2 xadvance=15 page=0 chnl=15\n"
    "char id=103 x=32 y=0 width=10 height=20 xoffset=-1 yoffset=6 xadvance=11 page=0 chnl=15\n"
    "char id=32 x=0 y=0 width=0 height=0 xoffset=0 yoffset=0 xadvance=7 page=0 chnl=15\n"
    "kernings count=1\n"
    "kerning first=65 second=86 amount=-2\n";

// Wraps a body in the XML declaration and the plist element; the body supplies the root value.
Bytes plist(const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n" + body +
           "</plist>\n";
}

// A character map of width by height cells on page.png starting at code first; main's first seed
// maps 8 x 16 cells from 48 ('0'), covering the digits the char-map target lays out.
Bytes charMap(int width, int height, int first)
{
    return plist("<dict><key>version</key><integer>1</integer><key>textureFilename</key>"
                 "<string>page.png</string><key>itemWidth</key><integer>" +
                 std::to_string(width) + "</integer><key>itemHeight</key><integer>" +
                 std::to_string(height) + "</integer><key>firstChar</key><integer>" +
                 std::to_string(first) + "</integer></dict>\n");
}

// A sheet in one of the frame layouts, naming its page "sheet.png" beside it; a frame named
// "*.9.png" is a nine-patch, whose insets are read from the page's pixels.
Bytes sheetPlist(int format, const std::string& frameName = "a.png")
{
    // Case 0 gives the frame as separate numbers, cases 1 and 2 as rect strings with 2 adding
    // rotated, and the default, reached by 3 and above, adds aliases, an anchor and a four-vertex,
    // two-triangle polygon.
    std::string frame;
    switch (format) {
        case 0:
            frame = "<key>x</key><integer>2</integer><key>y</key><integer>4</integer>"
                    "<key>width</key><integer>16</integer><key>height</key><integer>8</integer>"
                    "<key>offsetX</key><real>1</real><key>offsetY</key><real>-1</real>"
                    "<key>originalWidth</key><integer>-18</integer>"
                    "<key>originalHeight</key><integer>10</integer>";
            break;
        case 1:
        case 2:
            frame = "<key>frame</key><string>{{2,4},{16,8}}</string>"
                    "<key>offset</key><string>{1,-1}</string>"
                    "<key>sourceSize</key><string>{18,10}</string>";
            if (format == 2) frame += "<key>rotated</key><true/>";
            break;
        default:
            frame = "<key>spriteSize</key><string>{16,8}</string>"
                    "<key>spriteOffset</key><string>{1,-1}</string>"
                    "<key>spriteSourceSize</key><string>{18,10}</string>"
                    "<key>textureRect</key><string>{{2,4},{16,8}}</string>"
                    "<key>textureRotated</key><false/>"
                    "<key>aliases</key><array><string>alias.png</string></array>"
                    "<key>anchor</key><string>{0.5,0.25}</string>"
                    "<key>vertices</key><string>0 0 16 0 16 8 0 8</string>"
                    "<key>verticesUV</key><string>2 4 18 4 18 12 2 12</string>"
                    "<key>triangles</key><string>0 1 2 0 2 3</string>";
            break;
    }
    // The same format number goes into metadata, keeping it consistent with the frame keys chosen
    // above.
    return plist("<dict><key>frames</key><dict><key>" + frameName + "</key><dict>" + frame +
                 "</dict></dict><key>metadata</key><dict><key>format</key><integer>" +
                 std::to_string(format) +
                 "</integer><key>textureFileName</key><string>sheet.png</string>"
                 "<key>size</key><string>{64,64}</string></dict></dict>\n");
}

// Parts joined with a NUL byte between each two, as the command line's target splits them.
Bytes nulSeparated(const std::vector<std::string>& parts)
{
    // Joining mirrors the launch target's split: n parts give n-1 NUL bytes, and an empty list
    // gives an empty input, which that split reads back as one empty argument.
    Bytes out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) out.push_back('\0');
        out += parts[i];
    }
    return out;
}

}  // namespace

int main(int argc, char** argv)
{
    // Exactly one argument, the output folder; otherwise the usage line and exit code 2.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    // A nested value for the binary plist seed: a frames dict holding a dict with a string, a
    // bool, an int and a real, plus a list with a two-byte UTF-8 string and an empty Value.
    engine::ValueMap sheet;
    engine::ValueMap frame;
    frame["frame"] = engine::Value("{{0,0},{32,32}}");
    frame["rotated"] = engine::Value(false);
    frame["count"] = engine::Value(7);
    frame["scale"] = engine::Value(0.5);
    sheet["frames"] = engine::Value(engine::ValueMap{{"a.png", engine::Value(frame)}});
    sheet["list"] = engine::Value(engine::ValueVector{engine::Value("\xC3\xA9"), engine::Value()});
    // Each key names a target's folder and each entry becomes one seed there, numbered from 0 in
    // list order; the user_default seeds lead with a byte whose parity picks the store, 0 for the
    // older XML file and 1 for the property list.
    const std::map<std::string, std::vector<Bytes>> seeds = {
        {"plist_xml",
         {"<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>a</key><array><integer>1"
          "</integer><real>2.5</real><true/><string>s</string><date>x</date></array></dict>"
          "</plist>"}},
        {"plist_binary", {filestest::encodeBinaryPlist(engine::Value(sheet))}},
        {"png",
         {imagetest::makePng(3, 2, PNG_COLOR_TYPE_RGB_ALPHA, 8, false),
          imagetest::makePng(4, 4, PNG_COLOR_TYPE_PALETTE, 8, true),
          imagetest::makePng(9, 3, PNG_COLOR_TYPE_GRAY, 1, false)}},
        {"jpeg", {imagetest::makeJpeg(17, 9, false), imagetest::makeJpeg(8, 8, true)}},
        {"tiff", {imagetest::makeTiff(5, 3)}},
        {"webp", {imagetest::makeWebp(6, 4, true), imagetest::makeWebp(6, 4, false)}},
        {"pvr",
         {imagetest::makePvr2Rgba(4, 2), imagetest::makePvr2Pvrtc4(8, 8),
          imagetest::makePvr3Rgba(2, 2, true), imagetest::makePvr3Etc(4, 4)}},
        {"ktx", {imagetest::makeKtxAtc(8, 4, 2, 0x8C92), imagetest::makeKtxAtc(8, 8, 2, 0x87EE)}},
        {"dds", {imagetest::makeDds(8, 8, 4, 4, "DXT1"), imagetest::makeDds(8, 8, 1, 1, "DXT5")}},
        {"pkm", {imagetest::makePkm(6, 6)}},
        {"tga",
         {imagetest::makeTga(2, 3, 2, 24, false, true), imagetest::makeTga(10, 4, 4, 32, true, false),
          imagetest::makeTga(2, 2, 2, 16, false, false)}},
        {"gzip_zpk",
         {imagetest::gzipped(imagetest::makePng(3, 2, PNG_COLOR_TYPE_RGB, 8, false)),
          zpk(imagetest::makePvr2Rgba(4, 4))}},
        {"zip", {zipArchive()}},
        {"ftf_glyphs",
         {ftfGlyphInput(ftftest::HeaderFields{}, ftfRecords()),
          ftfGlyphInput([] {
              // Widths 1 and glyph count 5 but only two records follow, so the text target's loop,
              // capped at the record count plus one, also reaches glyph 2, for which locate finds
              // no record.
              ftftest::HeaderFields header;
              header.glyphCount = 5;
              header.valueWidth = 1;
              header.coordWidth = 1;
              header.maxPpem = 9;
              header.ppemModes = {0x3C, 0x2D};
              header.firstHinted = 1;
              header.glyphHints = {0x4C, 0x8C};
              return header;
          }(), {{}, {0x80, 1, 0, 2, 10, 10, 20, 20, 30, 30, 1, 1, 1, 0, 0}})}},
        {"truetype_font", {ftfFont(0x4654)}},
        {"bitmap_font", {kTextBitmapFont, binaryBitmapFont()}},
        {"char_map_font", {charMap(8, 16, 48), charMap(16, 16, 32)}},
        {"sprite_sheet",
         {sheetPlist(0), sheetPlist(1), sheetPlist(2), sheetPlist(3), sheetPlist(0, "a.9.png"),
          sheetPlist(2, "a.9.png"), sheetPlist(3, "a.9.png")}},
        {"user_default",
         {Bytes(1, '\0') +
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<userDefaultRoot>"
              "<CURRENT_LANG>2</CURRENT_LANG><NotificationAuthorization>true"
              "</NotificationAuthorization><b>false</b><i>42</i><f>1.5</f><d>2.25</d>"
              "<s>text</s><data>cGFydm9sdXg=</data></userDefaultRoot>\n",
          Bytes(1, '\1') +
              plist("<dict><key>values</key><dict><key>CURRENT_LANG</key><integer>1</integer>"
                    "<key>NotificationAuthorization</key><true/><key>f</key><real>0.5</real>"
                    "<key>s</key><string>x</string></dict><key>data</key><dict><key>data"
                    "</key><string>cGFydm9sdXg=</string></dict></dict>\n"),
          Bytes(1, '\1') + filestest::encodeBinaryPlist(engine::Value(engine::ValueMap{
                                {"values", engine::Value(engine::ValueMap{
                                               {"i", engine::Value(3)},
                                               {"d", engine::Value(0.25)}})},
                                {"data", engine::Value(engine::ValueMap{
                                             {"data", engine::Value("AAEC")}})}}))}},
        {"launch_options",
         {nulSeparated({"--headless", "--frames", "300", "--size", "640x960", "--device",
                        "tablet", "--verbose"}),
          nulSeparated({"--data-dir", "rel/dir", "--bundle", "/b", "--screenshot", "s.png",
                        "--script", "/dev/null", "--real-time"})}},
        {"automation_script",
         {"# every step\ntap 10 20\ndrag 1 2 300 400 5\nkey escape\nwait 3\n"
          "shot /dev/null\nexpect-log puzzle solved\n"}},
    };
    // Files open in binary mode, so the bytes land unchanged, zero bytes included.
    for (const auto& [target, inputs] : seeds) {
        const std::filesystem::path folder = std::filesystem::path(argv[1]) / target;
        std::filesystem::create_directories(folder);
        for (size_t i = 0; i < inputs.size(); ++i) {
            std::ofstream(folder / ("seed-" + std::to_string(i)), std::ios::binary) << inputs[i];
        }
    }
    // The hostile engine caller's scripts, written as the bytes that decode to them.
    const std::filesystem::path callers = std::filesystem::path(argv[1]) / "engine_callers";
    std::filesystem::create_directories(callers);
    for (const auto& [name, script] : callers::seeds::all()) {
        // Each encoded script is written under its name with write and an explicit length, so zero
        // bytes are kept.
        const std::vector<uint8_t> bytes = callers::encode(script);
        std::ofstream(callers / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
    return 0;
}

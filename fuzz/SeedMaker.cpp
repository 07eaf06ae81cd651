// Writes the seed corpus of every fuzz target: the valid files the tests use, one folder per
// target, so each fuzzer starts from inputs that reach deep into its reader.

#include "fuzz/callers/Seeds.h"
#include "tests/files/BinaryPlistWriter.h"
#include "tests/images/ImageFixtures.h"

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

Bytes zipArchive()
{
    // A stored (uncompressed) single-entry archive, laid out by hand.
    const std::string name = "dir/Entry.txt";
    const std::string body = "entry contents";
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), body.size());
    auto le = [](Bytes* out, uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            out->push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
        }
    };
    Bytes local;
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

Bytes zpk(const Bytes& plain)
{
    uLongf packedSize = compressBound(plain.size());
    Bytes packed(packedSize, '\0');
    compress(reinterpret_cast<Bytef*>(&packed[0]), &packedSize,
             reinterpret_cast<const Bytef*>(plain.data()), plain.size());
    packed.resize(packedSize);
    Bytes out = "ZPK!";
    out += Bytes(8, '\0');
    for (int i = 3; i >= 0; --i) {
        out.push_back(static_cast<char>((plain.size() >> (8 * i)) & 0xFF));
    }
    return out + packed;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    engine::ValueMap sheet;
    engine::ValueMap frame;
    frame["frame"] = engine::Value("{{0,0},{32,32}}");
    frame["rotated"] = engine::Value(false);
    frame["count"] = engine::Value(7);
    frame["scale"] = engine::Value(0.5);
    sheet["frames"] = engine::Value(engine::ValueMap{{"a.png", engine::Value(frame)}});
    sheet["list"] = engine::Value(engine::ValueVector{engine::Value("\xC3\xA9"), engine::Value()});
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
    };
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
        const std::vector<uint8_t> bytes = callers::encode(script);
        std::ofstream(callers / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
    return 0;
}

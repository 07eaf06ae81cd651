/*
 * Loads the generated bundle's art for the tests through the engine's own plist parser and a PNG
 * decoder, and keeps what it loads for the rest of the test process. scaleArt parses every sheet
 * plist of a scale folder once, giving frames by name plus each sheet's page size and texture.
 * framePixels looks a frame up there and cuts its rectangle out of the page that bundleImage
 * decoded and cached. themeFiles and readBundlePlist read the theme index and the theme files, and
 * contrastRatio compares colours sampled from the decoded pixels.
 */
#include "ArtBundle.h"

#include "AssetTestSupport.h"
#include "engine/platform/PropertyList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace arttest {

namespace {

// Reads the folder's sheet plists in sorted file-name order. When a frame name is met twice, the
// earlier file's entry stays in frames: common-1.plist is read before common-2.plist.
ScaleArt loadScale(const Scale& scale)
{
    ScaleArt art;
    const std::filesystem::path folder = std::filesystem::path(kBundle) / scale.folder;
    std::vector<std::filesystem::path> plists;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() == ".plist") {
            plists.push_back(entry.path());
        }
    }
    std::sort(plists.begin(), plists.end());
    for (const auto& path : plists) {
        // The path is rebuilt relative to the bundle because readBundlePlist adds kBundle itself.
        const engine::Value root =
            readBundlePlist((std::filesystem::path(scale.folder) / path.filename()).string());
        if (root.getType() != engine::Value::Type::MAP) {
            ADD_FAILURE() << path << " is not a property list";
            continue;
        }
        const engine::ValueMap& map = root.asValueMap();
        const auto frames = map.find("frames");
        const auto metadata = map.find("metadata");
        if (frames == map.end() || metadata == map.end()) {
            continue;  // not a sheet (a bitmap font's page has no plist)
        }
        Sheet sheet;
        const engine::ValueMap& meta = metadata->second.asValueMap();
        EXPECT_TRUE(assettest::parseSize(text(meta, "size"), &sheet.pageWidth, &sheet.pageHeight))
            << path;
        sheet.texture = text(meta, "textureFileName");
        for (const auto& entry : frames->second.asValueMap()) {
            assettest::Rect rect;
            EXPECT_TRUE(assettest::parseRect(text(entry.second.asValueMap(), "frame"), &rect))
                << entry.first;
            sheet.frames.push_back(entry.first);
            const Frame frame{path.filename().string(), rect.x, rect.y, rect.width, rect.height};
            // emplace keeps the existing entry, so a false second means an earlier sheet already
            // holds this name. The name is still pushed to this sheet's frames list above, so the
            // sheet lists a frame whose stored position is another sheet's.
            if (!art.frames.emplace(entry.first, frame).second) {
                art.duplicates.push_back(entry.first);
            }
        }
        art.sheets.emplace(path.filename().string(), sheet);
    }
    return art;
}

}  // namespace

const ScaleArt& scaleArt(const Scale& scale)
{
    // Keyed by folder. std::map nodes do not move, so the reference returned for one scale stays
    // valid after the other scale is added. Each folder is parsed, and its failures reported, once
    // per process.
    static std::map<std::string, ScaleArt> cache;
    auto it = cache.find(scale.folder);
    if (it == cache.end()) {
        it = cache.emplace(scale.folder, loadScale(scale)).first;
    }
    return it->second;
}

// A missing file reads as no bytes, so a missing file and an unparsable one both return a default
// Value, which callers tell apart only by its type.
engine::Value readBundlePlist(const std::string& relativePath)
{
    std::ifstream in(std::filesystem::path(kBundle) / relativePath, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const std::string data = bytes.str();
    engine::Value root;
    if (data.empty() ||
        !engine::plist::parse(reinterpret_cast<const unsigned char*>(data.data()), data.size(),
                              &root)) {
        return engine::Value();
    }
    return root;
}

std::string text(const engine::ValueMap& map, const std::string& key)
{
    const auto it = map.find(key);
    return it == map.end() ? std::string() : it->second.asString();
}

std::vector<engine::ValueMap> themeFiles()
{
    std::vector<engine::ValueMap> themes;
    const engine::Value index = readBundlePlist("themes.plist");
    if (index.getType() != engine::Value::Type::MAP) {
        ADD_FAILURE() << "themes.plist is missing or malformed";
        return themes;
    }
    const std::string folder = text(index.asValueMap(), "Path");
    const auto list = index.asValueMap().find("Themes");
    if (list == index.asValueMap().end()) {
        ADD_FAILURE() << "themes.plist has no Themes";
        return themes;
    }
    for (const engine::Value& name : list->second.asValueVector()) {
        // Each Themes entry is joined to Path with a slash. An entry that is not a map is reported
        // and skipped, so the result can be shorter than the list.
        const engine::Value theme = readBundlePlist(folder + "/" + name.asString());
        if (theme.getType() != engine::Value::Type::MAP) {
            ADD_FAILURE() << "theme file " << folder << "/" << name.asString() << " is unreadable";
            continue;
        }
        themes.push_back(theme.asValueMap());
    }
    return themes;
}

const tools::Image& bundleImage(const std::string& relativePath)
{
    static std::map<std::string, tools::Image> cache;
    auto it = cache.find(relativePath);
    // A PNG that fails to decode is still cached, so its failure is reported on the first request
    // only and later calls get the same image.
    if (it == cache.end()) {
        tools::Image image;
        EXPECT_TRUE(tools::readPng((std::filesystem::path(kBundle) / relativePath).string(), &image))
            << relativePath;
        it = cache.emplace(relativePath, std::move(image)).first;
    }
    return it->second;
}

tools::Image framePixels(const Scale& scale, const std::string& name)
{
    tools::Image out;
    const ScaleArt& art = scaleArt(scale);
    const auto frame = art.frames.find(name);
    if (frame == art.frames.end()) {
        ADD_FAILURE() << "no frame " << name << " in " << scale.folder;
        return out;
    }
    const Sheet& sheet = art.sheets.at(frame->second.sheet);
    const tools::Image& page = bundleImage(std::string(scale.folder) + "/" + sheet.texture);
    // Copies four bytes per pixel, row by row, offset by the frame's page position: a 3 × 2 frame
    // at (10, 20) copies page pixels x 10..12, y 20..21.
    out.resize(frame->second.width, frame->second.height);
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            const std::uint8_t* from = page.pixel(frame->second.x + x, frame->second.y + y);
            std::copy(from, from + 4, out.pixel(x, y));
        }
    }
    return out;
}

double contrastRatio(const std::uint8_t* a, const std::uint8_t* b)
{
    // Relative luminance: each of the first three bytes is linearised from 0..255 and weighted.
    // Alpha is never read, so three-byte colours are enough.
    auto luminance = [](const std::uint8_t* c) {
        double sum = 0.0;
        const double weights[3] = {0.2126, 0.7152, 0.0722};
        for (int i = 0; i < 3; ++i) {
            const double v = c[i] / 255.0;
            sum += weights[i] * (v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4));
        }
        return sum;
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    // The brighter luminance goes on top, so the order of a and b does not matter. White against
    // black gives (1 + 0.05) / (0 + 0.05) = 21, and a colour against itself gives 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace arttest

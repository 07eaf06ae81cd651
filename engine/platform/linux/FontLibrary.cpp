#include "engine/platform/linux/FontLibrary.h"

#include "engine/foundation/Lasting.h"
#include "engine/foundation/Log.h"
#include "engine/platform/FileUtils.h"

#include <hb-ft.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <vector>

namespace engine {

namespace {

// The platform font names the game asks for, and the metric-compatible faces that stand in.
struct NameEntry {
    const char* name;
    const char* file;
};
const NameEntry kNameMap[] = {
    {"Helvetica", "LiberationSans-Regular.ttf"},
    {"Helvetica-Bold", "LiberationSans-Bold.ttf"},
};
// What an unknown font name gets, as the system font would be.
const char* const kDefaultFile = "LiberationSans-Regular.ttf";

// Searched after the font folder, so tests and a bare build tree find fonts without a bundle.
const char* const kSystemFontDirectories[] = {
    "/usr/share/fonts/truetype/liberation2",
    "/usr/share/fonts/truetype/tlwg",
    "/usr/share/fonts/opentype/noto",
    "/usr/share/fonts/truetype/dejavu",
};

// Stand-ins for scripts the named face lacks, tried in order. Each lists candidate files: the
// bundle's own (a Thai bold face, the CJK subsets) and the system's fuller ones. A "@" in a
// name stands for the region whose glyph forms the text takes (JP, KR, SC, TC): the bundle
// holds one subset of each regional face.
struct FallbackEntry {
    std::vector<const char*> regular;
    std::vector<const char*> bold;
};
const FallbackEntry kFallbacks[] = {
    {{"ThaiBold.ttf", "Loma.ttf"}, {"ThaiBold.ttf", "Loma-Bold.ttf"}},
    {{"NotoSansCJK-@-Subset.otf", "NotoSansCJK-Regular.ttc"},
     {"NotoSansCJK-@-Bold-Subset.otf", "NotoSansCJK-@-Subset.otf", "NotoSansCJK-Bold.ttc"}},
    {{"DejaVuSans.ttf"}, {"DejaVuSans-Bold.ttf"}},
};

const char* regionOf(FontLibrary::CjkVariant variant)
{
    switch (variant) {
        case FontLibrary::CjkVariant::kJapanese:
            return "JP";
        case FontLibrary::CjkVariant::kKorean:
            return "KR";
        case FontLibrary::CjkVariant::kTraditionalChinese:
            return "TC";
        case FontLibrary::CjkVariant::kChinese:
            break;
    }
    return "SC";
}

std::string regionalName(const char* name, FontLibrary::CjkVariant variant)
{
    std::string file = name;
    const size_t at = file.find('@');
    if (at != std::string::npos) {
        file.replace(at, 1, regionOf(variant));
    }
    return file;
}

// Face indices inside the Noto CJK collections (Debian's fonts-noto-cjk: JP, KR, SC, TC, HK);
// other files hold one face.
int faceIndex(const std::string& path, FontLibrary::CjkVariant variant)
{
    const bool collection = path.size() > 4 && path.compare(path.size() - 4, 4, ".ttc") == 0;
    if (!collection) {
        return 0;
    }
    switch (variant) {
        case FontLibrary::CjkVariant::kJapanese:
            return 0;
        case FontLibrary::CjkVariant::kKorean:
            return 1;
        case FontLibrary::CjkVariant::kTraditionalChinese:
            return 3;
        case FontLibrary::CjkVariant::kChinese:
            break;
    }
    return 2;
}

bool fileExists(const std::string& path)
{
    return access(path.c_str(), R_OK) == 0;
}

constexpr float k26_6 = 64.0f;  // FreeType's fixed-point unit per pixel

}  // namespace

FontFace::FontFace(FT_Face face, std::string path) : face_(face), path_(std::move(path))
{
    shaper_ = hb_ft_font_create_referenced(face_);
    // Unhinted outlines keep advances fractional, as the glyphs are placed at sub-pixel positions.
    hb_ft_font_set_load_flags(shaper_, FT_LOAD_NO_HINTING);
}

FontFace::~FontFace()
{
    hb_font_destroy(shaper_);
    FT_Done_Face(face_);
}

bool FontFace::setPixelSize(float pixels)
{
    const long size = std::lround(pixels * k26_6);
    if (size <= 0) {
        return false;
    }
    if (size == size26_6_) {
        return true;
    }
    if (FT_Set_Char_Size(face_, 0, size, 72, 72) != 0) {
        log("FontFace::setPixelSize: cannot scale %s to %.2f pixels", path_.c_str(), pixels);
        return false;
    }
    size26_6_ = size;
    pixels_ = pixels;
    hb_ft_font_changed(shaper_);
    return true;
}

// FreeType's own size metrics are rounded to whole pixels; lines are laid out unrounded.
float FontFace::ascent() const
{
    return face_->ascender * pixels_ / face_->units_per_EM;
}

float FontFace::descent() const
{
    return -face_->descender * pixels_ / face_->units_per_EM;
}

float FontFace::lineGap() const
{
    const int gap = face_->height - face_->ascender + face_->descender;
    return gap > 0 ? gap * pixels_ / face_->units_per_EM : 0.0f;
}

FontLibrary& FontLibrary::getInstance()
{
    static Lasting<FontLibrary> library;
    return *library;
}

FontLibrary::FontLibrary()
{
    if (FT_Init_FreeType(&library_) != 0) {
        log("FontLibrary: cannot start FreeType");
        library_ = nullptr;
    }
}

FontLibrary::~FontLibrary()
{
    purge();
    if (library_ != nullptr) {
        FT_Done_FreeType(library_);
    }
}

void FontLibrary::purge()
{
    byName_.clear();
    faces_.clear();
}

void FontLibrary::setFontDirectory(const std::string& dir)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (dir == fontDirectory_) {
        return;
    }
    fontDirectory_ = dir;
    // Names may now resolve to other files.
    byName_.clear();
    paths_.clear();
}

std::string FontLibrary::getFontDirectory() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return fontDirectory_;
}

std::string FontLibrary::baseName(const std::string& fontName)
{
    const size_t slash = fontName.find_last_of('/');
    std::string base = slash == std::string::npos ? fontName : fontName.substr(slash + 1);
    const size_t dot = base.find_last_of('.');
    if (dot != std::string::npos && dot > 0) {
        base.erase(dot);
    }
    return base;
}

std::string FontLibrary::mappedFileName(const std::string& baseName)
{
    for (const NameEntry& entry : kNameMap) {
        if (baseName == entry.name) {
            return entry.file;
        }
    }
    return std::string();
}

std::string FontLibrary::findFile(const std::string& fileName) const
{
    std::string path = findInFontDirectory(fileName);
    return path.empty() ? findInSystem(fileName) : path;
}

std::string FontLibrary::findInFontDirectory(const std::string& fileName) const
{
    if (fontDirectory_.empty()) {
        return std::string();
    }
    const std::string key = "font:" + fileName;
    auto known = paths_.find(key);
    if (known != paths_.end()) {
        return known->second;
    }
    std::string path = fontDirectory_;
    if (path.back() != '/') {
        path += '/';
    }
    path += fileName;
    return paths_[key] = fileExists(path) ? path : std::string();
}

std::string FontLibrary::findInSystem(const std::string& fileName) const
{
    const std::string key = "system:" + fileName;
    auto known = paths_.find(key);
    if (known != paths_.end()) {
        return known->second;
    }
    std::string& found = paths_[key];
    for (const char* dir : kSystemFontDirectories) {
        std::string path = std::string(dir) + "/" + fileName;
        if (fileExists(path)) {
            found = path;
            break;
        }
    }
    return found;
}

FontFace* FontLibrary::load(const std::string& path, int index)
{
    if (library_ == nullptr || path.empty()) {
        return nullptr;
    }
    const std::string key = path + "#" + std::to_string(index);
    auto found = faces_.find(key);
    if (found != faces_.end()) {
        return found->second.get();
    }
    // FreeType opens the path itself: a pipe in its place would hold the open for ever. A
    // refusal for kind or size has said so already.
    const FileUtils::Status checked = FileUtils::openForReading(path, nullptr, nullptr);
    if (checked == FileUtils::Status::NOT_REGULAR_FILE || checked == FileUtils::Status::TOO_LARGE) {
        faces_[key] = nullptr;
        return nullptr;
    }
    FT_Face face = nullptr;
    if (FT_New_Face(library_, path.c_str(), index, &face) != 0) {
        log("FontLibrary::load: cannot open font %s", path.c_str());
        faces_[key] = nullptr;  // remembered, so a broken file is not retried per label
        return nullptr;
    }
    if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0) {
        log("FontLibrary::load: %s is not an outline font", path.c_str());
        FT_Done_Face(face);
        faces_[key] = nullptr;
        return nullptr;
    }
    auto* loaded = new FontFace(face, path);
    faces_[key].reset(loaded);
    return loaded;
}

FontFace* FontLibrary::faceForName(const std::string& fontName)
{
    auto known = byName_.find(fontName);
    if (known != byName_.end()) {
        return known->second;
    }
    const std::string base = baseName(fontName);
    std::string path;
    const std::string mapped = mappedFileName(base);
    if (!mapped.empty()) {
        path = findFile(mapped);
    }
    if (path.empty() && !base.empty() && mapped.empty()) {
        // A font file of the bundle, named with or without its folder and extension.
        const size_t slash = fontName.find_last_of('/');
        const std::string fileName =
            slash == std::string::npos ? fontName : fontName.substr(slash + 1);
        if (fileName != base) {
            path = findFile(fileName);
        }
        if (path.empty() && fontName.find('/') != std::string::npos && fileExists(fontName)) {
            path = fontName;
        }
        for (const char* extension : {".ttf", ".otf", ".ttc"}) {
            if (!path.empty()) {
                break;
            }
            path = findFile(base + extension);
        }
    }
    FontFace* face = load(path, 0);
    if (face == nullptr) {
        face = load(findFile(kDefaultFile), 0);
    }
    if (face == nullptr) {
        log("FontLibrary::faceForName: no font file for %s", fontName.c_str());
    }
    byName_[fontName] = face;
    return face;
}

void FontLibrary::setTextLanguage(const std::string& code)
{
    textLanguage_ = code;
}

FontLibrary::CjkVariant FontLibrary::variantForLanguage(const std::string& code,
                                                       CjkVariant byText)
{
    const std::string language = code.substr(0, code.find_first_of("-_"));
    if (language == "ja") {
        return CjkVariant::kJapanese;
    }
    if (language == "ko") {
        return CjkVariant::kKorean;
    }
    if (language == "zh") {
        // Traditional Chinese by its script, or by the regions that write it.
        const std::string rest = code.size() > 3 ? code.substr(3) : std::string();
        for (const char* traditional : {"Hant", "TW", "HK", "MO"}) {
            if (rest.find(traditional) != std::string::npos) {
                return CjkVariant::kTraditionalChinese;
            }
        }
        return CjkVariant::kChinese;
    }
    return byText;
}

FontFace* FontLibrary::fallbackFor(char32_t codepoint, bool bold, CjkVariant variant)
{
    for (const FallbackEntry& entry : kFallbacks) {
        const std::vector<const char*>& names = bold ? entry.bold : entry.regular;
        // The bundle's files first, then the system's: a subset may lack what a full face has.
        for (int pass = 0; pass < 2; ++pass) {
            for (const char* pattern : names) {
                const std::string name = regionalName(pattern, variant);
                const std::string path = pass == 0 ? findInFontDirectory(name) : findInSystem(name);
                if (path.empty()) {
                    continue;
                }
                FontFace* face = load(path, faceIndex(path, variant));
                if (face != nullptr && face->hasGlyph(codepoint)) {
                    return face;
                }
            }
        }
    }
    return nullptr;
}

}  // namespace engine

#pragma once

#include "engine/foundation/Lasting.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

// One loaded font file (one face of a collection) with its shaper. Sizes are set per use,
// so a face is shared by every text size.
class FontFace {
public:
    FontFace(FT_Face face, std::string path);
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    FT_Face ftFace() const { return face_; }
    hb_font_t* shaper() const { return shaper_; }
    const std::string& path() const { return path_; }

    // Scales the face to an em of this many pixels; does nothing when already there.
    bool setPixelSize(float pixels);
    bool hasGlyph(char32_t codepoint) const { return FT_Get_Char_Index(face_, codepoint) != 0; }

    float pixelSize() const { return pixels_; }
    // Vertical metrics at the current size, unrounded, in pixels (descent positive, below the
    // baseline).
    float ascent() const;
    float descent() const;
    float lineGap() const;

private:
    FT_Face face_ = nullptr;       // owned
    hb_font_t* shaper_ = nullptr;  // owned; references face_
    std::string path_;
    long size26_6_ = 0;    // current em in 1/64 pixel
    float pixels_ = 0.0f;  // current em in pixels
};

// Finds the face for a font name and the faces that stand in for scripts the named face lacks.
// Font files are looked up by file name, first in the font folder (the bundle's "font/"), then
// in the system's font folders. Not thread-safe: callers hold mutex().
class FontLibrary {
public:
    // CJK faces differ per language in glyph forms (kChinese: Simplified Chinese). The
    // language of the text decides which one is used, as fontconfig picks by language; without
    // a CJK language the text itself does (kana Japanese, hangul Korean, else kChinese).
    enum class CjkVariant { kChinese, kTraditionalChinese, kJapanese, kKorean };

    static FontLibrary& getInstance();
    // Releases every loaded face (the font folder setting is kept).
    void purge();

    void setFontDirectory(const std::string& dir);
    std::string getFontDirectory() const;

    // The face named by a label's font name: a path or a bare name; directories and the extension
    // are ignored. Unknown names give the default face; null only when no font file exists.
    FontFace* faceForName(const std::string& fontName);
    // The first stand-in face that has the character, or null.
    FontFace* fallbackFor(char32_t codepoint, bool bold, CjkVariant variant);

    std::mutex& mutex() { return mutex_; }

    // The language the game's texts are written in ("ja", "zh-Hant"; empty: not known).
    void setTextLanguage(const std::string& code);
    const std::string& textLanguage() const { return textLanguage_; }
    // The glyph forms a CJK language's texts take; byText for any other language.
    static CjkVariant variantForLanguage(const std::string& code, CjkVariant byText);

    // The file a font name maps to ("Helvetica" -> the Liberation Sans file); empty when the
    // name has no entry in the map.
    static std::string mappedFileName(const std::string& baseName);
    // "font/ThaiBold.ttf" -> "ThaiBold".
    static std::string baseName(const std::string& fontName);

private:
    friend class Lasting<FontLibrary>;
    FontLibrary();
    ~FontLibrary();
    // The font folder's file, else the system's; empty when neither has it.
    std::string findFile(const std::string& fileName) const;
    std::string findInFontDirectory(const std::string& fileName) const;
    std::string findInSystem(const std::string& fileName) const;
    FontFace* load(const std::string& path, int index);

    mutable std::mutex mutex_;
    FT_Library library_ = nullptr;  // owned
    std::string fontDirectory_;
    std::map<std::string, std::unique_ptr<FontFace>> faces_;  // by path and face index
    std::map<std::string, FontFace*> byName_;                 // weak: owned by faces_
    mutable std::map<std::string, std::string> paths_;        // where a file was found, or ""
    std::string textLanguage_;
};

}  // namespace engine

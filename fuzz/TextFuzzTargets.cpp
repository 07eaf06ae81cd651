// The engine's readers of fonts, sprite sheets and automation scripts found by name, each driven along the path a
// label or a sprite takes: the input becomes a file, and the engine reads it by that name and
// builds what a label or a sprite would draw from it (glyph definitions, atlas pages, frames).
// GL calls go to a recorder, so no context is needed. The build picks the reader with
// PARVOLUX_FUZZ_<NAME>.

#include "engine/foundation/AutoreleasePool.h"
#include "engine/foundation/Director.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/PoolManager.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/ScriptRunner.h"
#include "engine/platform/linux/PngWriter.h"
#include "engine/renderer/TextureCache.h"
#include "engine/runtime/DirectorRenderHost.h"
#include "engine/scene/FontAtlas.h"
#include "engine/scene/FontCharMap.h"
#include "engine/scene/FontFNT.h"
#include "engine/scene/FontFreeType.h"
#include "engine/scene/FtfGlyphDecoder.h"
#include "engine/scene/SpriteFrameCache.h"
#include "tests/gl/GLRecorder.h"
#include "tests/support/FakeGLView.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// The director's answers, except that textures up to 4096 pixels are allowed: without a
// context the configuration reads no limit.
class RecorderHost : public engine::DirectorRenderHost {
public:
    int getMaxTextureSize() const override { return 4096; }
};

struct Engine {
    gltest::GLRecorder gl;
    RecorderHost host;
    std::string folder;
};

Engine* engineState = nullptr;

// A 64 x 64 page of opaque grey, the image every font and sheet input names.
void writePage(const std::string& path)
{
    const std::vector<uint8_t> rgba(64 * 64 * 4, 0x80);
    engine::writePng(path, rgba.data(), 64, 64);
}

std::string writeInput(const std::string& name, const uint8_t* data, size_t size)
{
    const std::string path = engineState->folder + "/" + name;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file != nullptr) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    return path;
}

// What a run leaves in the engine's caches goes, so each input starts from the same state.
void forget()
{
    engine::PoolManager::getInstance()->getCurrentPool()->clear();
    engine::FontFNT::purgeCachedData();
    engine::Director::getInstance()->getTextureCache()->removeAllTextures();
    engine::FileUtils::getInstance()->purgeCachedEntries();
    engineState->gl.clear();
}

void useAtlas(engine::Font* font, const std::u32string& text)
{
    if (font == nullptr) return;
    int count = 0;
    font->getHorizontalKerningForTextUTF32(text, count);
    engine::FontAtlas* atlas = font->createFontAtlas();
    if (atlas == nullptr) return;
    atlas->prepareLetterDefinitions(text);
    engine::FontLetterDefinition definition;
    for (char32_t c : text) atlas->getLetterDefinition(c, definition);
    atlas->release();
}

// The glyph module without a font around it: a big-endian u16 header length, the header, a u8
// record count, a big-endian u16 length per record, then the records. Every glyph is read at
// a small size, at a size hinting changes, and unscaled.
void decodeGlyphs(const uint8_t* data, size_t size)
{
    if (size < 3) return;
    const size_t headerSize = (size_t(data[0]) << 8) | data[1];
    if (headerSize + 3 > size) return;
    const std::vector<uint8_t> header(data + 2, data + 2 + headerSize);
    size_t pos = 2 + headerSize;
    const size_t count = data[pos++];
    if (pos + 2 * count > size) return;
    std::vector<uint32_t> offsets{0};
    for (size_t i = 0; i < count; ++i, pos += 2) {
        offsets.push_back(offsets.back() + ((uint32_t(data[pos]) << 8) | data[pos + 1]));
    }
    auto locate = [offsets](uint32_t glyph, uint32_t& offset, uint32_t& length) {
        if (size_t(glyph) + 1 >= offsets.size()) return false;
        offset = offsets[glyph];
        length = offsets[glyph + 1] - offsets[glyph];
        return true;
    };
    engine::FtfGlyphDecoder decoder;
    const engine::FtfGlyphDecoder::FaceMetrics metrics{1024, 800, -224};
    if (decoder.ftf_init_face(header.data(), header.size(),
                              std::vector<uint8_t>(data + pos, data + size), locate,
                              metrics) != engine::FtfError::kOk) {
        return;
    }
    engine::FtfScale scales[3];
    scales[0].xPpem = scales[0].yPpem = 16;
    scales[0].ascender = 800;
    scales[0].advanceUnits = 640;
    scales[1].xPpem = 7;
    scales[1].yPpem = 9;
    scales[1].ascender = -100;
    scales[2].noScale = true;
    const uint32_t glyphs = std::min<uint32_t>(decoder.getGlyphCount(), uint32_t(count) + 1);
    for (uint32_t glyph = 0; glyph < glyphs; ++glyph) {
        for (const engine::FtfScale& scale : scales) {
            engine::FtfOutline outline;
            decoder.ftf_read_simple_glyph(glyph, scale, outline);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Refusals are logged by design; the fuzzer does not need to see them.
    engine::setLogEcho(engine::LogEcho::kProblems);
    engineState = new Engine();
    engine::setRenderHost(&engineState->host);
    char folder[] = "/dev/shm/parvolux-fuzz-text-XXXXXX";
    if (mkdtemp(folder) == nullptr) return 0;
    engineState->folder = folder;
    engine::Director* director = engine::Director::getInstance();
    director->setOpenGLView(testsupport::FakeGLView::create());
    writePage(engineState->folder + "/page.png");
    writePage(engineState->folder + "/sheet.png");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::u32string text = U"AVg\u00e9\u4e2d 1";
#if defined(PARVOLUX_FUZZ_BITMAP_FONT)
    const std::string path = writeInput("font.fnt", data, size);
    useAtlas(engine::FontFNT::create(path), text);
#elif defined(PARVOLUX_FUZZ_CHAR_MAP_FONT)
    const std::string path = writeInput("map.plist", data, size);
    useAtlas(engine::FontCharMap::create(path), U"0123456789");
#elif defined(PARVOLUX_FUZZ_TRUETYPE_FONT)
    // Plain, outlined or as a distance field (by the input's length, so the seeds take every
    // way): three ways from the face to the atlas.
    const std::string path = writeInput("font.ttf", data, size);
    const int way = static_cast<int>(size % 3);
    useAtlas(engine::FontFreeType::create(path, way == 1 ? 12.0f : 24.0f,
                                          engine::GlyphCollection::DYNAMIC, nullptr, way == 2,
                                          way == 1 ? 1.0f : 0.0f),
             text);
#elif defined(PARVOLUX_FUZZ_FTF_GLYPHS)
    decodeGlyphs(data, size);
    return 0;
#elif defined(PARVOLUX_FUZZ_AUTOMATION_SCRIPT)
    engine::ScriptRunner script;
    std::string error;
    script.loadFile(writeInput("play.script", data, size), &error);
#elif defined(PARVOLUX_FUZZ_SPRITE_SHEET)
    const std::string path = writeInput("sheet.plist", data, size);
    engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
    frames->addSpriteFramesWithFile(path);
    frames->getSpriteFrameByName("a.png");
    frames->removeSpriteFramesFromFile(path);
#else
#error "no fuzz target selected"
#endif
    forget();
    return 0;
}

/*
 * Loads sprite-sheet property lists into a single shared cache of retained SpriteFrames keyed by
 * name. For each sheet it resolves the texture path, loads the texture with the sheet's pixel
 * format briefly made the default, and builds frames from one of four entry layouts. Layout 3 can
 * also add aliases, triangle meshes and anchor points, and any frame named as a nine-patch gets
 * cap insets read from the image. Each name is recorded against the sheet that added it, so
 * removeSpriteFramesFromFile can drop exactly that sheet's frames.
 */
#include "engine/scene/SpriteFrameCache.h"

#include "engine/foundation/Director.h"
#include "engine/foundation/GeometryFromString.h"
#include "engine/foundation/Log.h"
#include "engine/platform/Image.h"
#include "engine/platform/FileUtils.h"
#include "engine/renderer/NinePatchImageParser.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "engine/renderer/Types.h"
#include "engine/scene/PolygonMesh.h"
#include "engine/scene/SpriteFrame.h"

#include <cstdlib>
#include <new>

namespace engine {

namespace {

// Created lazily by getInstance and released by destroyInstance.
SpriteFrameCache* gSpriteFrameCache = nullptr;

// Buckets reserved for the name maps at creation.
constexpr size_t kInitialBuckets = 20;
// Frame layouts a sheet may declare.
constexpr int kLastFormat = 3;
// 16-bit indices address at most this many mesh vertices.
constexpr int kMaxMeshVertices = 65536;

struct PixelFormatName {
    const char* name;
    Texture2D::PixelFormat format;
};

// Matched by exact string comparison, first hit wins; several spellings map to the same format,
// for example RGBA5551 and RGB5A1.
const PixelFormatName kPixelFormats[] = {
    {"RGBA8888", Texture2D::PixelFormat::RGBA8888},
    {"RGBA4444", Texture2D::PixelFormat::RGBA4444},
    {"RGB5A1", Texture2D::PixelFormat::RGB5A1},
    {"RGBA5551", Texture2D::PixelFormat::RGB5A1},
    {"RGB565", Texture2D::PixelFormat::RGB565},
    {"A8", Texture2D::PixelFormat::A8},
    {"ALPHA", Texture2D::PixelFormat::A8},
    {"I8", Texture2D::PixelFormat::I8},
    {"AI88", Texture2D::PixelFormat::AI88},
    {"ALPHA_INTENSITY", Texture2D::PixelFormat::AI88},
    {"RGB888", Texture2D::PixelFormat::RGB888},
};

// Returns the shared Null value for a missing key instead of inserting one, since the map is
// const.
const Value& valueFor(const ValueMap& map, const char* key)
{
    auto it = map.find(key);
    return it != map.end() ? it->second : Value::Null;
}

// Null both for a missing key and for a value that is not a map.
const ValueMap* mapFor(const ValueMap& map, const char* key)
{
    const Value& value = valueFor(map, key);
    return value.getType() == Value::Type::MAP ? &value.asValueMap() : nullptr;
}

// An empty string for a missing key; any other value goes through asString.
std::string stringFor(const ValueMap& map, const char* key)
{
    const Value& value = valueFor(map, key);
    return value.isNull() ? std::string() : value.asString();
}

// The frame a layout-0, -1 or -2 entry describes; all geometry in pixels.
SpriteFrame* frameFromClassicEntry(const ValueMap& entry, int format, Texture2D* texture)
{
    // Layout 0 gives plain numbers, is never rotated, and takes the absolute value of the
    // untrimmed width and height.
    if (format == 0) {
        const Rect rect(valueFor(entry, "x").asFloat(), valueFor(entry, "y").asFloat(),
                        valueFor(entry, "width").asFloat(), valueFor(entry, "height").asFloat());
        const Vec2 offset(valueFor(entry, "offsetX").asFloat(),
                          valueFor(entry, "offsetY").asFloat());
        const Size untrimmed(static_cast<float>(std::abs(valueFor(entry, "originalWidth").asInt())),
                             static_cast<float>(std::abs(valueFor(entry, "originalHeight").asInt())));
        return SpriteFrame::createWithTexture(texture, rect, false, offset, untrimmed);
    }
    // Layout 1 never rotates a frame; only layout 2 reads the "rotated" flag.
    const bool rotated = format == 2 && valueFor(entry, "rotated").asBool();
    return SpriteFrame::createWithTexture(
        texture, RectFromString(stringFor(entry, "frame")), rotated,
        PointFromString(stringFor(entry, "offset")), SizeFromString(stringFor(entry, "sourceSize")));
}

}  // namespace

SpriteFrameCache* SpriteFrameCache::getInstance()
{
    // Because of nothrow, this returns null if the allocation fails.
    if (gSpriteFrameCache == nullptr) {
        gSpriteFrameCache = new (std::nothrow) SpriteFrameCache();
    }
    return gSpriteFrameCache;
}

void SpriteFrameCache::destroyInstance()
{
    if (gSpriteFrameCache != nullptr) {
        // Released through reference counting rather than deleted, so the pointer is cleared and
        // the next getInstance creates a fresh cache.
        gSpriteFrameCache->release();
        gSpriteFrameCache = nullptr;
    }
}

SpriteFrameCache::SpriteFrameCache()
{
    aliases_.reserve(kInitialBuckets);
    frames_.reserve(kInitialBuckets);
}

SpriteFrameCache::~SpriteFrameCache()
{
    // Balances the retain taken in insertFrame for each stored frame.
    for (auto& entry : frames_) {
        entry.second->release();
    }
}

std::string SpriteFrameCache::texturePathForSheet(const ValueMap& dictionary,
                                                  const std::string& sheet)
{
    std::string textureName;
    if (const ValueMap* metadata = mapFor(dictionary, "metadata")) {
        textureName = stringFor(*metadata, "textureFileName");
    }
    // Example: for "ui/hud.plist", nameStart points at "hud.plist", and with no metadata name the
    // result is "ui/hud.png".
    const size_t sheetSlash = sheet.find_last_of('/');
    const size_t nameStart = sheetSlash == std::string::npos ? 0 : sheetSlash + 1;
    if (!textureName.empty()) {
        // The texture may sit in a folder below the sheet's; the file layer refuses (empty) a
        // name that leaves the sheet's folder.
        return FileUtils::getInstance()->fullPathFromRelativeFile(textureName, sheet);
    }
    const size_t dot = sheet.find_last_of('.');
    // A dot that appears only in a folder name, as in "assets/ui.v2/hud", sits before nameStart,
    // so no texture path can be derived and the result is empty.
    if (dot == std::string::npos || dot < nameStart) {
        return std::string();
    }
    return sheet.substr(0, dot) + ".png";
}

namespace {

// The sheet's dictionary, its texture's path and the format it names (null when none); false
// when the sheet cannot be found or names no texture.
bool readSheet(const std::string& sheet, ValueMap* dictionary, std::string* texturePath,
               const PixelFormatName** format)
{
    // Failing here leaves the dictionary empty; failing on the texture path leaves it filled, and
    // addSpriteFramesWithFile uses that difference to log only the second case.
    const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(sheet);
    if (fullPath.empty()) {
        return false;
    }
    *dictionary = FileUtils::getInstance()->getValueMapFromFile(fullPath);
    *texturePath = SpriteFrameCache::texturePathForSheet(*dictionary, sheet);
    if (texturePath->empty()) {
        return false;
    }
    std::string pixelFormat;
    if (const ValueMap* metadata = mapFor(*dictionary, "metadata")) {
        pixelFormat = stringFor(*metadata, "pixelFormat");
    }
    *format = nullptr;
    // A missing or unknown format name leaves format null, so the current default pixel format is
    // used.
    for (const PixelFormatName& entry : kPixelFormats) {
        if (pixelFormat == entry.name) {
            *format = &entry;
            break;
        }
    }
    return true;
}

// Runs load with the sheet's pixel format as the default one, when the sheet names one.
template <typename Load>
auto withSheetFormat(const PixelFormatName* format, Load load)
{
    if (format == nullptr) {
        return load();
    }
    // The global default is swapped only around load and then restored, so texture loads outside
    // this call keep their own format.
    const Texture2D::PixelFormat saved = Texture2D::getDefaultAlphaPixelFormat();
    Texture2D::setDefaultAlphaPixelFormat(format->format);
    auto result = load();
    Texture2D::setDefaultAlphaPixelFormat(saved);
    return result;
}

}  // namespace

void SpriteFrameCache::addSpriteFramesWithFile(const std::string& sheet)
{
    ValueMap dictionary;
    std::string texturePath;
    const PixelFormatName* format = nullptr;
    TextureCache* cache = Director::getInstance()->getTextureCache();
    if (cache == nullptr) {
        return;
    }
    // A sheet that cannot be found returns silently.
    if (!readSheet(sheet, &dictionary, &texturePath, &format)) {
        if (!dictionary.empty()) {
            log("SpriteFrameCache::addSpriteFramesWithFile: no texture name for %s", sheet.c_str());
        }
        return;
    }
    // The texture must exist before any frames are built, because every frame points at it.
    Texture2D* texture = withSheetFormat(format, [&] { return cache->addImage(texturePath); });
    if (texture == nullptr) {
        return;
    }
    addSpriteFramesWithDictionary(dictionary, texture, sheet);
}

void SpriteFrameCache::preloadSheetTexture(const std::string& sheet)
{
    ValueMap dictionary;
    std::string texturePath;
    const PixelFormatName* format = nullptr;
    TextureCache* cache = Director::getInstance()->getTextureCache();
    if (cache == nullptr || !readSheet(sheet, &dictionary, &texturePath, &format)) {
        return;
    }
    // The request takes the default format of the moment it is made.
    withSheetFormat(format, [&] {
        // No callback is passed; the lambda returns true only so that withSheetFormat has a value
        // to return.
        cache->addImageAsync(texturePath, nullptr);
        return true;
    });
}

void SpriteFrameCache::addSpriteFramesWithDictionary(const ValueMap& dictionary,
                                                     Texture2D* texture,
                                                     const std::string& sheet)
{
    // A dictionary without a "frames" map adds nothing.
    const ValueMap* frames = mapFor(dictionary, "frames");
    if (frames == nullptr) {
        return;
    }
    // Without metadata, the layout defaults to 0 and textureSize stays zero, which makes
    // initializePolygonInfo reject any layout-3 mesh.
    int format = 0;
    Size textureSize;
    if (const ValueMap* metadata = mapFor(dictionary, "metadata")) {
        format = valueFor(*metadata, "format").asInt();
        textureSize = SizeFromString(stringFor(*metadata, "size"));
    }
    if (format < 0 || format > kLastFormat) {
        log("SpriteFrameCache::addSpriteFramesWithDictionary: %s has unknown format %d; skipped",
            sheet.c_str(), format);
        return;
    }
    std::string texturePath;
    // The path is used only to re-read the image for nine-patch cap insets.
    if (TextureCache* cache = Director::getInstance()->getTextureCache()) {
        texturePath = cache->getTextureFilePath(texture);
    }
    Image* ninePatchImage = nullptr;  // read once, only for a nine-patch frame

    for (const auto& entry : *frames) {
        const std::string& name = entry.first;
        // A name already in the cache keeps its first definition, whichever sheet gave it, so
        // loading the same sheet twice adds nothing and the name stays listed only under its first
        // sheet.
        if (entry.second.getType() != Value::Type::MAP || frames_.count(name) != 0) {
            continue;
        }
        const ValueMap& frameDict = entry.second.asValueMap();
        SpriteFrame* frame = nullptr;
        if (format < 3) {
            frame = frameFromClassicEntry(frameDict, format, texture);
        } else {
            // The frame's origin comes from textureRect, but its size comes from spriteSize.
            const Size spriteSize = SizeFromString(stringFor(frameDict, "spriteSize"));
            const Vec2 offset = PointFromString(stringFor(frameDict, "spriteOffset"));
            const Size sourceSize = SizeFromString(stringFor(frameDict, "spriteSourceSize"));
            const Rect textureRect = RectFromString(stringFor(frameDict, "textureRect"));
            const bool rotated = valueFor(frameDict, "textureRotated").asBool();
            const Value& aliases = valueFor(frameDict, "aliases");
            // Each alias maps to this frame's name; an alias that appears again later is
            // overwritten, and empty alias strings are skipped.
            if (aliases.getType() == Value::Type::VECTOR) {
                for (const Value& alias : aliases.asValueVector()) {
                    const std::string aliasName = alias.asString();
                    if (!aliasName.empty()) {
                        aliases_[aliasName] = Value(name);
                    }
                }
            }
            frame = SpriteFrame::createWithTexture(texture, Rect(textureRect.origin, spriteSize),
                                                   rotated, offset, sourceSize);
            // A broken mesh does not drop the frame; it is kept and drawn as a plain quad.
            if (frame != nullptr && frameDict.count("vertices") != 0) {
                PolygonMesh mesh;
                if (initializePolygonInfo(textureSize, sourceSize,
                                          parseIntegerList(stringFor(frameDict, "vertices")),
                                          parseIntegerList(stringFor(frameDict, "verticesUV")),
                                          parseIntegerList(stringFor(frameDict, "triangles")),
                                          &mesh)) {
                    frame->setPolygonMesh(mesh);
                } else {
                    log("SpriteFrameCache: frame %s of %s has a broken mesh; drawn as a quad",
                        name.c_str(), sheet.c_str());
                }
            }
            if (frame != nullptr && frameDict.count("anchor") != 0) {
                frame->setAnchorPoint(PointFromString(stringFor(frameDict, "anchor")));
            }
        }
        if (frame == nullptr) {
            continue;
        }
        // The texture image is decoded at most once per call and shared by every nine-patch frame
        // in the sheet; if it fails to load, no frame gets insets.
        if (NinePatchImageParser::isNinePatchImage(name) && !texturePath.empty() &&
            texture != nullptr) {
            if (ninePatchImage == nullptr) {
                ninePatchImage = new (std::nothrow) Image();
                if (ninePatchImage != nullptr && !ninePatchImage->initWithImageFile(texturePath)) {
                    ninePatchImage->release();
                    ninePatchImage = nullptr;
                }
            }
            if (ninePatchImage != nullptr) {
                // The parser reads the insets within the frame's pixel rect and takes its rotation
                // into account.
                NinePatchImageParser parser(ninePatchImage, frame->getRectInPixels(),
                                            frame->isRotated());
                texture->addSpriteFrameCapInset(frame, parser.parseCapInset());
            }
        }
        insertFrame(name, frame, sheet);
    }
    if (ninePatchImage != nullptr) {
        ninePatchImage->release();
    }
}

void SpriteFrameCache::insertFrame(const std::string& name, SpriteFrame* frame,
                                   const std::string& sheet)
{
    // Retaining before releasing the old entry keeps the frame alive even when the same pointer is
    // stored again.
    frame->retain();
    auto it = frames_.find(name);
    if (it != frames_.end()) {
        it->second->release();
        it->second = frame;
    } else {
        frames_.emplace(name, frame);
    }
    // Both maps record the sheet that last inserted the name, which is what removal uses.
    framesBySheet_[sheet].insert(name);
    sheetByFrame_[name] = sheet;
}

void SpriteFrameCache::eraseFrame(const std::string& name)
{
    // The per-sheet name set is left untouched; removeSpriteFramesFromFile erases the whole set
    // after erasing its frames.
    auto it = frames_.find(name);
    if (it != frames_.end()) {
        it->second->release();
        frames_.erase(it);
    }
    sheetByFrame_.erase(name);
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& sheet)
{
    auto it = framesBySheet_.find(sheet);
    if (it == framesBySheet_.end()) {
        return;
    }
    // Only what this sheet added: a name another sheet defined first stays with that sheet.
    for (const std::string& name : it->second) {
        eraseFrame(name);
    }
    framesBySheet_.erase(it);
}

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const
{
    // A direct name wins over an alias; an alias is followed for one step only.
    auto it = frames_.find(name);
    if (it != frames_.end()) {
        return it->second;
    }
    auto alias = aliases_.find(name);
    if (alias == aliases_.end()) {
        return nullptr;
    }
    // An alias whose target frame has been erased yields null.
    it = frames_.find(alias->second.asString());
    return it != frames_.end() ? it->second : nullptr;
}

// Splits on single spaces and converts each piece with atoi, so "3 4 5" gives [3, 4, 5]. Any text
// atoi cannot read becomes 0: an empty string gives [0] and "1  2" gives [1, 0, 2].
std::vector<int> SpriteFrameCache::parseIntegerList(const std::string& text)
{
    std::vector<int> numbers;
    size_t start = 0;
    while (true) {
        const size_t space = text.find(' ', start);
        const std::string token =
            text.substr(start, space == std::string::npos ? std::string::npos : space - start);
        numbers.push_back(std::atoi(token.c_str()));
        if (space == std::string::npos) {
            break;
        }
        start = space + 1;
    }
    return numbers;
}

// Vertices are pixel x, y pairs with y running downward in the untrimmed image, and UVs are pixel
// positions in the texture. Example: factor 2, sourceSize height 100 and vertex (10, 30) give
// position (5, 35); UV (128, 64) on a 256×256 texture gives (0.5, 0.25).
bool SpriteFrameCache::initializePolygonInfo(const Size& textureSize, const Size& sourceSize,
                                             const std::vector<int>& vertices,
                                             const std::vector<int>& verticesUV,
                                             const std::vector<int>& triangles, PolygonMesh* mesh)
{
    // An odd trailing value in the vertex list is dropped by the integer division.
    const int vertexCount = static_cast<int>(vertices.size() / 2);
    const int indexCount = static_cast<int>(triangles.size());
    // The UV list must cover every vertex, the indices must form whole triangles, and the texture
    // size must be positive so the UV division is defined; the negated comparisons also reject NaN
    // sizes.
    if (vertexCount < 3 || vertexCount > kMaxMeshVertices ||
        verticesUV.size() < static_cast<size_t>(vertexCount) * 2 || indexCount < 3 ||
        indexCount % 3 != 0 || !(textureSize.width > 0.0f) || !(textureSize.height > 0.0f)) {
        return false;
    }
    // Checking every index against the vertex count also keeps each one within 16 bits, since the
    // count is at most 65536.
    for (int index : triangles) {
        if (index < 0 || index >= vertexCount) {
            return false;
        }
    }
    // On success both arrays are handed to mesh->adoptTriangles and are not freed here.
    auto* verts = new (std::nothrow) V3F_C4B_T2F[vertexCount];
    auto* indices = new (std::nothrow) GLushort[indexCount];
    if (verts == nullptr || indices == nullptr) {
        delete[] verts;
        delete[] indices;
        return false;
    }
    const float f = Director::getInstance()->getContentScaleFactor();
    for (int i = 0; i < vertexCount; ++i) {
        const float x = static_cast<float>(vertices[2 * i]);
        const float y = static_cast<float>(vertices[2 * i + 1]);
        verts[i].vertices = Vec3(x / f, (sourceSize.height - y) / f, 0.0f);
        // Opaque white, so the vertex colour does not tint the texture.
        verts[i].colors = Color4B(255, 255, 255, 255);
        verts[i].texCoords = {static_cast<float>(verticesUV[2 * i]) / textureSize.width,
                              static_cast<float>(verticesUV[2 * i + 1]) / textureSize.height};
    }
    for (int i = 0; i < indexCount; ++i) {
        indices[i] = static_cast<GLushort>(triangles[i]);
    }
    TrianglesCommand::Triangles result;
    result.verts = verts;
    result.indices = indices;
    result.vertCount = vertexCount;
    result.indexCount = indexCount;
    mesh->adoptTriangles(result);
    // The mesh rect spans the source size as given, with no division by the scale factor.
    mesh->rect = Rect(0.0f, 0.0f, sourceSize.width, sourceSize.height);
    return true;
}

}  // namespace engine

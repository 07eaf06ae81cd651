/*
 * Loads bitmap-font descriptions, in either the text or the binary layout, into glyph definitions,
 * a set of character codes and kerning amounts. parseConfigFile checks the size, picks the parser
 * from the first bytes, and clears the tables if parsing fails. Both parsers run the same limit
 * check after each glyph or kerning pair they store. FNTConfigLoadFile returns a cached
 * configuration or creates and retains one, and FNTConfigPurgeCache releases them all.
 */
#include "engine/scene/BMFontConfiguration.h"

#include "engine/foundation/Log.h"
#include "engine/scene/TextServices.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <new>

namespace engine {

namespace {

constexpr char kBinaryMagic[] = "BMF";
constexpr size_t kBinaryHeader = 4;  // "BMF" and a version byte
constexpr size_t kBlockHeader = 5;   // type byte and little-endian uint32 size
constexpr size_t kCharRecord = 20;
constexpr size_t kKerningRecord = 10;
// Block type bytes of the binary layout; blocks of any other type are skipped whole.
enum BlockType { kInfo = 1, kCommon = 2, kPages = 3, kChars = 4, kKerningPairs = 5 };

// Packs the pair into one key with first in the high 32 bits: first 65 and second 86 give 65 ×
// 2^32 + 86 = 279172874326.
uint64_t kerningKey(uint32_t first, uint32_t second) { return (uint64_t(first) << 32) | second; }

uint32_t le16(const unsigned char* p) { return p[0] | (uint32_t(p[1]) << 8); }
uint32_t le32(const unsigned char* p)
{
    return p[0] | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// The text after key, searched from pos; npos-safe: null when the key is absent. pos moves
// past the key so the next key is searched after it.
const char* valueAfter(const std::string& line, const char* key, size_t& pos)
{
    const size_t found = line.find(key, pos);
    if (found == std::string::npos) return nullptr;
    pos = found + std::strlen(key);
    return line.c_str() + pos;
}

bool startsWith(const std::string& line, const char* prefix)
{
    return line.compare(0, std::strlen(prefix), prefix) == 0;
}

// A pointer returned by reference, so the loader can create the map lazily and the purge can
// delete it and reset it to null.
std::map<std::string, BMFontConfiguration*>*& configurationCache()
{
    static std::map<std::string, BMFontConfiguration*>* cache = nullptr;
    return cache;
}

}  // namespace

BMFontConfiguration* BMFontConfiguration::create(const std::string& fntFile)
{
    auto* config = new (std::nothrow) BMFontConfiguration();
    if (config != nullptr && config->parseConfigFile(fntFile)) {
        config->autorelease();
        return config;
    }
    delete config;
    return nullptr;
}

bool BMFontConfiguration::parseConfigFile(const std::string& fntFile)
{
    const std::string fullPath = TextServices::fullPathForFilename(fntFile);
    // Checked on the reported size before reading, and again below on the bytes actually read.
    if (TextServices::getFileSize(fullPath) > kMaxFileBytes) {
        log("BMFontConfiguration::parseConfigFile: %s is larger than the %lld bytes a font "
            "description may hold; not read", fntFile.c_str(),
            static_cast<long long>(kMaxFileBytes));
        return false;
    }
    Data data = TextServices::getDataFromFile(fullPath);
    if (data.isNull()) {
        log("BMFontConfiguration::parseConfigFile: cannot read %s", fntFile.c_str());
        return false;
    }
    const unsigned char* bytes = data.getBytes();
    const size_t size = static_cast<size_t>(data.getSize());
    if (data.getSize() > kMaxFileBytes) {
        log("BMFontConfiguration::parseConfigFile: %s is larger than the %lld bytes a font "
            "description may hold; not read", fntFile.c_str(),
            static_cast<long long>(kMaxFileBytes));
        return false;
    }
    bool parsed = true;
    // The three magic bytes select the binary parser. Otherwise a leading NUL byte is refused, and
    // anything else is parsed as text.
    if (size >= 3 && std::memcmp(bytes, kBinaryMagic, 3) == 0) {
        parsed = parseBinary(bytes, size, fullPath);
    } else if (bytes[0] == 0) {
        log("BMFontConfiguration::parseConfigFile: %s is not a font description", fntFile.c_str());
        return false;
    } else {
        parsed = parseText(std::string(reinterpret_cast<const char*>(bytes), size), fullPath);
    }
    if (!parsed) {
        // Nothing of a refused file is kept.
        fontDefDictionary_.clear();
        characterSet_.clear();
        kerningDictionary_.clear();
        return false;
    }
    if (pages_ > 1) {
        log("BMFontConfiguration::parseConfigFile: %s has %d pages; every glyph is drawn from %s",
            fntFile.c_str(), pages_, atlasName_.c_str());
    }
    return true;
}

void BMFontConfiguration::setPage(const std::string& imageFile, const std::string& fntFile)
{
    // The image path is resolved relative to the font file's own location.
    atlasName_ = TextServices::fullPathFromRelativeFile(imageFile, fntFile);
}

void BMFontConfiguration::parseInfoLine(const std::string& line)
{
    size_t pos = 0;
    if (const char* size = valueAfter(line, "size=", pos)) std::sscanf(size, "%d", &fontSize_);
    pos = 0;
    if (const char* padding = valueAfter(line, "padding=", pos)) {
        std::sscanf(padding, "%d,%d,%d,%d", &padding_.top, &padding_.right, &padding_.bottom,
                    &padding_.left);
    }
}

bool BMFontConfiguration::parseCharLine(const std::string& line)
{
    BMFontDef def;
    unsigned id = 0;
    float x = 0, y = 0, width = 0, height = 0;
    size_t pos = 0;
    const char* v = nullptr;
    // Each key is searched after the previous one; a line missing any of them is skipped.
    if ((v = valueAfter(line, "id=", pos)) == nullptr || std::sscanf(v, "%u", &id) != 1) return false;
    if ((v = valueAfter(line, "x=", pos)) == nullptr || std::sscanf(v, "%f", &x) != 1) return false;
    if ((v = valueAfter(line, "y=", pos)) == nullptr || std::sscanf(v, "%f", &y) != 1) return false;
    if ((v = valueAfter(line, "width=", pos)) == nullptr || std::sscanf(v, "%f", &width) != 1) {
        return false;
    }
    if ((v = valueAfter(line, "height=", pos)) == nullptr || std::sscanf(v, "%f", &height) != 1) {
        return false;
    }
    if ((v = valueAfter(line, "xoffset=", pos)) == nullptr ||
        std::sscanf(v, "%hd", &def.xOffset) != 1) {
        return false;
    }
    if ((v = valueAfter(line, "yoffset=", pos)) == nullptr ||
        std::sscanf(v, "%hd", &def.yOffset) != 1) {
        return false;
    }
    if ((v = valueAfter(line, "xadvance=", pos)) == nullptr ||
        std::sscanf(v, "%hd", &def.xAdvance) != 1) {
        return false;
    }
    // Stored only after every field has parsed. An id seen again replaces its earlier definition
    // and leaves the set unchanged.
    def.charID = id;
    def.rect.setRect(x, y, width, height);
    fontDefDictionary_[static_cast<int>(id)] = def;
    characterSet_.insert(id);
    return true;
}

bool BMFontConfiguration::parseKerningLine(const std::string& line)
{
    int first = 0, second = 0, amount = 0;
    size_t pos = 0;
    const char* v = nullptr;
    // As with glyph lines, the keys must appear in this order, and a missing or unreadable one
    // skips the line.
    if ((v = valueAfter(line, "first=", pos)) == nullptr || std::sscanf(v, "%d", &first) != 1) {
        return false;
    }
    if ((v = valueAfter(line, "second=", pos)) == nullptr || std::sscanf(v, "%d", &second) != 1) {
        return false;
    }
    if ((v = valueAfter(line, "amount=", pos)) == nullptr || std::sscanf(v, "%d", &amount) != 1) {
        return false;
    }
    // A repeated pair keeps only the last amount.
    kerningDictionary_[kerningKey(uint32_t(first), uint32_t(second))] = amount;
    return true;
}

bool BMFontConfiguration::withinBounds(const std::string& fntFile) const
{
    // Map sizes are compared, so redefining an existing glyph or pair never trips the limit.
    if (fontDefDictionary_.size() > kMaxGlyphs || kerningDictionary_.size() > kMaxKerningPairs) {
        log("BMFontConfiguration::parseConfigFile: %s defines more than %zu glyphs or %zu "
            "kerning pairs; refused", fntFile.c_str(), kMaxGlyphs, kMaxKerningPairs);
        return false;
    }
    return true;
}

bool BMFontConfiguration::parseText(const std::string& text, const std::string& fntFile)
{
    size_t start = 0;
    // Splits on line feeds; a line feed at the very end leaves no empty trailing line.
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // The last line counts even without a final line feed.
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;

        if (startsWith(line, "info face")) {
            parseInfoLine(line);
        } else if (startsWith(line, "common lineHeight")) {
            size_t pos = 0;
            if (const char* v = valueAfter(line, "lineHeight=", pos)) {
                std::sscanf(v, "%d", &commonHeight_);
            }
        } else if (startsWith(line, "page id")) {
            // Takes the name between the first pair of double quotes, so file="font.png" gives
            // font.png. A line without both quotes is skipped and not counted.
            const size_t open = line.find('"');
            const size_t close = open == std::string::npos ? open : line.find('"', open + 1);
            if (close == std::string::npos) continue;
            pages_ += 1;
            // Each page line replaces the atlas name, so the last one read is kept.
            setPage(line.substr(open + 1, close - open - 1), fntFile);
        } else if (startsWith(line, "chars c")) {
            // the count line: the glyph lines themselves are counted
        } else if (startsWith(line, "char")) {
            // The "chars c" test above must come first, because that line also starts with "char".
            // Only a stored glyph triggers the limit check; a skipped line returns false before
            // it.
            if (parseCharLine(line) && !withinBounds(fntFile)) return false;
        } else if (startsWith(line, "kerning first")) {
            if (parseKerningLine(line) && !withinBounds(fntFile)) return false;
        }
    }
    return true;
}

bool BMFontConfiguration::parseBinary(const unsigned char* data, size_t size,
                                      const std::string& fntFile)
{
    // Parsing starts after the four-byte header; the version byte is not checked.
    size_t pos = kBinaryHeader;
    // A full block header is needed, so fewer than five trailing bytes are ignored.
    while (pos + kBlockHeader <= size) {
        const unsigned type = data[pos];
        const size_t blockSize = le32(data + pos + 1);
        pos += kBlockHeader;
        // Written as a subtraction so a huge size cannot overflow; pos is at most size here
        // because the loop condition held.
        if (blockSize > size - pos) break;  // a block running past the data ends the parse
        const unsigned char* block = data + pos;
        switch (type) {
            case kInfo:
                // Needs 11 bytes: the size comes from the first two and the four paddings from
                // bytes 7 to 10.
                if (blockSize >= 11) {
                    fontSize_ = static_cast<int>(le16(block));
                    padding_.top = block[7];
                    padding_.right = block[8];
                    padding_.bottom = block[9];
                    padding_.left = block[10];
                }
                break;
            case kCommon:
                if (blockSize >= 2) commonHeight_ = static_cast<int>(le16(block));
                break;
            case kPages: {
                // Names are NUL-terminated within the block, one per page; the first is drawn.
                size_t offset = 0;
                // Example: a 12-byte block holding a.png, NUL, b.png, NUL yields names of length 5
                // at offsets 0 and 6. pages_ grows by 2 and a.png becomes the atlas. A name
                // without a NUL runs to the block's end.
                while (offset < blockSize) {
                    const void* nul = std::memchr(block + offset, 0, blockSize - offset);
                    const size_t length = nul != nullptr
                                              ? static_cast<const unsigned char*>(nul) - (block + offset)
                                              : blockSize - offset;
                    if (offset == 0) {
                        setPage(std::string(reinterpret_cast<const char*>(block), length), fntFile);
                    }
                    pages_ += 1;
                    offset += length + 1;
                }
                break;
            }
            case kChars:
                // Whole 20-byte records only: the id as 32 bits, then x, y, width and height as
                // unsigned 16 bits, then x offset, y offset and advance as signed 16 bits. A
                // trailing partial record is ignored.
                for (size_t i = 0; i + kCharRecord <= blockSize; i += kCharRecord) {
                    const unsigned char* r = block + i;
                    BMFontDef def;
                    def.charID = le32(r);
                    def.rect.setRect(float(le16(r + 4)), float(le16(r + 6)), float(le16(r + 8)),
                                     float(le16(r + 10)));
                    def.xOffset = static_cast<int16_t>(le16(r + 12));
                    def.yOffset = static_cast<int16_t>(le16(r + 14));
                    def.xAdvance = static_cast<int16_t>(le16(r + 16));
                    fontDefDictionary_[static_cast<int>(def.charID)] = def;
                    characterSet_.insert(def.charID);
                    // Checked after each record, so an oversized block is refused as soon as it
                    // passes the limit.
                    if (!withinBounds(fntFile)) return false;
                }
                break;
            case kKerningPairs:
                // Whole 10-byte records: two 32-bit codes followed by a signed 16-bit amount.
                for (size_t i = 0; i + kKerningRecord <= blockSize; i += kKerningRecord) {
                    const unsigned char* r = block + i;
                    kerningDictionary_[kerningKey(le32(r), le32(r + 4))] =
                        static_cast<int16_t>(le16(r + 8));
                    if (!withinBounds(fntFile)) return false;
                }
                break;
            default: break;
        }
        // This also skips blocks of unknown type and any bytes a block holds beyond its last whole
        // record.
        pos += blockSize;
    }
    return true;
}

int BMFontConfiguration::getKerning(uint32_t first, uint32_t second) const
{
    auto found = kerningDictionary_.find(kerningKey(first, second));
    return found == kerningDictionary_.end() ? 0 : found->second;
}

BMFontConfiguration* FNTConfigLoadFile(const std::string& fntFile)
{
    auto*& cache = configurationCache();
    // The cache map is made on first use; if that allocation fails, nothing is loaded.
    if (cache == nullptr) cache = new (std::nothrow) std::map<std::string, BMFontConfiguration*>();
    if (cache == nullptr) return nullptr;
    // Keyed by the name as given, not by the resolved path.
    auto found = cache->find(fntFile);
    // A cached configuration is returned without an extra reference; the cache's own reference
    // keeps it alive.
    if (found != cache->end() && found->second != nullptr) return found->second;
    BMFontConfiguration* config = BMFontConfiguration::create(fntFile);
    // A failed load is not cached, so a later call tries the file again.
    if (config == nullptr) return nullptr;
    // The cache's own reference, so the configuration outlives the autorelease from create.
    config->retain();
    if (found != cache->end()) {
        if (found->second != nullptr) found->second->release();
        found->second = config;
    } else {
        cache->emplace(fntFile, config);
    }
    return config;
}

void FNTConfigPurgeCache()
{
    auto*& cache = configurationCache();
    if (cache == nullptr) return;
    // Releases the cache's reference to each configuration; ones held elsewhere survive, and the
    // next load builds a new map.
    for (auto& entry : *cache) {
        if (entry.second != nullptr) entry.second->release();
    }
    delete cache;
    cache = nullptr;
}

}  // namespace engine

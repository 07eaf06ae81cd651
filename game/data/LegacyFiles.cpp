/*
 * Bounded decoders for the three legacy files: valueAt reads little-endian 32-bit values and gives
 * 0 past the end, below turns out-of-range values into 0, and the decoders combine the two.
 */
#include "game/data/LegacyFiles.h"

#include "game/data/LittleEndian.h"

namespace legacyfiles {

namespace {

// The index-th little-endian 32-bit value; 0 when the file does not hold it.
uint32_t valueAt(const unsigned char* bytes, size_t length, uint64_t index)
{
    // Only whole 4-byte values count: a 13-byte file holds indices 0 to 2, so index 3 gives 0.
    if (index >= length / 4) {
        return 0;
    }
    return static_cast<uint32_t>(littleendian::loadInt32(bytes + 4 * index));
}

int below(uint32_t value, uint32_t limit)
{
    return value < limit ? static_cast<int>(value) : 0;
}

}  // namespace

bool decodeGameSave(const unsigned char* bytes, size_t length, GameSave* save)
{
    if (bytes == nullptr || length < kGameSaveMinimum) {
        return false;
    }
    const uint32_t mode = valueAt(bytes, length, 0);
    const uint32_t relaxPack = valueAt(bytes, length, 1);
    const uint32_t challengePack = valueAt(bytes, length, 2);
    // The packs are as the file says, up to 2^32 - 1: the index is taken in 64 bits.
    save->mode = mode <= 1 ? static_cast<int>(mode) : 0;
    save->relaxPack = below(relaxPack, kPackLimit);
    // After the three header values each pack has a pair of entries, its relax puzzle at index 3 +
    // 2p and its challenge puzzle at 4 + 2p; for pack 2 these are indices 7 and 8, bytes 28 to 35.
    save->relaxPuzzle = below(valueAt(bytes, length, 3 + 2ull * relaxPack), kPuzzleLimit);
    save->challengePack = below(challengePack, kPackLimit);
    save->challengePuzzle = below(valueAt(bytes, length, 4 + 2ull * challengePack), kPuzzleLimit);
    return true;
}

bool decodeGameConfig(const unsigned char* bytes, size_t length, GameConfig* config)
{
    if (bytes == nullptr || length == 0) {
        return false;
    }
    config->music = bytes[0];
    config->sound = length > 1 ? bytes[1] : 0;
    config->theme = length >= 4 ? bytes[3] : 0;
    return true;
}

int32_t decodeVersion(const unsigned char* bytes, size_t length)
{
    if (bytes == nullptr || length == 0) {
        return 0;
    }
    unsigned char value[4] = {};
    for (size_t i = 0; i < 4 && i < length; ++i) {
        value[i] = bytes[i];
    }
    return littleendian::loadInt32(value);
}

}  // namespace legacyfiles

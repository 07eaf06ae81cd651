#pragma once

#include <cstddef>
#include <cstdint>

// The small files of older versions that a start still reads: the position file "game.sav",
// the switches file "game.cfg" and the version file "version.dat". Pure decoders over bytes
// the caller read (bounded by datafiles::kLegacyFileLimit and kVersionFileLimit); no value
// read here is used in arithmetic before it is checked.
namespace legacyfiles {

// Legacy position files list no pack or puzzle at or beyond these.
constexpr uint32_t kPackLimit = 6;
constexpr uint32_t kPuzzleLimit = 600;
// "game.sav" holds at least the mode and the two current packs.
constexpr size_t kGameSaveMinimum = 12;

// The player's position as "game.sav" gives it, each value already brought into range (0 for
// one out of range or not held by the file).
struct GameSave {
    int mode = 0;
    int relaxPack = 0;
    int relaxPuzzle = 0;
    int challengePack = 0;
    int challengePuzzle = 0;
};
// False for a file shorter than kGameSaveMinimum bytes.
bool decodeGameSave(const unsigned char* bytes, size_t length, GameSave* save);

// The switches of "game.cfg": byte 0 music, byte 1 sound, byte 3 theme (0 where missing).
struct GameConfig {
    int music = 0;
    int sound = 0;
    int theme = 0;
};
// False for an empty file.
bool decodeGameConfig(const unsigned char* bytes, size_t length, GameConfig* config);

// The version number of "version.dat": its first 4 bytes, little-endian, bytes it lacks
// counting 0; 0 for an empty file.
int32_t decodeVersion(const unsigned char* bytes, size_t length);

}  // namespace legacyfiles

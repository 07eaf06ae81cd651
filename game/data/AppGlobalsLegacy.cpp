#include "game/data/AppGlobals.h"

#include "engine/foundation/Log.h"
#include "engine/platform/FileUtils.h"
#include "game/data/DataFiles.h"
#include "game/data/LittleEndian.h"
#include "game/data/SqlStatement.h"

#include <sqlite3.h>

#include <cstdio>

namespace {

// Legacy position files list no pack or puzzle at or beyond these.
constexpr uint32_t kLegacyPackLimit = 6;
constexpr uint32_t kLegacyPuzzleLimit = 600;
// "game.sav" holds at least the mode and the two current packs.
constexpr size_t kLegacySaveMinimum = 12;

// The index-th little-endian 32-bit value; 0 when the file does not hold it.
uint32_t valueAt(const std::vector<unsigned char>& bytes, uint64_t index)
{
    if (index >= bytes.size() / 4) {
        return 0;
    }
    return static_cast<uint32_t>(littleendian::loadInt32(bytes.data() + 4 * index));
}

int below(uint32_t value, uint32_t limit)
{
    return value < limit ? static_cast<int>(value) : 0;
}

// Reads a legacy file of the writable folder with missing-file reports off.
bool readLegacyFile(const std::string& path, std::vector<unsigned char>* bytes)
{
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const bool notify = files->isPopupNotify();
    files->setPopupNotify(false);
    const bool ok = datafiles::readWholeFile(path, bytes);
    files->setPopupNotify(notify);
    return ok;
}

}  // namespace

bool AppGlobals::importLegacyGameSave()
{
    const std::string path = writablePath + kLegacySaveName;
    std::vector<unsigned char> bytes;
    if (!readLegacyFile(path, &bytes) || bytes.empty()) {
        return false;
    }
    if (bytes.size() < kLegacySaveMinimum) {
        datafiles::moveAside(path, "too short to import");
        return false;
    }
    const uint32_t mode = valueAt(bytes, 0);
    const uint32_t relaxPack = valueAt(bytes, 1);
    const uint32_t challengePack = valueAt(bytes, 2);
    const uint32_t relaxPuzzle = valueAt(bytes, 3 + 2ull * relaxPack);
    const uint32_t challengePuzzle = valueAt(bytes, 4 + 2ull * challengePack);

    SqlStatement update(usersDb,
                        "UPDATE profiles SET mode=?,pack1=?,puzzle1=?,pack2=?,puzzle2=? WHERE pk=1");
    if (!update.isPrepared()) {
        engine::log("Assert failed: %s", "Error: failed to prepare statement for profiles.");
        return false;
    }
    update.bindInt(1, mode <= 1 ? static_cast<int>(mode) : 0);
    update.bindInt(2, below(relaxPack, kLegacyPackLimit));
    update.bindInt(3, below(relaxPuzzle, kLegacyPuzzleLimit));
    update.bindInt(4, below(challengePack, kLegacyPackLimit));
    update.bindInt(5, below(challengePuzzle, kLegacyPuzzleLimit));
    if (!update.run() || sqlite3_changes(usersDb) == 0) {
        engine::log("Assert failed: %s", "Error: failed to update the profiles database.");
        return false;
    }
    return true;
}

bool AppGlobals::importLegacyGameConfig()
{
    const std::string path = writablePath + kLegacyConfigName;
    std::vector<unsigned char> bytes;
    if (!readLegacyFile(path, &bytes) || bytes.empty()) {
        return false;
    }
    const int music = bytes[0];
    const int sound = bytes.size() > 1 ? bytes[1] : 0;
    const int theme = bytes.size() >= 4 ? bytes[3] : 0;

    SqlStatement update(usersDb, "UPDATE config SET music=?,sound=?,theme=?");
    if (!update.isPrepared()) {
        engine::log("Assert failed: %s", "Error: failed to prepare statement for config.");
        return false;
    }
    update.bindInt(1, music);
    update.bindInt(2, sound);
    update.bindInt(3, theme);
    if (!update.run() || sqlite3_changes(usersDb) == 0) {
        engine::log("Assert failed: %s", "Error: failed to update the config database.");
        return false;
    }
    return true;
}

bool AppGlobals::backupLegacyFile(const std::string& fileName)
{
    const std::string path = writablePath + fileName;
    return engine::FileUtils::getInstance()->renameFile(path, path + kLegacyBackupSuffix);
}

void AppGlobals::readSavedVersion()
{
    savedVersion = 0;
    std::FILE* file = std::fopen((writablePath + kVersionFileName).c_str(), "rb");
    if (file == nullptr) {
        return;
    }
    unsigned char bytes[4] = {};
    const size_t got = std::fread(bytes, 1, sizeof bytes, file);
    std::fclose(file);
    if (got >= 1) {
        savedVersion = littleendian::loadInt32(bytes);
    }
}

bool AppGlobals::updateSavedVersion()
{
    const int32_t current = getVersionNumber();
    if (savedVersion >= current) {
        return false;
    }
    unsigned char bytes[4];
    littleendian::storeInt32(bytes, current);
    const std::string path = writablePath + kVersionFileName;
    if (!datafiles::writeFileAtomically(path, bytes, sizeof bytes)) {
        engine::log("AppGlobals::updateSavedVersion: cannot write %s", path.c_str());
    }
    savedVersion = current;
    return true;
}

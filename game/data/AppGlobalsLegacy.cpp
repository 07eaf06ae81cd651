/*
 * Imports the older save and config files of the writable folder into users.db, renames legacy
 * files aside, and reads and writes the packed version number kept in "version.dat". Each import
 * reads the whole file with missing-file popups off, decodes it with legacyfiles and applies one
 * UPDATE through SqlStatement. An absent or empty file gives false and logs nothing.
 * readSavedVersion has to run before updateSavedVersion, which compares against savedVersion.
 */
#include "game/data/AppGlobals.h"

#include "engine/foundation/Log.h"
#include "engine/platform/FileUtils.h"
#include "game/data/DataFiles.h"
#include "game/data/LegacyFiles.h"
#include "game/data/LittleEndian.h"
#include "game/data/SqlStatement.h"

#include <sqlite3.h>

#include <vector>

namespace {

// Reads a legacy file of the writable folder with missing-file reports off.
bool readLegacyFile(const std::string& path, std::vector<unsigned char>* bytes)
{
    engine::FileUtils* files = engine::FileUtils::getInstance();
    // The current popup setting is kept and put back after the read, whether the read succeeded or
    // not.
    const bool notify = files->isPopupNotify();
    files->setPopupNotify(false);
    const bool ok = datafiles::readWholeFile(path, bytes, datafiles::kLegacyFileLimit);
    files->setPopupNotify(notify);
    return ok;
}

}  // namespace

bool AppGlobals::importLegacyGameSave()
{
    const std::string path = writablePath + kLegacySaveName;
    std::vector<unsigned char> bytes;
    // A missing legacy file is the usual case, so it returns false here with nothing logged.
    if (!readLegacyFile(path, &bytes) || bytes.empty()) {
        return false;
    }
    legacyfiles::GameSave save;
    if (!legacyfiles::decodeGameSave(bytes.data(), bytes.size(), &save)) {
        // A save that cannot be decoded is moved aside with a reason rather than left at its path.
        // A config that fails to decode below is left where it is.
        datafiles::moveAside(path, "too short to import");
        return false;
    }

    SqlStatement update(usersDb,
                        "UPDATE profiles SET mode=?,pack1=?,puzzle1=?,pack2=?,puzzle2=? WHERE pk=1");
    if (!update.isPrepared()) {
        engine::log("Assert failed: %s", "Error: failed to prepare statement for profiles.");
        return false;
    }
    update.bindInt(1, save.mode);
    update.bindInt(2, save.relaxPack);
    update.bindInt(3, save.relaxPuzzle);
    update.bindInt(4, save.challengePack);
    update.bindInt(5, save.challengePuzzle);
    // sqlite3_changes is 0 when no profile row has pk=1, so a missing row counts as a failed
    // import even though the statement ran.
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
    legacyfiles::GameConfig switches;
    if (!legacyfiles::decodeGameConfig(bytes.data(), bytes.size(), &switches)) {
        return false;
    }

    // There is no WHERE clause, so every config row takes the legacy switches. An empty table
    // gives zero changes and a failure below.
    SqlStatement update(usersDb, "UPDATE config SET music=?,sound=?,theme=?");
    if (!update.isPrepared()) {
        engine::log("Assert failed: %s", "Error: failed to prepare statement for config.");
        return false;
    }
    update.bindInt(1, switches.music);
    update.bindInt(2, switches.sound);
    update.bindInt(3, switches.theme);
    if (!update.run() || sqlite3_changes(usersDb) == 0) {
        engine::log("Assert failed: %s", "Error: failed to update the config database.");
        return false;
    }
    return true;
}

bool AppGlobals::backupLegacyFile(const std::string& fileName)
{
    const std::string path = writablePath + fileName;
    // The file is renamed in place with the suffix appended: "game.sav" becomes "game.sav.pvk130".
    // The result is renameFile's answer.
    return engine::FileUtils::getInstance()->renameFile(path, path + kLegacyBackupSuffix);
}

void AppGlobals::readSavedVersion()
{
    // A version file that is there but cannot be read (or is no file) counts as none, and is
    // not written over by this run.
    std::vector<unsigned char> bytes;
    // Any result other than kRead leaves savedVersion at 0, which is below any positive current
    // version.
    savedVersion = datafiles::readPlayerFile(writablePath + kVersionFileName, &bytes,
                                             datafiles::kVersionFileLimit) ==
                           datafiles::ReadResult::kRead
                       ? legacyfiles::decodeVersion(bytes.data(), bytes.size())
                       : 0;
}

bool AppGlobals::updateSavedVersion()
{
    const int32_t current = getVersionNumber();
    // An equal or newer saved version writes nothing and returns false.
    if (savedVersion >= current) {
        return false;
    }
    unsigned char bytes[4];
    // The version is stored as four little-endian bytes.
    littleendian::storeInt32(bytes, current);
    const std::string path = writablePath + kVersionFileName;
    if (!datafiles::writeSpareFileAtomically(path, bytes, sizeof bytes)) {
        engine::log("AppGlobals::updateSavedVersion: cannot write %s", path.c_str());
    }
    // savedVersion moves on even after a failed write, so a second call in the same run returns
    // false.
    savedVersion = current;
    return true;
}

/*
 * Copies each listed save file from the game's writable folder into the shared app-group folder,
 * under "full" or "free" depending on the app name. rewriteAll runs rewriteSaveFile over kFiles in
 * order and counts how many copies succeed.
 */
#include "game/data/AppGroupCopy.h"

#include "engine/foundation/Log.h"
#include "engine/platform/PlatformFolders.h"
#include "game/data/DataFiles.h"

#include <vector>

const char* const AppGroupCopy::kFiles[AppGroupCopy::kFileCount] = {
    "profiles.ncfg",   "prefs.ncfg",      "userdef.ncfg",    "challenge00.mvs",
    "challenge01.mvs", "challenge02.mvs", "challenge03.mvs", "challenge04.mvs",
    "challenge05.mvs", "relax00.mvs",     "relax01.mvs",     "relax02.mvs",
    "relax03.mvs",     "relax04.mvs",     "relax05.mvs",
};

bool AppGroupCopy::rewriteSaveFile(const std::string& fileName, const std::string& appName)
{
    const std::string source = datafiles::writableFolder() + fileName;
    std::vector<unsigned char> bytes;
    // Reads are capped at kProgressFileLimit. A source that exists but cannot be read is already
    // logged by readWholeFile, so only a missing source is logged here.
    if (!datafiles::readWholeFile(source, &bytes, datafiles::kProgressFileLimit)) {
        if (!datafiles::hasEntry(source)) {
            engine::log("AppGroupCopy: %s does not exist", source.c_str());
        }
        return false;
    }
    const std::string edition = appName == kFullEditionName ? "full" : "free";
    const std::string folder = engine::PlatformFolders::appGroup() + edition + "/";
    const std::string target = folder + fileName;
    // The first copy makes the edition's folder.
    if (!engine::PlatformFolders::makeFolder(folder) ||
        !datafiles::writeSpareFileAtomically(target, bytes.data(), bytes.size())) {
        engine::log("AppGroupCopy: cannot write %s", target.c_str());
        return false;
    }
    return true;
}

int AppGroupCopy::rewriteAll(const std::string& appName)
{
    int copied = 0;
    for (const char* file : kFiles) {
        // A failed file does not stop the loop; for example, 13 readable and writable files out of
        // 15 give 13.
        copied += rewriteSaveFile(file, appName) ? 1 : 0;
    }
    return copied;
}

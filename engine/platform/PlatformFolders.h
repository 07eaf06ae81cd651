#pragma once

#include <string>

namespace engine {

// The program's writable folders, each ending in "/"; whoever writes first makes the folder
// (makeFolder). Under --data-dir
// DIR they are DIR/Documents/, DIR/Cloud/, DIR/AppGroup/, DIR/Caches/, DIR/Config/ and
// DIR/Logs/; otherwise the desktop's data, cache, configuration and state folders hold a
// "parvolux" folder.
class PlatformFolders {
public:
    static std::string documents();
    // Stands in for the user's cloud storage.
    static std::string cloud();
    static std::string appGroup();
    static std::string caches();
    // Where the user defaults live.
    static std::string config();
    // Where the program's log file lives.
    static std::string logs();

    // Makes the folder and its missing parents; true when it exists afterwards.
    static bool makeFolder(const std::string& path);

    PlatformFolders() = delete;
};

}  // namespace engine

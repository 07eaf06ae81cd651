/*
 * Works out the writable folders the engine keeps its files in, and makes them on disk when asked.
 * Each folder comes from the --data-dir launch option when it is set, where every kind gets its
 * own named subfolder of that one directory. Otherwise it comes from the matching XDG base
 * variable, or that variable's default under the home folder, with the app's folder and an
 * optional subfolder appended. Every path returned ends with a slash, and none is created until
 * makeFolder is called.
 */
#include "engine/platform/PlatformFolders.h"

#include "engine/foundation/Log.h"
#include "engine/platform/linux/SimulatedDevice.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace engine {

namespace {

constexpr const char* kAppFolder = "parvolux";

// Uses the HOME variable when it is set and not empty, else the home in the user's password entry,
// else /tmp.
std::string home()
{
    const char* value = std::getenv("HOME");
    if (value != nullptr && *value != '\0') {
        return value;
    }
    const passwd* entry = getpwuid(getuid());
    return entry != nullptr && entry->pw_dir != nullptr ? entry->pw_dir : "/tmp";
}

// An XDG base folder: the variable when it holds an absolute path, else the default under HOME.
std::string xdgFolder(const char* variable, const char* fallbackUnderHome)
{
    const char* value = std::getenv(variable);
    if (value != nullptr && value[0] == '/') {
        return value;
    }
    return home() + "/" + fallbackUnderHome;
}

// Both sources in folder() give a non-empty string, so back() always has a character to read here.
std::string withSlash(std::string path)
{
    if (path.back() != '/') {
        path += '/';
    }
    return path;
}

// Under --data-dir everything writable shares one folder.
std::string dataDirFolder(const char* name)
{
    const std::string& dataDir = SimulatedDevice::options().dataDir;
    if (dataDir.empty()) {
        return std::string();
    }
    return dataDir + (dataDir.back() == '/' ? "" : "/") + name;
}

std::string folder(const char* dataDirName, const char* xdgVariable, const char* xdgDefault,
                   const char* below)
{
    std::string path = dataDirFolder(dataDirName);
    if (path.empty()) {
        path = xdgFolder(xdgVariable, xdgDefault) + "/" + kAppFolder + below;
    }
    return withSlash(path);
}

}  // namespace

bool PlatformFolders::makeFolder(const std::string& path)
{
    // Makes each prefix that ends before a slash, then the whole path: for /a/b/c that is /a, then
    // /a/b, then /a/b/c. Starting the search at index 1 skips the root, and folders that already
    // exist are accepted.
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        if (!part.empty() && mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            log("PlatformFolders::makeFolder: cannot make %s", part.c_str());
            return false;
        }
        if (slash == std::string::npos) {
            break;
        }
    }
    // A path that exists only as a file still fails here.
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string PlatformFolders::documents()
{
    return folder("Documents", "XDG_DATA_HOME", ".local/share", "/Documents");
}

std::string PlatformFolders::cloud()
{
    return folder("Cloud", "XDG_DATA_HOME", ".local/share", "/Cloud");
}

std::string PlatformFolders::appGroup()
{
    return folder("AppGroup", "XDG_DATA_HOME", ".local/share", "/AppGroup");
}

std::string PlatformFolders::caches()
{
    return folder("Caches", "XDG_CACHE_HOME", ".cache", "");
}

std::string PlatformFolders::config()
{
    return folder("Config", "XDG_CONFIG_HOME", ".config", "");
}

std::string PlatformFolders::logs()
{
    return folder("Logs", "XDG_STATE_HOME", ".local/state", "");
}

}  // namespace engine

// libFuzzer entries for what the desktop hands the program besides its files by name: the
// engine's settings store and the older XML store it moves values out of, and the command line.
// The build picks one with PARVOLUX_FUZZ_<NAME>.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/foundation/Data.h"
#include "engine/foundation/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/LaunchOptions.h"
#include "engine/platform/PlatformFolders.h"
#include "engine/platform/UserDefault.h"

namespace {

// The input's parts, split at each NUL byte.
std::vector<std::string> partsOf(const uint8_t* data, size_t size)
{
    std::vector<std::string> parts(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == '\0') {
            parts.emplace_back();
        } else {
            parts.back().push_back(static_cast<char>(data[i]));
        }
    }
    return parts;
}

#if defined(PARVOLUX_FUZZ_USER_DEFAULT)
void writeFile(const std::string& path, const uint8_t* data, size_t size)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file != nullptr) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The keys the game reads, and one of each kind the store keeps.
const char* const kKeys[] = {"CURRENT_LANG", "NotificationAuthorization", "b", "i", "f", "d", "s",
                             "data"};
#endif

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    engine::setLogEcho(engine::LogEcho::kProblems);
#if defined(PARVOLUX_FUZZ_USER_DEFAULT)
    // Both stores' folders in memory, away from the real ones.
    char folder[] = "/dev/shm/parvolux-fuzz-settings-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        return 0;
    }
    setenv("XDG_CONFIG_HOME", folder, 1);
    setenv("XDG_CACHE_HOME", folder, 1);
    engine::PlatformFolders::makeFolder(engine::PlatformFolders::config());
    engine::PlatformFolders::makeFolder(engine::PlatformFolders::caches());
#endif
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
#if defined(PARVOLUX_FUZZ_USER_DEFAULT)
    // The first byte picks the file: the older XML store or the store's property list.
    if (size == 0) {
        return 0;
    }
    const std::string store =
        engine::PlatformFolders::config() + engine::UserDefault::kStoreFileName;
    const std::string legacy =
        engine::PlatformFolders::caches() + engine::UserDefault::kLegacyFileName;
    writeFile(data[0] % 2 == 0 ? legacy : store, data + 1, size - 1);
    engine::UserDefault* settings = engine::UserDefault::getInstance();
    for (const char* key : kKeys) {
        settings->getBoolForKey(key);
        settings->getIntegerForKey(key);
        settings->getFloatForKey(key);
        settings->getDoubleForKey(key);
        settings->getStringForKey(key);
        settings->getDataForKey(key);
    }
    // A value set now drops the older store's copy of its key.
    settings->setIntegerForKey("i", 7);
    settings->setDataForKey("data", engine::Data());
    engine::UserDefault::destroyInstance();
    // A store it could not take is kept aside whole, never lost; the aside copies go with the
    // input so that the next one starts from an empty folder.
    const std::string aside = std::string(engine::UserDefault::kStoreFileName) + ".corrupt-";
    std::error_code error;
    for (const auto& entry :
         std::filesystem::directory_iterator(engine::PlatformFolders::config(), error)) {
        if (entry.path().filename().string().compare(0, aside.size(), aside) != 0) {
            continue;
        }
        if (data[0] % 2 != 0 && readFile(entry.path().string()) !=
                                    std::string(reinterpret_cast<const char*>(data + 1), size - 1)) {
            std::abort();
        }
        std::filesystem::remove(entry.path(), error);
    }
    std::remove(store.c_str());
    std::remove(legacy.c_str());
    engine::FileUtils::getInstance()->purgeCachedEntries();
#elif defined(PARVOLUX_FUZZ_LAUNCH_OPTIONS)
    // The arguments, split at each NUL byte, after the program's name.
    const std::vector<std::string> parts = partsOf(data, size);
    std::vector<const char*> argv{"parvolux"};
    for (const std::string& part : parts) {
        argv.push_back(part.c_str());
    }
    engine::LaunchOptions options;
    std::string error;
    if (engine::LaunchOptions::parse(static_cast<int>(argv.size()), argv.data(), &options,
                                     &error)) {
        if (options.frameWidth < 1 || options.frameWidth > 16384 || options.frameHeight < 1 ||
            options.frameHeight > 16384 || options.frames < 0) {
            std::abort();
        }
    } else if (error.empty()) {
        std::abort();  // a refusal always says why
    }
#else
#error "no fuzz target selected"
#endif
    return 0;
}

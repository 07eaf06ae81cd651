// libFuzzer entries for the readers of the player's files; the build picks one with
// PARVOLUX_FUZZ_<NAME>.

#include "game/data/KeyedArchive.h"
#include "game/data/ProgressFile.h"
#include "game/data/SettingsCipher.h"
#include "game/data/SettingsText.h"
#include "game/services/BuildSettings.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::freopen("/dev/null", "w", stdout);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<unsigned char> exact(data, data + size);
#if defined(PARVOLUX_FUZZ_SETTINGS_FILE)
    // The whole file through the cipher, and the bytes as plain text through the parser.
    const auto* key = reinterpret_cast<const unsigned char*>(buildsettings::kSettingsPassphrase);
    std::vector<unsigned char> plain;
    decryptWithMD5Header(key, sizeof buildsettings::kSettingsPassphrase - 1, exact.data(),
                         exact.size(), &plain);
    settingstext::Entries entries;
    settingstext::parse(std::string(exact.begin(), exact.end()), &entries);
    settingstext::Entries again;
    settingstext::parse(settingstext::serialize(entries), &again);
    if (again != entries) {
        std::abort();  // what is written must read back the same
    }
#elif defined(PARVOLUX_FUZZ_KEYED_ARCHIVE)
    engine::Value root;
    std::string error;
    if (keyedarchive::read(exact.data(), exact.size(), "pvmscon", &root, &error)) {
        const std::vector<unsigned char> written = keyedarchive::write(root, "pvmscon");
        engine::Value back;
        if (!keyedarchive::read(written.data(), written.size(), "pvmscon", &back, &error)) {
            std::abort();  // our own archives always read
        }
    }
#elif defined(PARVOLUX_FUZZ_PROGRESS_FILE)
    // The first byte picks the pack's puzzle count; the rest is the file.
    const size_t count = size > 0 ? data[0] * 7u : 0;
    const unsigned char* file = size > 0 ? exact.data() + 1 : exact.data();
    const size_t length = size > 0 ? size - 1 : 0;
    std::vector<int32_t> records(count, -1);
    const size_t read = progressfile::decodeRecords(file, length, &records);
    if (read > count || records.size() != count) {
        std::abort();
    }
    const std::vector<unsigned char> encoded = progressfile::encodeRecords(records);
    std::vector<int32_t> back(count, 0);
    progressfile::decodeRecords(encoded.data(), encoded.size(), &back);
    if (back != records) {
        std::abort();
    }
    progressfile::decodeMinMoves(file, length, count);
#endif
    return 0;
}

// libFuzzer entries for the readers of the player's files; the build picks one with
// PARVOLUX_FUZZ_<NAME>.

#include "engine/platform/PropertyList.h"
#include "game/data/KeyedArchive.h"
#include "game/data/LegacyFiles.h"
#include "game/data/ProgressFile.h"
#include "game/data/RouteTable.h"
#include "game/data/SettingsCipher.h"
#include "game/data/SettingsText.h"
#include "game/data/StorageNames.h"
#include "game/data/SubPackList.h"
#include "game/services/AchievementList.h"
#include "game/services/BuildSettings.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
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
#elif defined(PARVOLUX_FUZZ_LEGACY_SAVE)
    // "game.sav": whatever the packs say, the position is in range.
    legacyfiles::GameSave save;
    if (legacyfiles::decodeGameSave(exact.data(), exact.size(), &save)) {
        if (size < legacyfiles::kGameSaveMinimum || save.mode < 0 || save.mode > 1 ||
            save.relaxPack < 0 || save.relaxPack >= static_cast<int>(legacyfiles::kPackLimit) ||
            save.challengePack < 0 ||
            save.challengePack >= static_cast<int>(legacyfiles::kPackLimit) ||
            save.relaxPuzzle < 0 || save.relaxPuzzle >= static_cast<int>(legacyfiles::kPuzzleLimit) ||
            save.challengePuzzle < 0 ||
            save.challengePuzzle >= static_cast<int>(legacyfiles::kPuzzleLimit)) {
            std::abort();
        }
    } else if (size >= legacyfiles::kGameSaveMinimum) {
        std::abort();
    }
#elif defined(PARVOLUX_FUZZ_LEGACY_CONFIG)
    // "game.cfg": bytes, each switch one of them.
    legacyfiles::GameConfig switches;
    if (legacyfiles::decodeGameConfig(exact.data(), exact.size(), &switches) !=
            (size > 0) ||
        switches.music < 0 || switches.music > 255 || switches.sound < 0 ||
        switches.sound > 255 || switches.theme < 0 || switches.theme > 255) {
        std::abort();
    }
#elif defined(PARVOLUX_FUZZ_VERSION_FILE)
    // "version.dat": the first four bytes, whatever follows.
    const int32_t version = legacyfiles::decodeVersion(exact.data(), exact.size());
    unsigned char first[4] = {};
    for (size_t i = 0; i < 4 && i < size; ++i) {
        first[i] = data[i];
    }
    const uint32_t expected = static_cast<uint32_t>(first[0]) |
                              static_cast<uint32_t>(first[1]) << 8 |
                              static_cast<uint32_t>(first[2]) << 16 |
                              static_cast<uint32_t>(first[3]) << 24;
    if (static_cast<uint32_t>(version) != expected) {
        std::abort();
    }
#elif defined(PARVOLUX_FUZZ_STORAGE_NAMES)
    // A stored name, then the names of a folder's entries, one a line (a listing's names hold
    // anything but '/' and NUL).
    std::vector<std::string> lines(1);
    for (const unsigned char c : exact) {
        if (c == '\n') {
            lines.emplace_back();
        } else {
            lines.back().push_back(static_cast<char>(c));
        }
    }
    const std::string& stored = lines.front();
    for (const std::string& entry : lines) {
        if (storagenames::lastComponent(entry).find('/') != std::string::npos) {
            std::abort();
        }
        if (entry.find_first_of(std::string("/\0", 2)) != std::string::npos) {
            continue;  // no folder listing gives such a name
        }
        const bool version = storagenames::isConflictVersionOf(stored, entry);
        const bool document = storagenames::isDocumentName(entry);
        // A version is never taken for a file of its own, nor is anything kept aside.
        if (version && (document || storagenames::isKeptAside(entry) || entry == stored)) {
            std::abort();
        }
        if (document && !storagenames::isStorageName(entry)) {
            std::abort();
        }
        const std::string file = storagenames::storageNameToFileName(entry);
        if (storagenames::isStorageName(entry) &&
            storagenames::fileNameToStorageName(file) != entry) {
            std::abort();
        }
    }
#elif defined(PARVOLUX_FUZZ_SUBPACK_LIST)
    // A sub-pack list as the engine parses it, then each pack's entry as the game reads it
    // against the puzzle counts of the collection's packs: the sub-packs it takes follow each
    // other from puzzle 0 inside the pack.
    engine::Value root;
    if (!engine::plist::parse(exact.data(), exact.size(), &root) ||
        root.getType() != engine::Value::Type::MAP) {
        return 0;
    }
    const int counts[] = {150, 300, 1000, 800, 1000, 60};
    for (int pack = 0; pack < 6; ++pack) {
        auto entry = root.asValueMap().find("pack" + std::to_string(pack));
        if (entry == root.asValueMap().end() ||
            entry->second.getType() != engine::Value::Type::MAP) {
            continue;
        }
        std::vector<subpacklist::Range> ranges;
        std::string error;
        if (!subpacklist::read(entry->second.asValueMap(), counts[pack], "Pack", &ranges,
                               &error)) {
            if (!ranges.empty() || error.empty()) {
                std::abort();
            }
            continue;
        }
        int next = 0;
        for (const subpacklist::Range& range : ranges) {
            if (range.first != next || range.last < range.first || range.last >= counts[pack]) {
                std::abort();
            }
            next = range.last + 1;
        }
    }
#elif defined(PARVOLUX_FUZZ_ROUTE_TABLE)
    // The IPv4 routing table, a NUL, then the IPv6 one, as the kernel's files would hold them:
    // a default route is found in either table alone or not at all.
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const size_t split = std::min(text.find('\0'), text.size());
    const std::string_view ipv4 = text.substr(0, split);
    const std::string_view ipv6 = text.substr(std::min(split + 1, text.size()));
    if (routetable::hasDefaultRoute(ipv4, ipv6) !=
        (routetable::hasDefaultRoute(ipv4, {}) || routetable::hasDefaultRoute({}, ipv6))) {
        std::abort();
    }
#elif defined(PARVOLUX_FUZZ_HINT_BALANCE)
    // The hint points of "profiles.ncfg" and the balance of "prefs.ncfg" as their plain text
    // holds them, and what spending and rewards make of them: held to the int range.
    settingstext::Entries entries;
    settingstext::parse(std::string(exact.begin(), exact.end()), &entries);
    const int points = entries.count("hintpoint") ? settingstext::readInt(entries["hintpoint"]) : 0;
    const int balance = entries.count("hints") ? settingstext::readInt(entries["hints"]) : 0;
    const int64_t wide = settingstext::readInteger(entries["hintpoint"]);
    if ((wide > INT_MAX && points != INT_MAX) || (wide < INT_MIN && points != INT_MIN)) {
        std::abort();
    }
    for (const int n : {1, 3, -1, INT_MAX, INT_MIN, balance, points}) {
        const int64_t sum = static_cast<int64_t>(points) + n;
        const int64_t difference = static_cast<int64_t>(balance) - n;
        const int held = settingstext::addHeld(points, n);
        const int less = settingstext::subtractHeld(balance, n);
        if ((sum >= INT_MIN && sum <= INT_MAX && held != sum) ||
            (difference >= INT_MIN && difference <= INT_MAX && less != difference)) {
            std::abort();
        }
    }
#elif defined(PARVOLUX_FUZZ_ACHIEVEMENT_LIST)
    // "achievements.txt" as a run reads it, and what the next unlock writes from it: every
    // identifier read is kept, and the new one is read back with them.
    const std::set<std::string> earned =
        achievementlist::parse(std::string(exact.begin(), exact.end()));
    for (const std::string& identifier : earned) {
        if (identifier.empty() || identifier.find('\n') != std::string::npos) {
            std::abort();
        }
    }
    if (achievementlist::parse(achievementlist::format(earned)) != earned) {
        std::abort();
    }
    std::set<std::string> unlocked = earned;
    unlocked.insert("com.morvantic.parvolo.great_start");
    if (achievementlist::parse(achievementlist::format(earned) +
                               "com.morvantic.parvolo.great_start\n") != unlocked) {
        std::abort();
    }
#endif
    return 0;
}

/*
 * Checks one pack's sub-pack dictionary against the pack and turns it into ranges. Keys are built
 * as "subpack0", "subpack1" and so on, one for each entry of the dictionary, and each range must
 * start where the previous ended. Results collect in a local vector and reach the caller only when
 * the whole entry passes.
 */
#include "game/data/SubPackList.h"

#include <cstdio>

namespace subpacklist {

namespace {

// An integer entry of a sub-pack dictionary; false when it is missing or not a number.
bool readInteger(const engine::ValueMap& map, const char* key, int* out)
{
    // Only the three integer kinds count; a "start" given as text or a real number is refused.
    auto found = map.find(key);
    if (found == map.end()) {
        return false;
    }
    switch (found->second.getType()) {
    case engine::Value::Type::INTEGER:
    case engine::Value::Type::UNSIGNED:
    case engine::Value::Type::BYTE:
        *out = found->second.asInt();
        return true;
    default:
        return false;
    }
}

}  // namespace

bool read(const engine::ValueMap& packEntry, int puzzleCount, const std::string& packName,
          std::vector<Range>* ranges, std::string* error)
{
    // Cleared first so that every false return leaves no ranges behind.
    ranges->clear();
    std::vector<Range> found;
    int expectedStart = 0;
    // Each sub-pack holds a puzzle at least, so a sound entry has no more than the pack's count.
    const size_t count = packEntry.size();
    // Every entry of the dictionary must be a "subpackN" key: j runs up to the entry count, and
    // any number without its key ends the read.
    for (size_t j = 0; j < count; ++j) {
        char key[32];
        std::snprintf(key, sizeof key, "subpack%zu", j);
        auto entryFound = packEntry.find(key);
        if (entryFound == packEntry.end() ||
            entryFound->second.getType() != engine::Value::Type::MAP) {
            *error = std::string("no dictionary ") + key;
            return false;
        }
        const engine::ValueMap& entry = entryFound->second.asValueMap();
        Range range;
        if (!readInteger(entry, "start", &range.first) || !readInteger(entry, "end", &range.last)) {
            *error = std::string(key) + " lacks an integer start or end";
            return false;
        }
        // With 30 puzzles, subpack0 0–9 and subpack1 10–29 pass, moving expectedStart from 0 to 10
        // to 30; a gap, an overlap, a reversed range or an end at 30 or more fails.
        if (range.first != expectedStart || range.last < range.first ||
            range.last >= puzzleCount) {
            char text[160];
            std::snprintf(text, sizeof text,
                          "%s runs from %d to %d, not on from %d inside %d puzzles", key,
                          range.first, range.last, expectedStart, puzzleCount);
            *error = text;
            return false;
        }
        expectedStart = range.last + 1;
        // A single first sub-pack covering the whole pack, say 0–29 of 30, needs no "name" and
        // takes packName.
        if (j == 0 && range.last == puzzleCount - 1) {
            range.name = packName;
        } else {
            auto nameEntry = entry.find("name");
            if (nameEntry == entry.end() ||
                nameEntry->second.getType() != engine::Value::Type::STRING) {
                *error = std::string(key) + " has no name";
                return false;
            }
            range.name = nameEntry->second.asString();
        }
        found.push_back(std::move(range));
    }
    // An empty dictionary runs the loop zero times and is refused here.
    if (found.empty()) {
        *error = "no sub-packs";
        return false;
    }
    *ranges = std::move(found);
    return true;
}

}  // namespace subpacklist

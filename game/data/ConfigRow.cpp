/*
 * Parses and builds the two text columns of the config row. The new-pack marks are space-separated
 * "pack:sub,sub" entries, and the state integers are comma-separated "index:value" pairs. Each
 * parser first clears its output arrays and then sets only indices that fall within range, so
 * whatever text the database holds cannot write outside them. The builders write the forms the
 * parsers read back.
 */
#include "game/data/ConfigRow.h"

#include "engine/foundation/Log.h"

#include <cstdlib>
#include <vector>

namespace configrow {

namespace {

// State integers that start at 1 for a player who has no state text yet (the others at 0).
const int kStatesOnByDefault[] = {0, 1, 2, 3, 5, 6, 7, 8, 10, 11, 9, 12, 13, 21, 14,
                                  16, 17, 18, 19, 20, 22};

// Pieces of text between delimiters; adjacent delimiters give empty pieces, a trailing one
// adds none.
std::vector<std::string> splitString(const std::string& text, char delimiter)
{
    // For example, "a,,b," with ',' gives "a", "", "b", and an empty text gives no pieces at all.
    std::vector<std::string> pieces;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(delimiter, start);
        if (end == std::string::npos) {
            end = text.size();
        }
        pieces.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

}  // namespace

void parseNewPacks(const std::string& text, PackMarks& packs, SubPackMarks& subPacks)
{
    for (int pack = 0; pack < Config::kPackCount; ++pack) {
        packs[pack] = false;
        for (bool& mark : subPacks[pack]) {
            mark = false;
        }
    }
    engine::log("newpacks : %s", text.c_str());
    // For example, "3:0,4 5:" marks pack 3 with sub-packs 0 and 4, and pack 5 alone, because "5:"
    // splits into just "5".
    const std::vector<std::string> entries = splitString(text, ' ');
    for (size_t i = 0; i < entries.size(); ++i) {
        engine::log("new Pack [%zu] = {%s}", i, entries[i].c_str());
        const std::vector<std::string> parts = splitString(entries[i], ':');
        if (parts.empty()) {
            continue;
        }
        // atoi gives 0 for text that is not a number, so a garbled entry marks pack 0.
        const int pack = std::atoi(parts[0].c_str());
        if (pack < 0 || pack >= Config::kPackCount) {
            engine::log("Config::parseNewPacks: no pack %d", pack);
            continue;
        }
        packs[pack] = true;
        if (parts.size() < 2) {
            continue;
        }
        for (const std::string& piece : splitString(parts[1], ',')) {
            const int subPack = std::atoi(piece.c_str());
            if (subPack < 0 || subPack >= Config::kSubPackMarkCount) {
                engine::log("Config::parseNewPacks: no sub-pack %d in pack %d", subPack, pack);
                continue;
            }
            subPacks[pack][subPack] = true;
            engine::log("newpacks [%d][%d] was set", pack, subPack);
        }
    }
}

std::string newPacksText(const PackMarks& packs, const SubPackMarks& subPacks)
{
    std::string text;
    for (int pack = 0; pack < Config::kPackCount; ++pack) {
        if (!packs[pack]) {
            continue;
        }
        if (!text.empty()) {
            text += ' ';
        }
        // A marked pack with no sub-pack marks is written as "5:", which parses back to the pack
        // alone.
        text += std::to_string(pack) + ":";
        bool first = true;
        for (int subPack = 0; subPack < Config::kSubPackMarkCount; ++subPack) {
            if (subPacks[pack][subPack]) {
                text += (first ? "" : ",") + std::to_string(subPack);
                first = false;
            }
        }
    }
    engine::log("newpacks %s was updated", text.c_str());
    return text;
}

void parseState(const char* text, States& state)
{
    for (int& value : state) {
        value = 0;
    }
    engine::log("state String : %s", text != nullptr ? text : "(null)");
    // The three states not in kStatesOnByDefault (4, 15 and 23) stay 0; state 15 is set to 0 again
    // explicitly.
    if (text == nullptr) {
        for (int index : kStatesOnByDefault) {
            state[index] = 1;
        }
        state[Config::kStateDataSync] = 0;
        return;
    }
    const std::vector<std::string> pairs = splitString(text, ',');
    // last ends as the index of the text's final valid pair, which is not necessarily the largest
    // index.
    int last = 0;
    for (size_t n = 0; n < pairs.size(); ++n) {
        engine::log("state [%zu] = {%s}", n, pairs[n].c_str());
        const std::vector<std::string> parts = splitString(pairs[n], ':');
        if (parts.empty()) {
            continue;
        }
        const int index = std::atoi(parts[0].c_str());
        if (index < 0 || index >= Config::kStateCount) {
            engine::log("Config::parseState: no state %d", index);
            continue;
        }
        state[index] = parts.size() > 1 ? std::atoi(parts[1].c_str()) : 0;
        last = index;
    }
    // States added after the text was written start at 1, except the data-sync switch.
    for (int i = last; i <= Config::kStateCount - 2; ++i) {
        if (i == Config::kStateDataSync - 1) {
            state[Config::kStateDataSync] = 0;
        } else {
            state[i + 1] = 1;
        }
    }
}

std::string stateText(const States& state)
{
    std::string text;
    // All 24 states are always written, so a text built here ends at index 23 and the fill loop in
    // parseState does nothing for it.
    for (int i = 0; i < Config::kStateCount; ++i) {
        if (i > 0) {
            text += ',';
        }
        text += std::to_string(i) + ":" + std::to_string(state[i]);
    }
    engine::log("State update:%s", text.c_str());
    return text;
}

}  // namespace configrow

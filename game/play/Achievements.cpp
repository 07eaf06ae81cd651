#include "game/play/Achievements.h"

#include "engine/foundation/Log.h"
#include "game/app/AppGlobals.h"
#include "game/app/Config.h"
#include "game/app/GCManager.h"

namespace achievements {

namespace {

const char* const kPrefix = "com.morvantic.parvolo.";

const char* const kNames[kCount] = {
    "first_time",       "puzzle_master",       "fast_thinking",
    "novice",           "apprentice",          "expert",
    "grand_master",     "collection",          "ultimate_collection",
    "perfectionist",    "so_easy",             "more_difficulties_please",
    "make_them_harder", "im_a_genius",         "parvolo_addicted",
    "move_the_world",   "scraping_by",         "consistent_solver",
    "triple_perfect",   "great_start",         "on_a_row"};

}  // namespace

std::string identifier(Achievement achievement)
{
    if (achievement < 0 || achievement >= kCount) {
        return std::string();
    }
    return std::string(kPrefix) + kNames[achievement];
}

bool fromIdentifier(const std::string& id, Achievement* achievement)
{
    const std::string prefix(kPrefix);
    if (id.compare(0, prefix.size(), prefix) != 0) {
        return false;
    }
    const std::string name = id.substr(prefix.size());
    for (int i = 0; i < kCount; ++i) {
        if (name == kNames[i]) {
            *achievement = static_cast<Achievement>(i);
            return true;
        }
    }
    return false;
}

bool isEarned(Achievement achievement)
{
    const Config* config = AppGlobals::getInstance()->config;
    if (config == nullptr || achievement < 0 || achievement >= kCount) {
        return false;
    }
    return config->achievements[achievement] != 0;
}

void update(const std::string& id)
{
    engine::log("updateAchievement");
    Config* config = AppGlobals::getInstance()->config;
    Achievement achievement = kCount;
    const bool known = fromIdentifier(id, &achievement);
    const bool streak =
        achievement == kScrapingBy || achievement == kConsistentSolver || achievement == kTriplePerfect;
    if (known && !streak && config != nullptr) {
        // The first name has always been logged cut short.
        const char* name = achievement == kFirstTime ? "firsttim" : kNames[achievement];
        engine::log("updateAchievement %s=%d", name, config->achievements[achievement]);
        if (achievement == kParvoloAddicted) {
            engine::log("PARVOLO_ADDICTED Unlock!");
        }
        config->achievements[achievement] = 1;
    }
    if (!id.empty()) {
        GCManager::getInstance()->reportAchievement(id);
    }
    if (config != nullptr) {
        config->save();
    }
}

}  // namespace achievements

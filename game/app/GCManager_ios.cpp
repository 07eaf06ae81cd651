/*
 * Keeps unlocked achievements in a text file of the documents folder, one identifier per line,
 * read once into a sorted set on first use. A save rewrites the whole file from the set plus the
 * new identifier, and adds it to the set only after the write succeeds, so memory never holds what
 * failed to reach the disk. The instance lives in a holder that reset empties, so the next
 * getInstance builds a fresh, unloaded one.
 */
#include "game/app/GCManager_ios.h"

#include "engine/foundation/Data.h"
#include "engine/foundation/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/PlatformFolders.h"

#include <memory>
#include <sstream>

namespace {

// A unique_ptr rather than a function static, so reset can drop the instance and the store is read
// again.
std::unique_ptr<GCManager_ios>& holder()
{
    static std::unique_ptr<GCManager_ios> instance;
    return instance;
}

// Below this an achievement is only in progress, which the local store does not keep.
constexpr double kCompletePercent = 100.0;

}  // namespace

GCManager_ios* GCManager_ios::getInstance()
{
    if (holder() == nullptr) {
        holder().reset(new GCManager_ios());
    }
    return holder().get();
}

void GCManager_ios::reset()
{
    holder().reset();
}

std::string GCManager_ios::storePath()
{
    return engine::PlatformFolders::documents() + kStoreFile;
}

void GCManager_ios::load()
{
    if (loaded_) {
        return;
    }
    // Set before reading, so the file is read at most once per instance, whatever it holds.
    loaded_ = true;
    const std::string text = engine::FileUtils::getInstance()->getStringFromFile(storePath());
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty()) {
            achievements_.insert(line);
        }
    }
}

const std::set<std::string>& GCManager_ios::getAchievements()
{
    load();
    return achievements_;
}

bool GCManager_ios::saveAndReportAchievement(const std::string& identifier, double percent,
                                             bool showBanner)
{
    // A line break would split one identifier into two lines of the store.
    if (identifier.empty() || identifier.find_first_of("\r\n") != std::string::npos) {
        engine::log("GCManager_ios::saveAndReportAchievement: refused an identifier");
        return false;
    }
    load();
    if (percent < kCompletePercent || achievements_.count(identifier) != 0) {
        return false;
    }
    // The set is sorted, so the file is rewritten in sorted order with the new one last, e.g. {a,
    // c} plus b writes a, c, b.
    std::string text;
    for (const std::string& known : achievements_) {
        text += known + "\n";
    }
    text += identifier + "\n";
    const std::string folder = engine::PlatformFolders::documents();
    engine::Data data;
    data.copy(reinterpret_cast<const unsigned char*>(text.data()),
              static_cast<int64_t>(text.size()));
    if (!engine::PlatformFolders::makeFolder(folder) ||
        !engine::FileUtils::getInstance()->writeDataToFile(data, storePath())) {
        engine::log("GCManager_ios::saveAndReportAchievement: cannot write %s",
                    storePath().c_str());
        return false;
    }
    achievements_.insert(identifier);
    if (showBanner) {
        engine::log("Achievement unlocked: %s", identifier.c_str());
    }
    return true;
}

void GCManager_ios::showAchievementsViewController()
{
    load();
    engine::log("Achievements (%d):", static_cast<int>(achievements_.size()));
    for (const std::string& identifier : achievements_) {
        engine::log("  %s", identifier.c_str());
    }
}

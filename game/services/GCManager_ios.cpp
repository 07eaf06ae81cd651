/*
 * Keeps earned achievements in a file with one identifier per line, and hands their display to
 * presenters that the screens install. load reads the store lazily on first use and records
 * whether the file was absent, read, or present but unreadable. saveAndReportAchievement rewrites
 * the whole file with the new identifier appended, then adds it to memory, and refuses to write
 * while the file is unreadable. The instance lives in a holder that reset empties, so the next
 * getInstance builds a fresh one that reads the file again.
 */
#include "game/services/GCManager_ios.h"
#include "engine/foundation/Lasting.h"

#include "engine/foundation/Data.h"
#include "engine/foundation/Director.h"
#include "engine/foundation/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/PlatformFolders.h"
#include "engine/platform/RegularFile.h"
#include "game/services/AchievementList.h"

#include <cerrno>
#include <memory>
#include <vector>

namespace {

std::unique_ptr<GCManager_ios>& holder()
{
    static engine::Lasting<std::unique_ptr<GCManager_ios>> instance;
    return *instance;
}

// Below this an achievement is only in progress, which the local store does not keep.
constexpr double kCompletePercent = 100.0;

// What the screen and the banners are shown over; null before the first scene (and in a
// program without a window).
engine::Scene* runningScene()
{
    engine::Director* director = engine::Director::getInstanceIfExists();
    return director != nullptr ? director->getRunningScene() : nullptr;
}

// Plain function pointers set by setPresenters; while they are null, banners are skipped and the
// screen cannot be shown.
GCManager_ios::BannerPresenter bannerPresenter = nullptr;
GCManager_ios::ScreenPresenter screenPresenter = nullptr;

}  // namespace

void GCManager_ios::setPresenters(BannerPresenter banner, ScreenPresenter screen)
{
    bannerPresenter = banner;
    screenPresenter = screen;
}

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
    // Set before reading, so a failed read is not retried on every call; only
    // saveAndReportAchievement clears it to try again.
    loaded_ = true;
    const std::string path = storePath();
    std::vector<unsigned char> bytes;
    int64_t size = 0;
    using Status = engine::FileUtils::Status;
    const Status status =
        engine::readRegularFile(path, engine::FileUtils::kMaxReadBytes, &bytes, &size);
    if (status == Status::OK) {
        unreadable_ = false;
        achievements_ = achievementlist::parse(std::string(bytes.begin(), bytes.end()));
        return;
    }
    // Captured at once, before hasEntry can change errno, so the logged reason is the read's own.
    const int error = errno;
    if (!engine::hasEntry(path)) {
        unreadable_ = false;  // none earned yet
        return;
    }
    // What the player earned may be in it, unseen: no store of this run replaces it.
    engine::log("GCManager_ios: %s is there but cannot be read (%s): it is left as it is",
                path.c_str(),
                engine::refusalReason(status, size, engine::FileUtils::kMaxReadBytes, error)
                    .c_str());
    unreadable_ = true;
}

const std::set<std::string>& GCManager_ios::getAchievements()
{
    load();
    return achievements_;
}

bool GCManager_ios::saveAndReportAchievement(const std::string& identifier, double percent,
                                             bool showBanner)
{
    if (identifier.empty() || identifier.find_first_of("\r\n") != std::string::npos) {
        engine::log("GCManager_ios::saveAndReportAchievement: refused an identifier");
        return false;
    }
    load();
    // A percent below complete, or an identifier already in memory, ends here without touching the
    // file.
    if (percent < kCompletePercent || achievements_.count(identifier) != 0) {
        return false;
    }
    if (unreadable_) {
        // It may read now (its storage came back); until it does, nothing is stored over it.
        loaded_ = false;
        load();
        if (unreadable_) {
            engine::log("GCManager_ios::saveAndReportAchievement: %s could not be read in this "
                        "run: %s not stored over it",
                        storePath().c_str(), identifier.c_str());
            return false;
        }
        // The re-read may have brought in this very identifier from the file.
        if (achievements_.count(identifier) != 0) {
            return false;
        }
    }
    // The file is rewritten whole: the stored set as achievementlist::format writes it, followed
    // by the new identifier and a line break.
    const std::string text = achievementlist::format(achievements_) + identifier + "\n";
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
    // Added to memory only after the write succeeded, so a failed write leaves memory matching the
    // file and a later call can try again.
    achievements_.insert(identifier);
    engine::log("Achievement unlocked: %s", identifier.c_str());
    if (showBanner && runningScene() != nullptr && bannerPresenter != nullptr) {
        bannerPresenter(identifier);
    }
    return true;
}

bool GCManager_ios::showAchievementsViewController(std::function<void()> onClosed)
{
    load();
    // A presenter that returns false counts the same as a missing scene or a missing presenter.
    if (runningScene() == nullptr || screenPresenter == nullptr ||
        !screenPresenter(std::move(onClosed))) {
        engine::log("GCManager_ios: no scene to show the achievements on");
        return false;
    }
    return true;
}

/*
 * Keeps the game's statistics in step with a copy held by iCloudStorage, which reads, writes and
 * deletes the statistics file and answers through callbacks. A load merges the stored file with a
 * snapshot of the game and applies the result to the game. A save reads the file first, merges,
 * writes the merged bytes and applies what comes back, so the game and the file end with the same
 * merged data. Only one save runs at a time, guarded by saveInProgress_. The instance sits in a
 * holder that destroyInstance empties.
 */
#include "game/app/StorageManager_ios.h"

#include "engine/foundation/Log.h"
#include "engine/platform/PlatformFolders.h"
#include "game/app/AppGlobals.h"
#include "game/app/StatisticsFile.h"
#include "game/app/iCloudStorage.h"

namespace {

std::unique_ptr<StorageManager_ios>& holder()
{
    static std::unique_ptr<StorageManager_ios> instance;
    return instance;
}

std::unique_ptr<StatisticsSnapshot> parseData(const engine::Data& data)
{
    return StatisticsSnapshot::parse(data.getBytes(), data.getSize());
}

}  // namespace

StorageManager_ios* StorageManager_ios::getInstance()
{
    if (holder() == nullptr) {
        holder().reset(new StorageManager_ios());
    }
    return holder().get();
}

void StorageManager_ios::destroyInstance()
{
    holder().reset();
}

StorageManager_ios::StorageManager_ios()
    : storage_(std::make_unique<iCloudStorage>(this, engine::PlatformFolders::documents(),
                                               engine::PlatformFolders::cloud()))
{
}

StorageManager_ios::~StorageManager_ios() = default;

void StorageManager_ios::startMoveToCloud()
{
    storage_->moveLocalToiCloud(nullptr);
}

bool StorageManager_ios::iCloudSupported() const
{
    return storage_->iCloudSupported();
}

engine::Data StorageManager_ios::neoStatisticToData()
{
    std::unique_ptr<StatisticsSnapshot> snapshot = StatisticsSnapshot::createFromGame();
    // A missing or invalid snapshot gives null Data, which the merge treats as an absent side.
    return snapshot != nullptr && snapshot->isValid() ? snapshot->serialize() : engine::Data();
}

engine::Data StorageManager_ios::neoMergeStatisticsWithCurrentData(const engine::Data& current,
                                                                   const engine::Data& other)
{
    if (!current.isNull() && !other.isNull()) {
        std::unique_ptr<StatisticsSnapshot> mine = parseData(current);
        std::unique_ptr<StatisticsSnapshot> theirs = parseData(other);
        if (mine != nullptr && theirs != nullptr) {
            mine->merge(*theirs);
            return mine->serialize();
        }
    }
    // When either side is null or cannot be parsed, the non-null one is returned as it is, current
    // first; both null gives null.
    return !current.isNull() ? current : other;
}

bool StorageManager_ios::neoDataToStatistic(const engine::Data& data)
{
    std::unique_ptr<StatisticsSnapshot> snapshot = parseData(data);
    if (snapshot == nullptr) {
        return false;
    }
    // What the game holds now is folded into the incoming snapshot before it is applied.
    std::unique_ptr<StatisticsSnapshot> current = StatisticsSnapshot::createFromGame();
    if (current != nullptr && current->isValid()) {
        snapshot->merge(*current);
    }
    snapshot->apply();
    // The packs' move records are written to their own files after every apply.
    AppGlobals::getInstance()->saveMoveRecords();
    return true;
}

engine::Data StorageManager_ios::solveConflict(const std::string& fileName,
                                               const engine::Data& current,
                                               const engine::Data& other)
{
    // Only the statistics file is merged; any other file keeps the current side, as does a merge
    // that yields null.
    if (fileName != kStatisticsFile) {
        return current;
    }
    engine::Data merged = StatisticsSnapshot::mergeFiles(current, other);
    return merged.isNull() ? current : merged;
}

void StorageManager_ios::loadStatisticsWithBlock(ResultBlock completion)
{
    storage_->loadFile(kStatisticsFile, [this, completion](StoredFile file) {
        // A damaged stored file stops the load with kCorrupt before anything is merged or applied.
        if (file.status == StoredFile::Status::kCorrupt) {
            if (completion) {
                completion(StorageResult::kCorrupt);
            }
            return;
        }
        const engine::Data merged = neoMergeStatisticsWithCurrentData(neoStatisticToData(),
                                                                      file.data);
        // Null merged data is never applied and reports kFailure.
        const bool applied = !merged.isNull() && neoDataToStatistic(merged);
        if (completion) {
            completion(applied ? StorageResult::kSuccess : StorageResult::kFailure);
        }
    });
}

void StorageManager_ios::saveStatisticsWithBlock(ResultBlock completion)
{
    // A second save while the first still waits on its callbacks answers kBusy at once rather than
    // queueing.
    if (saveInProgress_) {
        engine::log("StorageManager_ios: a save is already running; this one is dropped");
        if (completion) {
            completion(StorageResult::kBusy);
        }
        return;
    }
    saveInProgress_ = true;
    // finish calls the caller first and clears the flag after, so a completion that starts another
    // save is told kBusy.
    auto finish = [this, completion](StorageResult result) {
        if (completion) {
            completion(result);
        }
        saveInProgress_ = false;
    };
    storage_->loadFile(kStatisticsFile, [this, finish](StoredFile file) {
        // A damaged file was moved aside by the read; the save goes on with the game's state.
        const engine::Data merged =
            neoMergeStatisticsWithCurrentData(neoStatisticToData(), file.data);
        if (merged.isNull()) {
            finish(StorageResult::kFailure);
            return;
        }
        // The Data that saveFile passes back is what gets applied; null counts as a failed save.
        storage_->saveFile(kStatisticsFile, merged, [this, finish](engine::Data saved) {
            finish(!saved.isNull() && neoDataToStatistic(saved) ? StorageResult::kSuccess
                                                                 : StorageResult::kFailure);
        });
    });
}

void StorageManager_ios::deleteStatisticsWithBlock(std::function<void(bool)> completion)
{
    storage_->deleteFile(kStatisticsFile, std::move(completion));
}

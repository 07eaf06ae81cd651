#include "game/data/StorageManager_ios.h"
#include "engine/foundation/Lasting.h"

#include "engine/foundation/Log.h"
#include "engine/platform/PlatformFolders.h"
#include "game/data/AppGlobals.h"
#include "game/data/DataFiles.h"
#include "game/data/StatisticsFile.h"
#include "game/data/iCloudStorage.h"

namespace {

std::unique_ptr<StorageManager_ios>& holder()
{
    static engine::Lasting<std::unique_ptr<StorageManager_ios>> instance;
    return *instance;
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
    return !current.isNull() ? current : other;
}

bool StorageManager_ios::neoDataToStatistic(const engine::Data& data)
{
    std::unique_ptr<StatisticsSnapshot> snapshot = parseData(data);
    if (snapshot == nullptr) {
        return false;
    }
    // The data is the merge of the game's state with the stored file, and the side merged
    // into: the game's streaks stand only when they changed after that merge (a stamp later
    // than the data's). With no stamp on either side the data's stand, which may be the
    // streaks an older writer's file brought.
    std::unique_ptr<StatisticsSnapshot> current = StatisticsSnapshot::createFromGame();
    if (current != nullptr && current->isValid()) {
        snapshot->merge(*current);
    }
    snapshot->apply();
    AppGlobals::getInstance()->saveMoveRecords();
    return true;
}

engine::Data StorageManager_ios::solveConflict(const std::string& fileName,
                                               const engine::Data& current,
                                               const engine::Data& other)
{
    if (fileName != kStatisticsFile) {
        return current;
    }
    engine::Data merged = StatisticsSnapshot::mergeFiles(current, other);
    return merged.isNull() ? current : merged;
}

void StorageManager_ios::loadStatisticsWithBlock(ResultBlock completion)
{
    const int deletions = deletions_;
    storage_->loadFile(kStatisticsFile, [this, completion, deletions](StoredFile file) {
        if (deletions != deletions_) {
            file.data = engine::Data();  // read before a delete: the old progress
        }
        if (file.status == StoredFile::Status::kCorrupt) {
            if (completion) {
                completion(StorageResult::kCorrupt);
            }
            return;
        }
        if (file.status == StoredFile::Status::kUnreadable) {
            // What other devices saved is not there to merge: the game's state alone would
            // count as loaded and keep it out for the rest of the run.
            if (completion) {
                completion(StorageResult::kFailure);
            }
            return;
        }
        const engine::Data merged = neoMergeStatisticsWithCurrentData(neoStatisticToData(),
                                                                      file.data);
        const bool applied = !merged.isNull() && neoDataToStatistic(merged);
        if (completion) {
            completion(applied ? StorageResult::kSuccess : StorageResult::kFailure);
        }
    });
}

void StorageManager_ios::saveStatisticsWithBlock(ResultBlock completion)
{
    if (saveInProgress_) {
        engine::log("StorageManager_ios: a save is already running; this one is dropped");
        if (completion) {
            completion(StorageResult::kBusy);
        }
        return;
    }
    saveInProgress_ = true;
    auto finish = [this, completion](StorageResult result) {
        if (completion) {
            completion(result);
        }
        saveInProgress_ = false;
    };
    // The game's state is taken here, on the main thread; the read, the merge and the write
    // follow on the file worker as one step, which the program's end finishes even when the
    // player quits before the save's answer comes back.
    const engine::Data current = neoStatisticToData();
    const int deletions = deletions_;
    storage_->updateFile(
        kStatisticsFile,
        [current](const StoredFile& file) {
            // A damaged file was moved aside by the read; the save goes on with the game's
            // state. One that cannot be read is never written over: see readStored.
            if (file.status == StoredFile::Status::kUnreadable) {
                return engine::Data();
            }
            return neoMergeStatisticsWithCurrentData(current, file.data);
        },
        [this, finish, deletions](LocalStorage::UpdatedFile file) {
            if (deletions != deletions_) {
                // Written before a delete removed it: nothing of it is applied, the game's
                // state since then stands, and the next save writes it.
                finish(StorageResult::kFailure);
                return;
            }
            finish(!file.saved.isNull() && neoDataToStatistic(file.saved)
                       ? StorageResult::kSuccess
                       : StorageResult::kFailure);
        });
}

void StorageManager_ios::deleteStatisticsWithBlock(std::function<void(bool)> completion)
{
    ++deletions_;
    // What stays (here or in another version) is merged back by a later load or save: the
    // reset is undone unless the player hears of it.
    const std::string path =
        storage_->getFileURL(LocalStorage::fileNameToStorageName(kStatisticsFile));
    storage_->deleteFile(kStatisticsFile, [path, completion](bool deleted) {
        if (!deleted) {
            datafiles::noteUnsaved(datafiles::Record::kStatistics, path);
        }
        if (completion) {
            completion(deleted);
        }
    });
}

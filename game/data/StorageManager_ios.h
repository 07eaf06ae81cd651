#pragma once

#include "engine/foundation/Data.h"
#include "game/data/LocalStorage.h"

#include <functional>
#include <memory>
#include <string>

class iCloudStorage;

// Outcome of a statistics load or save, as the game hears it.
enum class StorageResult : int {
    kSuccess = 0,
    kFailure = 1,
    // A save asked for while another runs is dropped; a caller of the storage manager whose
    // callback a later caller replaced while its load or save ran.
    kBusy = 2,
    // A load asked for after one succeeded in this run.
    kAlreadyLoaded = 3,
    // The stored file is damaged; it was moved aside and nothing was applied.
    kCorrupt = 4,
};

// Turns the game's progress into the stored statistics file and back, merging on every load
// and save so that nothing is lost on either side. Main thread, apart from the merges of the
// stored file with another version or with the game's state as a save began, which the storage
// runs on its worker.
class StorageManager_ios : public StorageDelegate {
public:
    static constexpr const char* kStatisticsFile = "statistics.dat";

    using ResultBlock = std::function<void(StorageResult)>;

    static StorageManager_ios* getInstance();
    // Drops the instance (its storage and flags), so the next use starts over with the
    // folders then in force. Only when no operation is running.
    static void destroyInstance();

    // Starts moving stored files of the local folder into the cloud.
    void startMoveToCloud();

    bool iCloudSupported() const;
    void loadStatisticsWithBlock(ResultBlock completion);
    // Dropped with kBusy while another save runs. The game's state is taken at the call; the
    // stored file is read, merged with it and written in one step on the storage's worker,
    // which the program's end finishes (its completion is then moot).
    void saveStatisticsWithBlock(ResultBlock completion);
    // Ends the stored file and every other version of it (DocumentStorage's delete), on the
    // storage's worker, which the program's end finishes.
    void deleteStatisticsWithBlock(std::function<void(bool)> completion);
    bool isSaveInProgress() const { return saveInProgress_; }

    void setNumberOfPacks(int count) { numberOfPacks_ = count; }
    void setNumberOfDailyPacks(int count) { numberOfDailyPacks_ = count; }
    iCloudStorage* getStorage() const { return storage_.get(); }

    // The game's state as file bytes; null when it makes no valid snapshot.
    engine::Data neoStatisticToData();
    // current (the game's state) merged with other (the stored file) when both are valid
    // snapshots; else current, else other.
    static engine::Data neoMergeStatisticsWithCurrentData(const engine::Data& current,
                                                          const engine::Data& other);
    // Merges the file's snapshot into the game's state, applies it and writes the record
    // files; false (nothing changed) for absent or invalid data.
    bool neoDataToStatistic(const engine::Data& data);

    // Conflicting versions of the statistics file meet in the version-102 byte merge.
    engine::Data solveConflict(const std::string& fileName, const engine::Data& current,
                               const engine::Data& other) override;

private:
    StorageManager_ios();
    ~StorageManager_ios() override;
    friend struct std::default_delete<StorageManager_ios>;

    std::unique_ptr<iCloudStorage> storage_;
    int numberOfPacks_ = 6;
    int numberOfDailyPacks_ = 1;
    bool saveInProgress_ = false;
    // Raised by every delete: a load or save that started before one never applies what it
    // read or wrote, as that holds the progress the delete was meant to end.
    int deletions_ = 0;
};

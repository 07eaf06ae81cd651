#pragma once

#include "engine/foundation/Lasting.h"

#include <functional>

// The game's face of the statistics storage: load, save, delete and the cloud check. Every
// callback is called exactly once, on the main thread during a frame, with a StorageResult
// code (0 success, 1 failure, 2 replaced by a later caller, 3 already loaded in this run,
// 4 damaged file kept aside). A load or save asked for while one runs starts nothing: its
// callback takes the running one's place and hears its answer, and the callback it replaces
// hears 2 at once.
class StorageManager {
public:
    using Callback = std::function<void(int)>;

    static StorageManager* getInstance();
    // Forgets the callbacks and the loaded flag (for a run over another data folder).
    static void reset();

    void loadStatistics(Callback callback);
    // The first argument is not used.
    void saveStatistics(int unused, Callback callback);
    void deleteStatistics();
    // Whether the cloud folder can be used; when not, the player is told so.
    bool checkCloudSupport();

    bool isStatisticsLoaded() const { return statisticsLoaded_; }

    void callbackLoadStatistics(int result);
    void callbackSaveStatistics(int result);

private:
    friend class engine::Lasting<StorageManager>;
    StorageManager() = default;
    void requestLoad();
    void requestSave();
    void requestDelete();

    Callback saveCallback_;
    Callback loadCallback_;
    bool statisticsLoaded_ = false;
    // From the request until the operation ends.
    bool loadRunning_ = false;
    bool saveRunning_ = false;
    bool initialised_ = false;
};

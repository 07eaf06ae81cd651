#pragma once

#include "game/data/DocumentStorage.h"

#include <cstddef>
#include <functional>

// The documents in the cloud container's "Documents" folder (the desktop's stand-in for the
// user's cloud storage), or in the local folder when that cannot be had. Stored files found in
// the local folder are moved into the cloud, merged with what is there.
class iCloudStorage : public DocumentStorage {
public:
    // cloudContainer empty: no cloud, everything stays local.
    iCloudStorage(StorageDelegate* delegate, std::string localRoot, std::string cloudContainer);

    // The cloud's "Documents" folder with a trailing slash; empty when there is no cloud.
    const std::string& iCloudRoot() const { return iCloudRoot_; }
    bool iCloudSupported() const { return !iCloudRoot_.empty(); }
    std::string getFileURL(const std::string& storageName) const override;

    // Stored files of the local folder taken in one move, each read whole (at most
    // datafiles::kStatisticsFileLimit, as is the cloud's copy it is merged with); more wait
    // where they are for a later move, and the move says so in one line.
    static constexpr size_t kMaxFilesMoved = 256;

    // Moves the stored files of the local folder (at most kMaxFilesMoved) into the cloud on the
    // file worker; a local file is removed only once its content is in the cloud, and stays
    // where it is when it or the cloud's copy cannot be read. done (may be empty) runs on the
    // main thread.
    void moveLocalToiCloud(std::function<void()> done);
    // The same, at once on the calling thread; the number of files moved.
    int moveLocalToiCloudNow();

private:
    std::string iCloudRoot_;
};

#pragma once

#include "game/data/DocumentStorage.h"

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

    // Moves every stored file of the local folder into the cloud on the file worker; a local
    // file is removed only once its content is in the cloud. done (may be empty) runs on the
    // main thread.
    void moveLocalToiCloud(std::function<void()> done);
    // The same, at once on the calling thread; the number of files moved.
    int moveLocalToiCloudNow();

private:
    std::string iCloudRoot_;
};

/*
 * Keeps stored documents in a "Documents" folder under the cloud container, or in the local folder
 * when no container is given or that folder cannot be made. A move into the cloud reads each local
 * file and merges it with any cloud copy through the delegate. It writes the result and only then
 * deletes the local file. The background form runs the same work on the file worker.
 */
#include "game/data/iCloudStorage.h"

#include "engine/foundation/Log.h"
#include "engine/platform/PlatformFolders.h"
#include "game/data/StorageNames.h"

#include <cstdio>
#include <vector>

namespace {

constexpr const char* kDocumentsFolder = "Documents/";

}  // namespace

iCloudStorage::iCloudStorage(StorageDelegate* delegate, std::string localRoot,
                             std::string cloudContainer)
    : DocumentStorage(delegate, std::move(localRoot))
{
    // An empty container leaves iCloudRoot_ empty, so iCloudSupported() is false and every path
    // resolves to the local folder.
    if (cloudContainer.empty()) {
        return;
    }
    if (cloudContainer.back() != '/') {
        cloudContainer += '/';
    }
    const std::string root = cloudContainer + kDocumentsFolder;
    // The root is kept only when the folder exists or could be made; otherwise the storage stays
    // local.
    if (engine::PlatformFolders::makeFolder(root)) {
        iCloudRoot_ = root;
    }
}

std::string iCloudStorage::getFileURL(const std::string& storageName) const
{
    return iCloudSupported() ? iCloudRoot_ + storageName : LocalStorage::getFileURL(storageName);
}

int iCloudStorage::moveLocalToiCloudNow()
{
    if (!iCloudSupported()) {
        return 0;
    }
    // Files kept aside and other versions are not documents of their own.
    bool more = false;
    const std::vector<std::string> names =
        entriesOf(localRoot_, storagenames::isDocumentName, kMaxFilesMoved, &more);
    if (more) {
        engine::log("%s holds more than %zu files to move to iCloud: the rest wait for a later "
                    "move",
                    localRoot_.c_str(), kMaxFilesMoved);
    }
    int moved = 0;
    for (const std::string& name : names) {
        const std::string localPath = localRoot_ + name;
        const std::string cloudPath = iCloudRoot_ + name;
        engine::log("Found local To iCloud file: %s", localPath.c_str());
        const StoredFile local = readStored(localPath);
        if (local.status != StoredFile::Status::kFound) {
            continue;
        }
        // When the cloud holds no copy, the local data is written as it is, without the delegate.
        const StoredFile cloud = readStored(cloudPath);
        if (cloud.status == StoredFile::Status::kUnreadable) {
            continue;  // what the cloud holds is unseen: the read said why, the local file stays
        }
        const engine::Data merged =
            cloud.status == StoredFile::Status::kFound
                ? delegate_->solveConflict(storageNameToFileName(name), local.data, cloud.data)
                : local.data;
        if (!writeStored(cloudPath, merged)) {
            engine::log("Unable to save %s; %s stays", cloudPath.c_str(), localPath.c_str());
            continue;
        }
        // A file whose removal fails is left in both places and not counted in the return value.
        if (std::remove(localPath.c_str()) == 0) {
            engine::log("Moved %s to iCloud", localPath.c_str());
            ++moved;
        }
    }
    return moved;
}

void iCloudStorage::moveLocalToiCloud(std::function<void()> done)
{
    inBackground([this] { moveLocalToiCloudNow(); },
                 [done] {
                     if (done) {
                         done();
                     }
                 },
                 AtEnd::kFinish);
}

#pragma once

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/network/Downloader.h"
#include "engine/network/HttpAsynConnection.h"

namespace engine {
namespace network {

// Holds the bytes of a data task until they are copied out: one buffer, with the chunks'
// sizes, so the whole body can be handed over at the end without a second copy.
class DownloadTaskWrapper {
public:
    explicit DownloadTaskWrapper(std::shared_ptr<const DownloadTask> task);

    const std::shared_ptr<const DownloadTask>& get() const { return task_; }
    void addData(const char* bytes, size_t size);
    // Copies whole chunks, oldest first, while they fit; returns the bytes copied.
    int64_t transferDataToBuffer(void* buffer, int64_t length);
    // Every byte held and not yet copied out, moved out of the wrapper.
    std::vector<unsigned char> takeData();
    // Lets go of every byte held.
    void dropData();
    int64_t bytesReceived() const { return bytesReceived_; }
    int64_t totalBytesReceived() const { return totalBytesReceived_; }

private:
    std::shared_ptr<const DownloadTask> task_;
    std::vector<unsigned char> data_;  // from consumed_ on: the bytes held
    std::deque<size_t> chunkSizes_;    // of the bytes held, oldest first
    size_t consumed_ = 0;              // bytes at the front of data_ already copied out
    int64_t bytesReceived_ = 0;        // held
    int64_t totalBytesReceived_ = 0;   // received so far
};

// The bookkeeping of running and waiting transfers over libcurl's multi interface. At most
// countOfMaxProcessingTasks transfers run; the rest wait in creation order. The frames'
// thread's only, as its downloader is.
class DownloaderImpl {
public:
    DownloaderImpl(DownloaderOwner* outer, const DownloaderHints& hints);

    // Cancels everything (doDestroy) and frees the impl; no callback follows. From inside one
    // of its callbacks (the owner deleting itself there) the rest waits until the update in
    // progress returns.
    void destroy();

    const DownloaderHints& getHints() const { return hints_; }
    // The folder (ending in "/") that relative destinations are taken in; by default the
    // program's Documents folder.
    void setDocumentsPath(const std::string& path) { documentsPath_ = path; }
    void createDataTask(std::shared_ptr<const DownloadTask> task);
    void createFileTask(std::shared_ptr<const DownloadTask> task);
    // Moves every running transfer forward without blocking and reports those that ended.
    void update();
    // Cancels everything; partial files stay as resume data. No callback runs afterwards.
    void doDestroy();

    int runningCount() const { return running_; }
    int waitingCount() const { return static_cast<int>(taskQueue_.size()); }

private:
    struct Transfer;

    ~DownloaderImpl();

    void enqueue(std::unique_ptr<Transfer> transfer);
    void start(Transfer* transfer);
    void startWaiting();
    bool receive(Transfer* transfer, const char* bytes, size_t size);
    void finished(Transfer* transfer);
    void finishFile(Transfer* transfer);
    std::string destinationFor(const std::string& path) const;
    bool openPartialFile(Transfer* transfer);
    // Whether the answer now arriving may go into the partial file; sets up starting over
    // when it is a whole file. False: it is not the file asked for.
    bool acceptAnswer(Transfer* transfer);
    // Drops the partial file and its validator (one line logged) and runs the task again
    // from the first byte; false when it already ran so once.
    bool startOver(Transfer* transfer, const char* why);

    DownloaderOwner* outer_;  // weak: the owner; null after doDestroy
    DownloaderHints hints_;
    std::string documentsPath_;
    std::deque<Transfer*> taskQueue_;    // waiting transfers, oldest first
    std::vector<Transfer*> endedEarly_;  // could not be started; reported by the next update
    std::map<HttpAsynConnection*, std::unique_ptr<Transfer>> taskDict_;
    int running_ = 0;
    int updating_ = 0;             // depth of update calls in progress
    bool destroyPending_ = false;  // destroy was called during an update
    std::unique_ptr<HttpAsynConnection::Group> downloadSession_;  // owned
};

}  // namespace network
}  // namespace engine

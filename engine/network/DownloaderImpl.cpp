#include "engine/network/DownloaderImpl.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/foundation/Log.h"
#include "engine/platform/PlatformFolders.h"

namespace engine {
namespace network {

namespace {

constexpr int64_t kFirstErrorStatus = 400;
const char* const kFileScheme = "file://";
// Names a partial file that is not kept for resuming: beside the destination, made unique.
const char* const kPrivatePartialSuffix = ".XXXXXX";

int64_t fileSize(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) ? info.st_size : 0;
}

// Creates every missing folder above the file; false when one cannot be made or a part of
// the path exists but is no folder.
bool makeParentFolders(const std::string& filePath)
{
    for (size_t slash = filePath.find('/', 1); slash != std::string::npos;
         slash = filePath.find('/', slash + 1)) {
        std::string folder = filePath.substr(0, slash);
        struct stat info;
        if (stat(folder.c_str(), &info) == 0) {
            if (!S_ISDIR(info.st_mode)) {
                return false;
            }
        } else if (mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) {
            return false;
        }
    }
    return true;
}

}  // namespace

DownloadTaskWrapper::DownloadTaskWrapper(std::shared_ptr<const DownloadTask> task)
    : task_(std::move(task))
{
}

void DownloadTaskWrapper::addData(const char* bytes, size_t size)
{
    dataArray_.emplace_back(bytes, bytes + size);
    bytesReceived_ += static_cast<int64_t>(size);
    totalBytesReceived_ += static_cast<int64_t>(size);
}

int64_t DownloadTaskWrapper::transferDataToBuffer(void* buffer, int64_t length)
{
    int64_t copied = 0;
    auto* out = static_cast<char*>(buffer);
    while (!dataArray_.empty()) {
        const std::vector<char>& chunk = dataArray_.front();
        int64_t size = static_cast<int64_t>(chunk.size());
        if (size > length - copied) {
            break;
        }
        if (size > 0) {
            std::memcpy(out + copied, chunk.data(), chunk.size());
        }
        copied += size;
        dataArray_.pop_front();
    }
    bytesReceived_ -= copied;
    return copied;
}

struct DownloaderImpl::Transfer {
    explicit Transfer(std::shared_ptr<const DownloadTask> task) : wrapper(std::move(task)) {}

    DownloadTaskWrapper wrapper;
    std::unique_ptr<HttpAsynConnection> connection;
    HttpTransferRequest request;
    bool fileTask = false;
    std::string destination;   // the file's final place
    std::string tempPath;      // where it grows; empty until it is made unless resumable
    bool resumable = false;    // tempPath is kept as resume data
    FILE* file = nullptr;      // owned while running
    bool restarted = false;    // the server ignored the resume offset; the file started over
    int writeError = 0;        // errno of a failed write
    int64_t bytesWritten = 0;  // in the file, resume data included
};

DownloaderImpl::DownloaderImpl(DownloaderOwner* outer, const DownloaderHints& hints)
    : outer_(outer),
      hints_(hints),
      documentsPath_(PlatformFolders::documents()),
      downloadSession_(new HttpAsynConnection::Group())
{
}

DownloaderImpl::~DownloaderImpl()
{
    doDestroy();
}

void DownloaderImpl::destroy()
{
    // Whatever is still reported in this update goes nowhere; transfers that are running
    // stop at their next bytes.
    outer_ = nullptr;
    if (updating_ > 0) {
        destroyPending_ = true;
        return;
    }
    delete this;
}

std::string DownloaderImpl::destinationFor(const std::string& path) const
{
    if (path.compare(0, std::strlen(kFileScheme), kFileScheme) == 0) {
        return path.substr(std::strlen(kFileScheme));
    }
    if (!path.empty() && path[0] == '/') {
        return path;
    }
    return documentsPath_ + path;
}

void DownloaderImpl::createDataTask(std::shared_ptr<const DownloadTask> task)
{
    std::unique_ptr<Transfer> transfer(new Transfer(task));
    transfer->request.url = task->requestUrl;
    transfer->request.timeoutSeconds = hints_.timeoutInSeconds;
    enqueue(std::move(transfer));
}

void DownloaderImpl::createFileTask(std::shared_ptr<const DownloadTask> task)
{
    std::unique_ptr<Transfer> transfer(new Transfer(task));
    transfer->fileTask = true;
    transfer->destination = destinationFor(task->destinationPath);
    transfer->request.url = task->requestUrl;
    transfer->request.timeoutSeconds = hints_.timeoutInSeconds;
    // An empty suffix would make the partial file the destination itself: the file then grows
    // under a name of its own and is not resumed.
    transfer->resumable = !hints_.tempFileNameSuffix.empty();
    if (transfer->resumable) {
        transfer->tempPath = transfer->destination + hints_.tempFileNameSuffix;
        transfer->request.resumeFrom = fileSize(transfer->tempPath);
    }
    enqueue(std::move(transfer));
}

void DownloaderImpl::enqueue(std::unique_ptr<Transfer> transfer)
{
    Transfer* raw = transfer.get();
    raw->connection.reset(new HttpAsynConnection());
    raw->connection->setDataSink(
        [this, raw](const char* bytes, size_t size) { return receive(raw, bytes, size); });
    taskDict_[raw->connection.get()] = std::move(transfer);
    if (running_ < static_cast<int>(hints_.countOfMaxProcessingTasks)) {
        start(raw);
    } else {
        taskQueue_.push_back(raw);
    }
}

void DownloaderImpl::start(Transfer* transfer)
{
    ++running_;
    if (transfer->fileTask) {
        transfer->bytesWritten = transfer->request.resumeFrom;
        if (!openPartialFile(transfer)) {
            transfer->writeError = errno != 0 ? errno : EINVAL;
        }
    }
    if (transfer->writeError == 0 && transfer->connection->startRequest(transfer->request) &&
        downloadSession_->add(transfer->connection.get())) {
        return;
    }
    // Nothing to run: it ends at the next update, after its creator has the task.
    endedEarly_.push_back(transfer);
}

bool DownloaderImpl::openPartialFile(Transfer* transfer)
{
    errno = 0;
    if (!makeParentFolders(transfer->destination)) {
        return false;
    }
    if (transfer->resumable) {
        transfer->file = std::fopen(transfer->tempPath.c_str(), "ab");
        return transfer->file != nullptr;
    }
    std::string path = transfer->destination + kPrivatePartialSuffix;
    int descriptor = mkstemp(&path[0]);
    if (descriptor < 0) {
        return false;
    }
    transfer->file = fdopen(descriptor, "wb");
    if (transfer->file == nullptr) {
        int error = errno;
        close(descriptor);
        unlink(path.c_str());
        errno = error;
        return false;
    }
    transfer->tempPath = path;
    return true;
}

void DownloaderImpl::startWaiting()
{
    while (!taskQueue_.empty() && running_ < static_cast<int>(hints_.countOfMaxProcessingTasks)) {
        Transfer* next = taskQueue_.front();
        taskQueue_.pop_front();
        start(next);
    }
}

bool DownloaderImpl::receive(Transfer* transfer, const char* bytes, size_t size)
{
    // The owner is gone: the transfer stops here.
    if (outer_ == nullptr) {
        return false;
    }
    HttpAsynConnection& connection = *transfer->connection;
    // An error page is not the data asked for.
    if (connection.responseCode() >= kFirstErrorStatus) {
        return true;
    }
    int64_t expected = connection.expectedContentLength();
    if (!transfer->fileTask) {
        transfer->wrapper.addData(bytes, size);
        if (outer_ != nullptr) {
            DownloadTaskWrapper* wrapper = &transfer->wrapper;
            outer_->onProgress(*wrapper->get(), wrapper->bytesReceived(),
                               wrapper->totalBytesReceived(), expected,
                               [wrapper](void* buffer, int64_t length) {
                                   return wrapper->transferDataToBuffer(buffer, length);
                               });
        }
        return outer_ != nullptr;
    }
    if (transfer->request.resumeFrom > 0 && !transfer->restarted &&
        connection.responseCode() != 206) {
        // The server sends the whole file: the kept part is dropped.
        transfer->restarted = true;
        transfer->file = std::freopen(transfer->tempPath.c_str(), "wb", transfer->file);
        transfer->bytesWritten = 0;
        if (transfer->file == nullptr) {
            transfer->writeError = errno;
            return false;
        }
    }
    if (std::fwrite(bytes, 1, size, transfer->file) != size) {
        transfer->writeError = errno != 0 ? errno : EIO;
        return false;
    }
    transfer->bytesWritten += static_cast<int64_t>(size);
    if (outer_ != nullptr && expected >= 0) {
        int64_t offset = transfer->restarted ? 0 : transfer->request.resumeFrom;
        outer_->onProgress(*transfer->wrapper.get(), static_cast<int64_t>(size),
                           transfer->bytesWritten, expected + offset, nullptr);
    }
    return outer_ != nullptr;
}

void DownloaderImpl::update()
{
    ++updating_;
    std::vector<Transfer*> ended;
    ended.swap(endedEarly_);
    for (Transfer* transfer : ended) {
        finished(transfer);
    }
    downloadSession_->perform([this](HttpAsynConnection* connection) {
        auto found = taskDict_.find(connection);
        if (found != taskDict_.end()) {
            finished(found->second.get());
        }
    });
    if (--updating_ == 0 && destroyPending_) {
        delete this;
    }
}

void DownloaderImpl::finished(Transfer* transfer)
{
    HttpAsynConnection& connection = *transfer->connection;
    const DownloadTask& task = *transfer->wrapper.get();
    if (transfer->file != nullptr && std::fclose(transfer->file) != 0 &&
        transfer->writeError == 0) {
        transfer->writeError = errno;
    }
    transfer->file = nullptr;

    if (outer_ != nullptr) {
        std::vector<unsigned char> noData;
        int64_t status = connection.responseCode();
        if (transfer->writeError != 0) {
            outer_->onFinish(task, kDownloadErrorFile, transfer->writeError,
                             std::strerror(transfer->writeError), noData);
        } else if (!connection.connError().empty()) {
            outer_->onFinish(task, kDownloadErrorTransfer, connection.connErrorCode(),
                             connection.connError(), noData);
        } else if (status >= kFirstErrorStatus) {
            char text[512];
            std::snprintf(text, sizeof text,
                          "Downloader: Failed to download %s with status code (%d)",
                          task.requestUrl.c_str(), static_cast<int>(status));
            outer_->onFinish(task, kDownloadErrorTransfer, 0, text, noData);
        } else if (transfer->fileTask) {
            finishFile(transfer);
        } else {
            DownloadTaskWrapper& wrapper = transfer->wrapper;
            std::vector<unsigned char> data(static_cast<size_t>(wrapper.bytesReceived()));
            int64_t copied =
                wrapper.transferDataToBuffer(data.data(), static_cast<int64_t>(data.size()));
            data.resize(static_cast<size_t>(copied));
            outer_->onFinish(task, kDownloadErrorNone, 0, std::string(), data);
        }
    }

    // A partial file not kept for resuming is not left behind.
    if (!transfer->resumable && !transfer->tempPath.empty()) {
        std::remove(transfer->tempPath.c_str());
    }
    --running_;
    taskDict_.erase(transfer->connection.get());
    // The callback may have ended the downloader: then nothing more starts.
    if (outer_ != nullptr) {
        startWaiting();
    }
}

// The file replaces the destination only now that it is whole: one rename, so a reader
// sees the old file or the new one, never a part.
void DownloaderImpl::finishFile(Transfer* transfer)
{
    const DownloadTask& task = *transfer->wrapper.get();
    std::vector<unsigned char> noData;
    if (std::rename(transfer->tempPath.c_str(), transfer->destination.c_str()) != 0) {
        int error = errno;
        log("DownloaderImpl::finishFile: cannot move %s to %s: %s", transfer->tempPath.c_str(),
            transfer->destination.c_str(), std::strerror(error));
        outer_->onFinish(task, kDownloadErrorFile, error, std::strerror(error), noData);
        return;
    }
    transfer->tempPath.clear();
    outer_->onFinish(task, kDownloadErrorNone, 0, std::string(), noData);
}

void DownloaderImpl::doDestroy()
{
    outer_ = nullptr;
    for (auto& entry : taskDict_) {
        Transfer* transfer = entry.second.get();
        downloadSession_->remove(transfer->connection.get());
        if (transfer->file != nullptr) {
            std::fclose(transfer->file);
            transfer->file = nullptr;
        }
        if (!transfer->resumable && !transfer->tempPath.empty()) {
            std::remove(transfer->tempPath.c_str());
        }
    }
    taskQueue_.clear();
    endedEarly_.clear();
    taskDict_.clear();
    running_ = 0;
}

}  // namespace network
}  // namespace engine

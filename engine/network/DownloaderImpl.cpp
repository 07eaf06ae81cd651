#include "engine/network/DownloaderImpl.h"

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/foundation/Log.h"
#include "engine/network/HttpAnswerParts.h"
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

const std::string* answerField(const HttpAsynConnection& connection, const char* name)
{
    for (const auto& field : connection.responseHeader()) {
        if (strcasecmp(field.first.c_str(), name) == 0) {
            return &field.second;
        }
    }
    return nullptr;
}

// What names this version of the file: a strong ETag, else the Last-Modified date (a weak
// ETag may not be asked for a range).
std::string answerValidator(const HttpAsynConnection& connection)
{
    const std::string* etag = answerField(connection, "ETag");
    if (etag != nullptr && !etag->empty() && (*etag)[0] == '"' && isUsableValidator(*etag)) {
        return *etag;
    }
    const std::string* modified = answerField(connection, "Last-Modified");
    return modified != nullptr && isUsableValidator(*modified) ? *modified : std::string();
}

}  // namespace

DownloadTaskWrapper::DownloadTaskWrapper(std::shared_ptr<const DownloadTask> task)
    : task_(std::move(task))
{
}

void DownloadTaskWrapper::addData(const char* bytes, size_t size)
{
    data_.insert(data_.end(), bytes, bytes + size);
    chunkSizes_.push_back(size);
    bytesReceived_ += static_cast<int64_t>(size);
    totalBytesReceived_ += static_cast<int64_t>(size);
}

int64_t DownloadTaskWrapper::transferDataToBuffer(void* buffer, int64_t length)
{
    int64_t copied = 0;
    auto* out = static_cast<char*>(buffer);
    while (!chunkSizes_.empty()) {
        const size_t size = chunkSizes_.front();
        if (static_cast<uint64_t>(size) > static_cast<uint64_t>(length - copied)) {
            break;
        }
        if (size > 0) {
            std::memcpy(out + copied, data_.data() + consumed_, size);
        }
        consumed_ += size;
        copied += static_cast<int64_t>(size);
        chunkSizes_.pop_front();
    }
    if (chunkSizes_.empty()) {
        data_.clear();
        consumed_ = 0;
    }
    bytesReceived_ -= copied;
    return copied;
}

std::vector<unsigned char> DownloadTaskWrapper::takeData()
{
    if (consumed_ > 0) {
        data_.erase(data_.begin(), data_.begin() + static_cast<std::ptrdiff_t>(consumed_));
    }
    std::vector<unsigned char> data = std::move(data_);
    data_.clear();
    chunkSizes_.clear();
    consumed_ = 0;
    bytesReceived_ = 0;
    return data;
}

void DownloadTaskWrapper::dropData()
{
    std::vector<unsigned char>().swap(data_);
    chunkSizes_.clear();
    consumed_ = 0;
    bytesReceived_ = 0;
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
    bool restarted = false;    // the server sent the whole file; the partial file started over
    std::string validatorPath;   // keeps the validator of a resumable partial file
    std::string validator;       // the partial file's, sent with the resume; empty: none
    bool answerChecked = false;  // the answer now arriving was looked at
    std::string wrongAnswer;     // why the answer is not the file asked for; empty: it is
    bool ranAfresh = false;      // the task already started over from the first byte
    int64_t expectedTotal = -1;  // the whole file's size when the answer said it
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
    transfer->request.totalTimeoutMs = int64_t(hints_.transferTimeLimitInSeconds) * 1000;
    transfer->request.maxBodyBytes = static_cast<size_t>(hints_.maxDataTaskBytes);
    enqueue(std::move(transfer));
}

void DownloaderImpl::createFileTask(std::shared_ptr<const DownloadTask> task)
{
    std::unique_ptr<Transfer> transfer(new Transfer(task));
    transfer->fileTask = true;
    transfer->destination = destinationFor(task->destinationPath);
    transfer->request.url = task->requestUrl;
    transfer->request.timeoutSeconds = hints_.timeoutInSeconds;
    transfer->request.totalTimeoutMs = int64_t(hints_.transferTimeLimitInSeconds) * 1000;
    // An empty suffix would make the partial file the destination itself: the file then grows
    // under a name of its own and is not resumed.
    transfer->resumable = !hints_.tempFileNameSuffix.empty();
    if (transfer->resumable) {
        transfer->tempPath = transfer->destination + hints_.tempFileNameSuffix;
        transfer->validatorPath = transfer->tempPath + kValidatorSuffix;
        // Only a partial file whose version is known is resumed, and only if the server still
        // has that version; any other starts over.
        transfer->validator = readValidator(transfer->validatorPath);
        if (!transfer->validator.empty()) {
            transfer->request.resumeFrom = fileSize(transfer->tempPath);
        }
        if (transfer->request.resumeFrom > 0) {
            transfer->request.headers.emplace_back("If-Range", " " + transfer->validator);
        }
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
        transfer->file =
            std::fopen(transfer->tempPath.c_str(), transfer->request.resumeFrom > 0 ? "ab" : "wb");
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
    if (!acceptAnswer(transfer)) {
        return false;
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

bool DownloaderImpl::acceptAnswer(Transfer* transfer)
{
    if (transfer->answerChecked) {
        return transfer->wrongAnswer.empty();
    }
    transfer->answerChecked = true;
    HttpAsynConnection& connection = *transfer->connection;
    const int64_t code = connection.responseCode();
    const int64_t resumeFrom = transfer->request.resumeFrom;
    const std::string validator = answerValidator(connection);
    if (code == 206) {
        const std::string* field = answerField(connection, "Content-Range");
        ContentRange range;
        if (resumeFrom == 0) {
            transfer->wrongAnswer = "a part of the file came where the whole was asked for";
        } else if (field == nullptr || !parseContentRange(*field, &range) ||
                   range.first != resumeFrom) {
            transfer->wrongAnswer = "the part that came does not follow the partial file";
        } else if (!validator.empty() && validator != transfer->validator) {
            transfer->wrongAnswer = "the part that came is of another version of the file";
        } else {
            transfer->expectedTotal = range.total;
            return true;
        }
        return false;
    }
    // The whole file (the server has another version, or takes no ranges): from the first
    // byte, whatever was kept.
    if (resumeFrom > 0) {
        transfer->restarted = true;
        transfer->file = std::freopen(transfer->tempPath.c_str(), "wb", transfer->file);
        transfer->bytesWritten = 0;
        if (transfer->file == nullptr) {
            transfer->writeError = errno;
            return false;
        }
    }
    transfer->expectedTotal = connection.expectedContentLength();
    if (transfer->resumable) {
        // The version this partial file is of, for a resume after a cut; without one a cut
        // partial file starts over.
        bool kept = false;
        if (!validator.empty()) {
            FILE* file = std::fopen(transfer->validatorPath.c_str(), "wb");
            kept = file != nullptr &&
                   std::fwrite(validator.data(), 1, validator.size(), file) == validator.size();
            kept = file != nullptr && std::fclose(file) == 0 && kept;
        }
        if (!kept) {
            std::remove(transfer->validatorPath.c_str());
        }
        transfer->validator = kept ? validator : std::string();
    }
    return true;
}

bool DownloaderImpl::startOver(Transfer* transfer, const char* why)
{
    if (transfer->ranAfresh) {
        return false;
    }
    transfer->ranAfresh = true;
    log("DownloaderImpl: %s: %s; the partial file is dropped and the download starts over",
        transfer->wrapper.get()->requestUrl.c_str(), why);
    if (!transfer->tempPath.empty()) {
        std::remove(transfer->tempPath.c_str());
    }
    if (transfer->resumable) {
        std::remove(transfer->validatorPath.c_str());
    } else {
        transfer->tempPath.clear();
    }
    transfer->validator.clear();
    transfer->request.resumeFrom = 0;
    transfer->request.headers.clear();
    transfer->answerChecked = false;
    transfer->wrongAnswer.clear();
    transfer->restarted = false;
    transfer->expectedTotal = -1;
    --running_;
    start(transfer);
    return true;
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
    // An answer without a body brought nothing to be looked at on arrival: it is now.
    if (transfer->fileTask && !transfer->answerChecked && connection.connError().empty() &&
        connection.responseCode() < kFirstErrorStatus && transfer->file != nullptr) {
        acceptAnswer(transfer);
    }
    if (transfer->file != nullptr && std::fclose(transfer->file) != 0 &&
        transfer->writeError == 0) {
        transfer->writeError = errno;
    }
    transfer->file = nullptr;

    if (outer_ != nullptr && transfer->fileTask && transfer->writeError == 0) {
        std::string why = transfer->wrongAnswer;
        if (why.empty() && transfer->request.resumeFrom > 0 && connection.responseCode() == 416) {
            why = "the server has no such part of the file";
        }
        if (!why.empty() && startOver(transfer, why.c_str())) {
            return;
        }
        if (!why.empty() && transfer->resumable) {
            // It can never complete: nothing of it is kept for another try.
            std::remove(transfer->tempPath.c_str());
            std::remove(transfer->validatorPath.c_str());
        }
    }

    if (outer_ != nullptr) {
        std::vector<unsigned char> noData;
        int64_t status = connection.responseCode();
        if (!transfer->wrongAnswer.empty()) {
            outer_->onFinish(task, kDownloadErrorTransfer, 0,
                             "Downloader: " + transfer->wrongAnswer, noData);
        } else if (transfer->writeError != 0) {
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
            std::vector<unsigned char> data = transfer->wrapper.takeData();
            outer_->onFinish(task, kDownloadErrorNone, 0, std::string(), data);
        }
    }
    transfer->wrapper.dropData();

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
    if (transfer->expectedTotal >= 0 && transfer->bytesWritten != transfer->expectedTotal) {
        // The answer named a size the file did not reach: it can never complete as it is.
        char text[512];
        std::snprintf(text, sizeof text, "Downloader: %s ended at %lld of %lld bytes",
                      task.requestUrl.c_str(), static_cast<long long>(transfer->bytesWritten),
                      static_cast<long long>(transfer->expectedTotal));
        log("DownloaderImpl: %s; the partial file is dropped", text);
        std::remove(transfer->tempPath.c_str());
        if (transfer->resumable) {
            std::remove(transfer->validatorPath.c_str());
        }
        outer_->onFinish(task, kDownloadErrorTransfer, 0, text, noData);
        return;
    }
    if (std::rename(transfer->tempPath.c_str(), transfer->destination.c_str()) != 0) {
        int error = errno;
        log("DownloaderImpl::finishFile: cannot move %s to %s: %s", transfer->tempPath.c_str(),
            transfer->destination.c_str(), std::strerror(error));
        outer_->onFinish(task, kDownloadErrorFile, error, std::strerror(error), noData);
        return;
    }
    transfer->tempPath.clear();
    if (transfer->resumable) {
        std::remove(transfer->validatorPath.c_str());
    }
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

#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Scheduler;

namespace network {

class DownloaderImpl;

// One transfer: into memory (no destination) or into a file.
struct DownloadTask {
    std::string taskIdentifier;
    std::string requestUrl;
    // Empty for a data task. "file://..." and "/..." are used as they stand; any other path
    // is taken inside the Documents folder.
    std::string destinationPath;
};

struct DownloaderHints {
    uint32_t countOfMaxProcessingTasks = 6;   // transfers running at once
    uint32_t timeoutInSeconds = 45;           // connect and stall limit; 0: the library's own
    // Names the partial file kept for resuming; empty: a transfer cut short starts over. Beside
    // it, a file named with kValidatorSuffix added keeps the validator (ETag, else
    // Last-Modified) of the answer the partial file came from: a resume asks for the rest only
    // of that same file (If-Range), and a partial file without one starts over.
    std::string tempFileNameSuffix = ".tmp";
    // The most bytes a data task takes into memory; over it the transfer stops at once and
    // fails (kDownloadErrorTransfer), keeping nothing. 0: no limit.
    uint64_t maxDataTaskBytes = 16 * 1024 * 1024;
    // The whole transfer's limit however slowly the bytes come, redirects included; 0: none.
    uint32_t transferTimeLimitInSeconds = 3600;
};

// Added to a partial file's name to name the file that keeps its validator.
constexpr const char* kValidatorSuffix = ".validator";

// Errors passed to the finish callback.
constexpr int kDownloadErrorNone = 0;
constexpr int kDownloadErrorFile = -2;      // the downloaded file was not put in place
constexpr int kDownloadErrorTransfer = -3;  // the transfer failed or the status was 400 or more

// What the implementation reports to the downloader that owns it.
class DownloaderOwner {
public:
    // Copies buffered bytes of a data task into a buffer; returns the bytes copied.
    using TransferDataToBuffer = std::function<int64_t(void* buffer, int64_t length)>;

    virtual ~DownloaderOwner() = default;
    virtual int64_t onProgress(const DownloadTask& task, int64_t bytesReceived,
                               int64_t totalBytesReceived, int64_t totalBytesExpected,
                               const TransferDataToBuffer& transferDataToBuffer) = 0;
    virtual void onFinish(const DownloadTask& task, int errorCode, int errorCodeInternal,
                          const std::string& errorStr, std::vector<unsigned char>& data) = 0;
};

// Fetches URLs into memory or into files (resumable), a limited number at a time. Transfers
// move forward on the main thread, one non-blocking step per frame of the scheduler handed in
// (or per call of update), so every callback runs there. A callback may delete the downloader.
// It starts no thread of its own: every call is the frames' thread's. Deleting it cancels what
// runs (a file task keeps its partial file for resuming) and reports nothing more; it may
// outlive the director: the director's end (as its restart) drops every per-frame step, so
// its transfers then wait, unreported, until it goes.
class Downloader : public DownloaderOwner {
public:
    explicit Downloader(const DownloaderHints& hints = DownloaderHints(),
                        Scheduler* scheduler = nullptr);
    ~Downloader() override;
    Downloader(const Downloader&) = delete;
    Downloader& operator=(const Downloader&) = delete;

    std::shared_ptr<const DownloadTask> createDownloadDataTask(const std::string& url,
                                                               const std::string& identifier = "");
    std::shared_ptr<const DownloadTask> createDownloadFileTask(const std::string& url,
                                                               const std::string& destinationPath,
                                                               const std::string& identifier = "");
    // The folder (ending in "/") that relative destinations are taken in; by default the
    // program's Documents folder.
    void setDocumentsPath(const std::string& path);
    // One non-blocking step of every transfer; what its reports let go of goes once it is over.
    void update();

    int runningCount() const;
    int waitingCount() const;

    std::function<void(const DownloadTask& task, int64_t bytesReceived, int64_t totalBytesReceived,
                       int64_t totalBytesExpected)>
        onTaskProgress;
    std::function<void(const DownloadTask& task, int errorCode, int errorCodeInternal,
                       const std::string& errorStr, const std::vector<unsigned char>& data)>
        onTaskFinish;

    int64_t onProgress(const DownloadTask& task, int64_t bytesReceived, int64_t totalBytesReceived,
                       int64_t totalBytesExpected,
                       const TransferDataToBuffer& transferDataToBuffer) override;
    void onFinish(const DownloadTask& task, int errorCode, int errorCodeInternal,
                  const std::string& errorStr, std::vector<unsigned char>& data) override;

private:
    DownloaderImpl* impl_;   // owned: freed by its destroy
    // Retained: the director's end frees its scheduler whether or not a downloader still
    // steps in it.
    Scheduler* scheduler_;
};

}  // namespace network
}  // namespace engine

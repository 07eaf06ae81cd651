#include "engine/network/Downloader.h"

#include "engine/foundation/CallbackGuards.h"
#include "engine/foundation/DeferredRelease.h"
#include "engine/foundation/Scheduler.h"
#include "engine/network/DownloaderImpl.h"

namespace engine {
namespace network {

namespace {

constexpr int kUpdatePriority = 0;

}  // namespace

Downloader::Downloader(const DownloaderHints& hints, Scheduler* scheduler)
    : impl_(new DownloaderImpl(this, hints)), scheduler_(scheduler)
{
    if (scheduler_ != nullptr) {
        scheduler_->retain();
        scheduler_->schedulePerFrame([this](float) { update(); }, this, kUpdatePriority, false);
    }
}

Downloader::~Downloader()
{
    if (scheduler_ != nullptr) {
        scheduler_->unscheduleUpdate(this);
        scheduler_->release();
    }
    // We may be inside one of the impl's callbacks: it goes once that is over.
    impl_->destroy();
}

std::shared_ptr<const DownloadTask> Downloader::createDownloadDataTask(
    const std::string& url, const std::string& identifier)
{
    auto task = std::make_shared<DownloadTask>();
    task->requestUrl = url;
    task->taskIdentifier = identifier;
    impl_->createDataTask(task);
    return task;
}

std::shared_ptr<const DownloadTask> Downloader::createDownloadFileTask(
    const std::string& url, const std::string& destinationPath, const std::string& identifier)
{
    auto task = std::make_shared<DownloadTask>();
    task->requestUrl = url;
    task->destinationPath = destinationPath;
    task->taskIdentifier = identifier;
    impl_->createFileTask(task);
    return task;
}

void Downloader::setDocumentsPath(const std::string& path)
{
    impl_->setDocumentsPath(path);
}

void Downloader::update()
{
    // A caller may step the transfers itself, outside any frame: what the reports let go of
    // goes once this step is over.
    const OutermostCall step;
    impl_->update();
}

int Downloader::runningCount() const
{
    return impl_->runningCount();
}

int Downloader::waitingCount() const
{
    return impl_->waitingCount();
}

int64_t Downloader::onProgress(const DownloadTask& task, int64_t bytesReceived,
                               int64_t totalBytesReceived, int64_t totalBytesExpected,
                               const TransferDataToBuffer&)
{
    // Copies run, here and in onFinish: a callback that deletes the downloader deletes the
    // member it was called from, and with it what the callback holds, while it still runs.
    if (onTaskProgress) {
        callCopy(onTaskProgress, task, bytesReceived, totalBytesReceived, totalBytesExpected);
    }
    return 0;
}

void Downloader::onFinish(const DownloadTask& task, int errorCode, int errorCodeInternal,
                          const std::string& errorStr, std::vector<unsigned char>& data)
{
    if (onTaskFinish) {
        callCopy(onTaskFinish, task, errorCode, errorCodeInternal, errorStr, data);
    }
}

}  // namespace network
}  // namespace engine

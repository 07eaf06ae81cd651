// The asynchronous twins of the FileUtils operations.

#include "engine/platform/FileUtils.h"

#include "engine/foundation/AsyncTaskPool.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/MainThreadQueue.h"

#include <memory>
#include <utility>

namespace engine {

namespace {

// Whether the director's end must still run an operation that waits in the pool's queue.
constexpr bool kChangesDisk = true;
// Passed by every query and read below, so one still waiting in the pool's queue when the director
// ends is dropped rather than run.
constexpr bool kOnlyReads = false;

}  // namespace

// Defined only in this file, so only the calls in this file can instantiate it; each
// instantiation's Result must be default-constructible, because the result object is made before
// the work runs.
template <typename Result, typename Action>
void FileUtils::performOperationOffthread(Action action, std::function<void(Result)> callback,
                                          bool changesDisk)
{
    // The worker fills the result; the answer runs on the main thread after it.
    auto result = std::make_shared<Result>();
    // The worker and the answer share one heap result, which stays alive until both lambdas are
    // gone, whichever thread releases it last; mutable lets action be a callable whose call
    // operator is not const.
    const std::function<void()> work = [result, action = std::move(action)]() mutable {
        *result = action();
    };
    // The result is moved into callback, so the answer delivers it once; with an empty callback
    // the work still runs and its result is simply discarded.
    std::function<void()> answer = [result, callback = std::move(callback)] {
        if (callback) {
            callback(std::move(*result));
        }
    };
    AsyncTaskPool* pool = AsyncTaskPool::getInstance();
    // Example: writeDataToFile passes kChangesDisk and gets kFinish, so a save queued before the
    // director's end still reaches the disk; getStringFromFile passes kOnlyReads and gets kDrop.
    const AsyncTaskPool::AtEnd atEnd =
        changesDisk ? AsyncTaskPool::AtEnd::kFinish : AsyncTaskPool::AtEnd::kDrop;
    // work is the task; the answer is wrapped to take the void* argument the pool's callback
    // carries, here nullptr. A false return means the pool refused the task.
    if (pool != nullptr &&
        pool->enqueue(AsyncTaskPool::TaskType::TASK_IO, [answer](void*) { answer(); }, nullptr,
                      work, atEnd)) {
        // From here the pool holds both the work and the answer; this call returns before either
        // has run.
        return;
    }
    // Refused (no worker could start, a task asked while the pool is being destroyed, the
    // director is ending): the operation still happens, here, and its answer still comes from
    // the main loop, so a save is not lost and no caller waits for ever.
    log("FileUtils::performOperationOffthread: the task pool refused the operation; it runs on "
        "the calling thread");
    // The calling thread blocks for the whole operation, a full file write included.
    work();
    // Handed over without reaching the director, which may be ending on the main thread.
    if (MainThreadQueue::frames().post(std::move(answer)) ==
        MainThreadQueue::State::kUnattended) {
        // kUnattended means no director runs frames, so the answer runs now, inside this call; any
        // other state leaves it to the main loop, or never, while the director ends.
        answer();
    }
}

void FileUtils::getStringFromFile(const std::string& path,
                                  std::function<void(std::string)> callback)
{
    // Resolved now, with the search paths and caches as they are at the call. An unresolved name
    // gives an empty path, which getContents reports as NOT_EXISTS, so the callback receives an
    // empty string.
    const std::string fullPath = fullPathForFilename(path);
    performOperationOffthread<std::string>(
        [fullPath] { return getInstance()->getStringFromFile(fullPath); }, std::move(callback),
        kOnlyReads);
}

void FileUtils::getDataFromFile(const std::string& filename, std::function<void(Data)> callback)
{
    const std::string fullPath = fullPathForFilename(filename);
    performOperationOffthread<Data>([fullPath] { return getInstance()->getDataFromFile(fullPath); },
                                    std::move(callback), kOnlyReads);
}

void FileUtils::writeStringToFile(std::string dataStr, const std::string& fullPath,
                                  std::function<void(bool)> callback)
{
    performOperationOffthread<bool>(
        [dataStr = std::move(dataStr), fullPath] {
            // The lambda holds no this pointer; it reaches the layer through getInstance when it
            // runs on the worker.
            return getInstance()->writeStringToFile(dataStr, fullPath);
        },
        std::move(callback), kChangesDisk);
}

void FileUtils::writeDataToFile(Data data, const std::string& fullPath,
                                std::function<void(bool)> callback)
{
    // The payload is moved in rather than copied; the path goes to the synchronous writer as
    // given, without lookup.
    performOperationOffthread<bool>(
        [data = std::move(data), fullPath] {
            return getInstance()->writeDataToFile(data, fullPath);
        },
        std::move(callback), kChangesDisk);
}

void FileUtils::writeValueMapToFile(ValueMap dict, const std::string& fullPath,
                                    std::function<void(bool)> callback)
{
    // The synchronous writer compacts its own copy, so the captured dict is left as it came in.
    performOperationOffthread<bool>(
        [dict = std::move(dict), fullPath] {
            return getInstance()->writeValueMapToFile(dict, fullPath);
        },
        std::move(callback), kChangesDisk);
}

void FileUtils::writeValueVectorToFile(ValueVector vecData, const std::string& fullPath,
                                       std::function<void(bool)> callback)
{
    performOperationOffthread<bool>(
        [vecData = std::move(vecData), fullPath] {
            return getInstance()->writeValueVectorToFile(vecData, fullPath);
        },
        std::move(callback), kChangesDisk);
}

void FileUtils::isFileExist(const std::string& filename, std::function<void(bool)> callback)
{
    // Only getStringFromFile, getDataFromFile, isFileExist, getFileSize and the two listings in
    // this file resolve their name before queuing; the other operations pass theirs as given.
    const std::string fullPath = fullPathForFilename(filename);
    performOperationOffthread<bool>([fullPath] { return getInstance()->isFileExist(fullPath); },
                                    std::move(callback), kOnlyReads);
}

void FileUtils::isDirectoryExist(const std::string& dirPath, std::function<void(bool)> callback)
{
    // dirPath goes to the worker as given, with no lookup on this thread.
    performOperationOffthread<bool>([dirPath] { return getInstance()->isDirectoryExist(dirPath); },
                                    std::move(callback), kOnlyReads);
}

void FileUtils::createDirectory(const std::string& dirPath, std::function<void(bool)> callback)
{
    // A directory creation changes the disk, so the director's end still runs it once it is
    // queued.
    performOperationOffthread<bool>([dirPath] { return getInstance()->createDirectory(dirPath); },
                                    std::move(callback), kChangesDisk);
}

void FileUtils::removeDirectory(const std::string& dirPath, std::function<void(bool)> callback)
{
    performOperationOffthread<bool>([dirPath] { return getInstance()->removeDirectory(dirPath); },
                                    std::move(callback), kChangesDisk);
}

void FileUtils::removeFile(const std::string& filepath, std::function<void(bool)> callback)
{
    performOperationOffthread<bool>([filepath] { return getInstance()->removeFile(filepath); },
                                    std::move(callback), kChangesDisk);
}

void FileUtils::renameFile(const std::string& path, const std::string& oldname,
                           const std::string& name, std::function<void(bool)> callback)
{
    // The synchronous twin joins path and each name by plain concatenation, so path needs its
    // trailing "/".
    performOperationOffthread<bool>(
        [path, oldname, name] { return getInstance()->renameFile(path, oldname, name); },
        std::move(callback), kChangesDisk);
}

void FileUtils::renameFile(const std::string& oldfullpath, const std::string& newfullpath,
                           std::function<void(bool)> callback)
{
    performOperationOffthread<bool>(
        [oldfullpath, newfullpath] { return getInstance()->renameFile(oldfullpath, newfullpath); },
        std::move(callback), kChangesDisk);
}

void FileUtils::getFileSize(const std::string& filepath, std::function<void(int64_t)> callback)
{
    const std::string fullPath = fullPathForFilename(filepath);
    performOperationOffthread<int64_t>([fullPath] { return getInstance()->getFileSize(fullPath); },
                                       std::move(callback), kOnlyReads);
}

void FileUtils::listFilesAsync(const std::string& dirPath,
                               std::function<void(std::vector<std::string>)> callback)
{
    // Resolved as a directory here, on the calling thread; the worker lists the resolved path.
    const std::string fullPath = fullPathForDirectory(dirPath);
    performOperationOffthread<std::vector<std::string>>(
        [fullPath] { return getInstance()->listFiles(fullPath); }, std::move(callback), kOnlyReads);
}

void FileUtils::listFilesRecursivelyAsync(const std::string& dirPath,
                                          std::function<void(std::vector<std::string>)> callback)
{
    const std::string fullPath = fullPathForDirectory(dirPath);
    performOperationOffthread<std::vector<std::string>>(
        [fullPath] {
            // Built inside the worker and returned by value into the shared result; a missing
            // directory yields an empty list.
            std::vector<std::string> files;
            getInstance()->listFilesRecursively(fullPath, &files);
            return files;
        },
        std::move(callback), kOnlyReads);
}

}  // namespace engine

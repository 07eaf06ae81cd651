#include "engine/foundation/AsyncTaskPool.h"

#include "engine/foundation/Director.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/Scheduler.h"

#include <algorithm>
#include <atomic>
#include <new>
#include <system_error>
#include <utility>

namespace engine {

namespace {

// Read by tasks on the workers (an asynchronous file operation started from a task) while the
// main thread may be destroying the pool.
std::atomic<AsyncTaskPool*> gInstance{nullptr};
// Guards making and destroying the pool, and gClosed: a pool is never made while the end
// destroys one, nor once the end has begun.
std::mutex gInstanceMutex;
bool gClosed = false;

}  // namespace

AsyncTaskPool* AsyncTaskPool::getInstance()
{
    AsyncTaskPool* pool = gInstance.load();
    if (pool != nullptr) {
        return pool;
    }
    {
        std::lock_guard<std::mutex> lock(gInstanceMutex);
        if (gClosed) {
            return nullptr;
        }
    }
    // Made outside the lock: a director being made reopens the pool. Only the thread that runs
    // the frames makes one, before the first director's end.
    if (Director::getInstanceIfExists() == nullptr) {
        Director::getInstance();
    }
    std::lock_guard<std::mutex> lock(gInstanceMutex);
    pool = gInstance.load();
    if (pool != nullptr || gClosed) {
        return pool;
    }
    // Not closed: the director's end has not reached its first step, which takes this lock, so
    // the director found here lives until the pool has its scheduler.
    Director* director = Director::getInstanceIfExists();
    if (director == nullptr || director->getScheduler() == nullptr) {
        return nullptr;
    }
    pool = new (std::nothrow) AsyncTaskPool(director->getScheduler());
    gInstance = pool;
    return pool;
}

void AsyncTaskPool::destroyInstance()
{
    std::lock_guard<std::mutex> lock(gInstanceMutex);
    // Cleared only once the pool is gone: a task still running while its worker is joined
    // finds the pool on its way out, which refuses, rather than none, which would make another.
    delete gInstance.load();
    gInstance = nullptr;
}

void AsyncTaskPool::close()
{
    {
        std::lock_guard<std::mutex> lock(gInstanceMutex);
        gClosed = true;
    }
    destroyInstance();
}

void AsyncTaskPool::reopen()
{
    std::lock_guard<std::mutex> lock(gInstanceMutex);
    gClosed = false;
}

AsyncTaskPool::AsyncTaskPool(Scheduler* scheduler) : scheduler_(scheduler)
{
    if (scheduler_ != nullptr) {
        scheduler_->retain();
    }
    std::lock_guard<std::mutex> lock(workersMutex_);
    startWorkers();
}

AsyncTaskPool::~AsyncTaskPool()
{
    stopWorkers();
    if (scheduler_ != nullptr) {
        scheduler_->release();
    }
}

void AsyncTaskPool::startWorkers()
{
    for (int i = 0; i < kWorkerCount; ++i) {
        threads_[i].reset(new (std::nothrow) ThreadTasks(scheduler_));
        if (threads_[i] == nullptr || !threads_[i]->start()) {
            log("AsyncTaskPool: cannot start worker %d; tasks are refused until the workers "
                "start",
                i);
            // None of them has taken a task yet, so joining them here cannot wait on one.
            for (int j = i; j >= 0; --j) {
                threads_[j].reset();
            }
            return;
        }
    }
    running_ = true;
}

void AsyncTaskPool::stopWorkers()
{
    // Joined outside the lock: a running task may still ask the pool something. Every worker
    // stops taking tasks, its queue pruned, before the pool says it is no longer running.
    std::unique_ptr<ThreadTasks> stopping[kWorkerCount];
    {
        std::lock_guard<std::mutex> lock(workersMutex_);
        running_ = false;
        stopping_ = true;
        for (int i = 0; i < kWorkerCount; ++i) {
            stopping[i] = std::move(threads_[i]);
            if (stopping[i] != nullptr) {
                stopping[i]->stop();
            }
        }
    }
    for (int i = kWorkerCount - 1; i >= 0; --i) {
        stopping[i].reset();
    }
}

bool AsyncTaskPool::isRunning() const
{
    std::lock_guard<std::mutex> lock(workersMutex_);
    return running_;
}

bool AsyncTaskPool::enqueue(TaskType type, const TaskCallback& callback, void* callbackParam,
                            const Task& task, AtEnd atEnd)
{
    if (!task) {
        log("AsyncTaskPool::enqueue: the task is empty");
        return false;
    }
    const int index = static_cast<int>(type);
    if (index < 0 || index >= kWorkerCount) {
        log("AsyncTaskPool::enqueue: no worker for task type %d", index);
        return false;
    }
    std::lock_guard<std::mutex> lock(workersMutex_);
    if (stopping_) {
        log("AsyncTaskPool::enqueue: the pool is being destroyed; task type %d is refused", index);
        return false;
    }
    if (!running_) {
        startWorkers();
    }
    if (threads_[index] == nullptr) {
        log("AsyncTaskPool::enqueue: no worker for task type %d", index);
        return false;
    }
    return threads_[index]->enqueue(task, callback, callbackParam, atEnd);
}

bool AsyncTaskPool::enqueue(TaskType type, const Task& task, AtEnd atEnd)
{
    return enqueue(type, [](void*) {}, nullptr, task, atEnd);
}

AsyncTaskPool::ThreadTasks::ThreadTasks(Scheduler* scheduler) : scheduler_(scheduler) {}

bool AsyncTaskPool::ThreadTasks::start()
{
    try {
        thread_ = std::thread([this] { run(); });
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

AsyncTaskPool::ThreadTasks::~ThreadTasks()
{
    stop();
    // Outside the queue's lock: what the dropped tasks hold may ask the pool something as it goes.
    dropped_.clear();
    if (thread_.joinable()) {
        thread_.join();
    }
}

void AsyncTaskPool::ThreadTasks::stop()
{
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        if (stop_) {
            return;
        }
        stop_ = true;
        // The worker goes on with what stays, in its order, and leaves once it is done.
        const auto kept =
            std::stable_partition(tasks_.begin(), tasks_.end(),
                                  [](const Entry& entry) { return entry.atEnd == AtEnd::kFinish; });
        dropped_.assign(std::make_move_iterator(kept), std::make_move_iterator(tasks_.end()));
        tasks_.erase(kept, tasks_.end());
    }
    condition_.notify_all();
}

bool AsyncTaskPool::ThreadTasks::enqueue(const Task& task, const TaskCallback& callback,
                                         void* callbackParam, AtEnd atEnd)
{
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        if (stop_) {
            return false;
        }
        tasks_.push_back(Entry{task, callback, callbackParam, atEnd});
    }
    condition_.notify_one();
    return true;
}

void AsyncTaskPool::ThreadTasks::run()
{
    for (;;) {
        Entry entry;
        {
            std::unique_lock<std::mutex> lock(queueMutex_);
            condition_.wait(lock, [this] { return stop_ || !tasks_.empty(); });
            if (tasks_.empty()) {
                return;
            }
            entry = std::move(tasks_.front());
            tasks_.pop_front();
        }
        entry.task();
        if (scheduler_ != nullptr) {
            TaskCallback callback = std::move(entry.callback);
            void* param = entry.param;
            // Refused while the director ends: the answer is moot then, and goes unrun.
            scheduler_->performFunctionInMainThread([callback, param] {
                if (callback) {
                    callback(param);
                }
            });
        }
    }
}

}  // namespace engine

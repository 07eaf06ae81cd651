#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace engine {

class Scheduler;

// Runs blocking work off the main thread: one worker per task type, each with its own queue,
// so work of one type never waits behind another. A task's completion callback runs on the
// main thread through the scheduler's queue of functions (not while the director is paused).
//
// At the end of the director (see the architecture notes, "The program's end") the pool is
// closed: a task that changes the disk and was accepted still runs before the workers are
// joined, a queued task that only reads or computes is dropped, and the callbacks of the tasks
// that finish then are moot (the director's queue refuses them, unless it restarts).
class AsyncTaskPool {
public:
    enum class TaskType : int {
        TASK_IO = 0,
        TASK_NETWORK = 1,
        TASK_OTHER = 2,
        TASK_MAX_TYPE = 3,
    };

    // What the pool's end does with a task still queued.
    enum class AtEnd {
        // Dropped with its callback: the task only reads or computes, and nobody waits for
        // its answer once the program ends.
        kDrop,
        // Run before the workers are joined: the task changes the disk (a write, a removal, a
        // rename, a save), and a change that was accepted must not be lost.
        kFinish,
    };

    using Task = std::function<void()>;
    using TaskCallback = std::function<void(void*)>;

    // Created on first use with the director's scheduler; null when no memory can be had, and
    // from the director's end until it starts again (close), when the caller does its work
    // itself. Any thread.
    static AsyncTaskPool* getInstance();
    // Joins the workers, type 2 first: queued tasks that change the disk run first, the others
    // are dropped. A later getInstance makes a new pool. Main thread.
    static void destroyInstance();
    // The director's end: from now on getInstance makes no pool, then the one there is goes as
    // destroyInstance says. Main thread.
    static void close();
    // A director made or started again: getInstance may make a pool again.
    static void reopen();

    // The pool reports completions to the given scheduler, which must outlive it.
    explicit AsyncTaskPool(Scheduler* scheduler);
    ~AsyncTaskPool();
    AsyncTaskPool(const AsyncTaskPool&) = delete;
    AsyncTaskPool& operator=(const AsyncTaskPool&) = delete;

    // Appends the task to its type's queue; the callback gets the argument on the main thread
    // after the task has run. A pool whose workers could not start tries to start them again
    // first, so a passing shortage of threads or memory does not refuse work for the rest of
    // the run; a pool being destroyed never does, since workers started then would go with it,
    // the work they took unrun. False when the task is refused (empty, an unknown type, workers
    // that still cannot start, a pool or worker on its way out): then neither the task nor its
    // callback ever runs, and the caller answers its own caller. atEnd says whether the end
    // runs the task or drops it while it is still queued. Any thread.
    bool enqueue(TaskType type, const TaskCallback& callback, void* callbackParam,
                 const Task& task, AtEnd atEnd = AtEnd::kDrop);
    bool enqueue(TaskType type, const Task& task, AtEnd atEnd = AtEnd::kDrop);

    // Whether every worker thread was started. When one cannot start, none is kept: a pool
    // that ran some types and dropped the others would leave their callers waiting.
    bool isRunning() const;

private:
    // One worker: its thread, its queue of tasks and of their callbacks.
    class ThreadTasks {
    public:
        explicit ThreadTasks(Scheduler* scheduler);
        // Drops the queued tasks that may be dropped, lets the running one and those that
        // change the disk finish, then joins.
        ~ThreadTasks();
        ThreadTasks(const ThreadTasks&) = delete;
        ThreadTasks& operator=(const ThreadTasks&) = delete;

        bool start();
        // Takes no more tasks: the queued ones that may be dropped are taken out (and go with
        // the worker), the worker goes on with the rest in order and then leaves. Main thread.
        void stop();
        // False once the worker is stopping.
        bool enqueue(const Task& task, const TaskCallback& callback, void* callbackParam,
                     AtEnd atEnd);

    private:
        struct Entry {
            Task task;
            TaskCallback callback;
            void* param = nullptr;
            AtEnd atEnd = AtEnd::kDrop;
        };

        void run();

        Scheduler* scheduler_;  // weak: outlives the pool
        std::thread thread_;
        std::deque<Entry> tasks_;    // in enqueue order
        std::deque<Entry> dropped_;  // taken out by stop; the main thread's alone
        std::mutex queueMutex_;      // guards tasks_ and stop_
        std::condition_variable condition_;
        bool stop_ = false;
    };

    static constexpr int kWorkerCount = static_cast<int>(TaskType::TASK_MAX_TYPE);

    // Starts every worker, or keeps none when one cannot start. Called with workersMutex_ held.
    void startWorkers();
    // Stops every worker that exists, then joins them, the last type first.
    void stopWorkers();

    Scheduler* scheduler_;  // retained
    // Guards threads_, running_ and stopping_: the workers are built again by whichever use
    // finds them missing. Never held while a worker is joined.
    mutable std::mutex workersMutex_;
    std::unique_ptr<ThreadTasks> threads_[kWorkerCount];
    bool running_ = false;
    // Set once the destructor has begun: a task still running (its worker is being joined)
    // may ask for more work, which is refused rather than handed to new workers.
    bool stopping_ = false;
};

}  // namespace engine

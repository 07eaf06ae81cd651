#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

// One thread per core, at least one.
inline int defaultThreadCount()
{
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

// Runs job(i) for every i in [0, count) on `threads` threads and answers the results in index
// order, so that what follows never depends on which thread finished first.
template <typename Result, typename Job>
std::vector<Result> runJobs(size_t count, int threads, Job job)
{
    std::vector<Result> results(count);
    std::atomic<size_t> next{0};
    auto worker = [&]() {
        for (size_t i = next++; i < count; i = next++) {
            results[i] = job(i);
        }
    };
    std::vector<std::thread> pool;
    for (int t = 1; t < threads; ++t) {
        pool.emplace_back(worker);
    }
    worker();
    for (std::thread& t : pool) {
        t.join();
    }
    return results;
}

// Threads that look names up in the file layer while the main thread changes what a lookup
// depends on (search paths, resolution order, lookup dictionary, bundle, caches, the writable
// folder) or ends the layer, as the director's end does while the audio's loaders may still be
// resolving their files. Each row cues a worker's lookups one at a time around the main
// thread's change; the cue orders them in time only, so under ThreadSanitizer a row fails on
// any state the layer leaves unguarded, and under AddressSanitizer on anything it frees while
// a worker still uses it.

#include "FilesTestSupport.h"
#include "engine/foundation/Director.h"
#include "tests/support/RowNames.h"
#include "tests/support/Waiting.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using engine::FileUtils;
using filestest::FileLayerTest;

namespace {

// Runs its steps on a thread of its own, each once the test cues it. Nothing synchronises a
// cue with the step it starts (see testsupport::Cue), so the step is unordered with what the
// test did before the cue; its answer comes back through a lock.
class CuedWorker {
public:
    using Step = std::function<std::string()>;

    explicit CuedWorker(std::vector<Step> steps)
        : steps_(std::move(steps)), thread_([this] { run(); })
    {
    }
    ~CuedWorker()
    {
        cued_.store(steps_.size(), std::memory_order_relaxed);
        thread_.join();
    }
    CuedWorker(const CuedWorker&) = delete;
    CuedWorker& operator=(const CuedWorker&) = delete;

    // Lets the next step start.
    void cue() { cued_.fetch_add(1, std::memory_order_relaxed); }
    // Waits for the answer of the step cued last.
    std::string answer()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        const size_t wanted = cued_.load(std::memory_order_relaxed);
        answered_.wait(lock, [this, wanted] { return answers_.size() >= wanted; });
        return answers_[wanted - 1];
    }
    std::string next()
    {
        cue();
        return answer();
    }

private:
    void run()
    {
        for (size_t i = 0; i < steps_.size(); ++i) {
            while (cued_.load(std::memory_order_relaxed) <= i) {
                std::this_thread::yield();
            }
            std::string result = steps_[i]();
            std::lock_guard<std::mutex> lock(mutex_);
            answers_.push_back(std::move(result));
            answered_.notify_all();
        }
    }

    const std::vector<Step> steps_;
    std::atomic<size_t> cued_{0};
    std::mutex mutex_;
    std::condition_variable answered_;
    std::vector<std::string> answers_;  // guarded by mutex_
    std::thread thread_;                // last: starts once the rest is made
};

// A name no bundle but the test's own holds.
const char* const kName = "hostile-schedule.png";

// The worker's lookup of the name, through the layer as the audio's loaders reach it.
std::string lookUpName()
{
    return FileUtils::getInstance()->fullPathForFilename(kName);
}

class FileHostileSchedules;

struct ScheduleRow {
    const char* name;
    std::function<void(FileHostileSchedules&)> run;
};

class FileHostileSchedules : public FileLayerTest, public testing::WithParamInterface<ScheduleRow> {
public:
    using FileLayerTest::addToBundle;
    using FileLayerTest::files;
    std::string bundlePath() const { return bundle_.path(); }
    std::string inBundle(const std::string& relative) const { return bundle_.file(relative); }
    std::string documentsPath() const { return documents_.path(); }
};

const ScheduleRow kScheduleRows[] = {
    {"search paths set between two lookups of a worker",
     [](FileHostileSchedules& s) {
         const std::string hd = s.addToBundle(std::string("hd/") + kName);
         const std::string sd = s.addToBundle(std::string("sd/") + kName);
         s.files()->setSearchPaths({"hd"});
         CuedWorker worker({lookUpName, lookUpName});
         EXPECT_EQ(worker.next(), hd);
         s.files()->setSearchPaths({"sd"});
         EXPECT_EQ(worker.next(), sd);
     }},
    {"resolution order set between two lookups of a worker",
     [](FileHostileSchedules& s) {
         const std::string hd = s.addToBundle(std::string("hd/") + kName);
         const std::string sd = s.addToBundle(std::string("sd/") + kName);
         s.files()->setSearchResolutionsOrder({"hd"});
         CuedWorker worker({lookUpName, lookUpName});
         EXPECT_EQ(worker.next(), hd);
         s.files()->setSearchResolutionsOrder({"sd"});
         EXPECT_EQ(worker.next(), sd);
     }},
    {"resolution directory put first between two lookups keeps the path found",
     [](FileHostileSchedules& s) {
         const std::string hd = s.addToBundle(std::string("hd/") + kName);
         s.addToBundle(std::string("sd/") + kName);
         s.files()->setSearchResolutionsOrder({"hd"});
         CuedWorker worker({lookUpName, lookUpName});
         EXPECT_EQ(worker.next(), hd);
         s.files()->addSearchResolutionsOrder("sd", true);
         EXPECT_EQ(worker.next(), hd);
     }},
    {"lookup dictionary replaced between two lookups of a worker",
     [](FileHostileSchedules& s) {
         const std::string first = s.addToBundle("first.png");
         const std::string second = s.addToBundle("second.png");
         engine::ValueMap lookup;
         lookup[kName] = engine::Value("first.png");
         s.files()->setFilenameLookupDictionary(lookup);
         CuedWorker worker({lookUpName, lookUpName});
         EXPECT_EQ(worker.next(), first);
         lookup[kName] = engine::Value("second.png");
         s.files()->setFilenameLookupDictionary(lookup);
         EXPECT_EQ(worker.next(), second);
     }},
    {"caches purged between two lookups of a file removed meanwhile",
     [](FileHostileSchedules& s) {
         const std::string path = s.addToBundle(kName);
         CuedWorker worker({lookUpName, lookUpName, lookUpName});
         EXPECT_EQ(worker.next(), path);
         std::remove(path.c_str());
         EXPECT_EQ(worker.next(), path);  // still cached
         s.files()->purgeCachedEntries();
         EXPECT_EQ(worker.next(), "");
     }},
    {"bundle moved between two lookups of a worker",
     [](FileHostileSchedules& s) {
         const std::string first = s.addToBundle(std::string("one/") + kName);
         const std::string second = s.addToBundle(std::string("two/") + kName);
         s.files()->setBundlePath(s.inBundle("one"));
         CuedWorker worker({lookUpName, lookUpName});
         EXPECT_EQ(worker.next(), first);
         s.files()->setBundlePath(s.inBundle("two"));
         EXPECT_EQ(worker.next(), second);
     }},
    {"directory looked for while the search paths change",
     [](FileHostileSchedules& s) {
         s.addToBundle("hd/sheets/x");
         s.addToBundle("sd/other/x");
         s.files()->setSearchPaths({s.inBundle("hd")});
         const auto sheets = [] {
             return std::string(FileUtils::getInstance()->isDirectoryExist("sheets") ? "yes"
                                                                                     : "no");
         };
         CuedWorker worker({sheets, sheets});
         EXPECT_EQ(worker.next(), "yes");
         s.files()->setSearchPaths({s.inBundle("sd")});
         EXPECT_EQ(worker.next(), "no");
     }},
    {"file read by name while the search paths change",
     [](FileHostileSchedules& s) {
         s.addToBundle(std::string("hd/") + kName, "high");
         s.addToBundle(std::string("sd/") + kName, "standard");
         s.files()->setSearchPaths({"hd"});
         const auto read = [] { return FileUtils::getInstance()->getStringFromFile(kName); };
         CuedWorker worker({read, read});
         EXPECT_EQ(worker.next(), "high");
         s.files()->setSearchPaths({"sd"});
         EXPECT_EQ(worker.next(), "standard");
     }},
    {"writable folder set between two reads of it by a worker",
     [](FileHostileSchedules& s) {
         const auto writable = [] { return FileUtils::getInstance()->getWritablePath(); };
         CuedWorker worker({writable, writable});
         EXPECT_EQ(worker.next(), s.documentsPath() + "/");
         s.files()->setWritablePath("/elsewhere/");
         EXPECT_EQ(worker.next(), "/elsewhere/");
     }},

    // --- the end of the layer, as the director's end brings it
    {"layer ended between a worker taking it and its lookup",
     [](FileHostileSchedules& s) {
         s.addToBundle(kName);
         FileUtils* taken = nullptr;
         CuedWorker worker({[&taken] {
                                taken = FileUtils::getInstance();
                                return std::string();
                            },
                            [&taken] { return taken->fullPathForFilename(kName); }});
         worker.next();
         FileUtils::destroyInstance();
         // The layer the worker holds is the one a first use finds: the test's bundle is gone
         // with the rest of what was set.
         EXPECT_EQ(worker.next(), "");
     }},
    {"layer ended while a worker and the main thread both ask for it again",
     [](FileHostileSchedules& s) {
         s.addToBundle(kName);
         CuedWorker worker({lookUpName});
         FileUtils::destroyInstance();
         worker.cue();
         FileUtils* mine = FileUtils::getInstance();
         EXPECT_EQ(worker.answer(), "");
         EXPECT_EQ(FileUtils::getInstance(), mine);  // one layer for both
     }},
    {"director ended between a worker taking the layer and its lookup",
     [](FileHostileSchedules& s) {
         s.addToBundle(kName);
         engine::Director* director = engine::Director::getInstance();
         FileUtils* taken = nullptr;
         CuedWorker worker({[&taken] {
                                taken = FileUtils::getInstance();
                                return taken->fullPathForFilename(kName);
                            },
                            [&taken] { return taken->fullPathForFilename(kName); }});
         EXPECT_EQ(worker.next(), s.inBundle(kName));
         director->end();
         director->mainLoop();
         EXPECT_EQ(worker.next(), "");
     }},
};

}  // namespace

TEST_P(FileHostileSchedules, WorkerSeesTheLayerWholeOnEitherSideOfTheChange)
{
    GetParam().run(*this);
}

INSTANTIATE_TEST_SUITE_P(Rows, FileHostileSchedules, testing::ValuesIn(kScheduleRows),
                         [](const testing::TestParamInfo<ScheduleRow>& info) {
                             return testsupport::rowName(info.param.name);
                         });

// The queue of functions other threads hand to the frames' thread, and its gate. One table of
// hostile schedules: each row races a worker against the frames' thread opening, closing or
// emptying the queue, forced with gates so that every run takes the same turn, and compares
// what was heard. Run under AddressSanitizer and ThreadSanitizer.

#include "engine/foundation/MainThreadQueue.h"
#include "engine/foundation/Scheduler.h"
#include "tests/support/HeardLines.h"
#include "tests/support/RowNames.h"
#include "tests/support/Waiting.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using engine::MainThreadQueue;
using State = engine::MainThreadQueue::State;

namespace {

using Heard = testsupport::HeardLines;

// Gives each State the word the rows' expected lines use. "?" is reached only for a value outside
// the three named ones.
const char* stateName(State state)
{
    switch (state) {
    case State::kUnattended:
        return "unattended";
    case State::kOpen:
        return "open";
    case State::kClosed:
        return "closed";
    }
    return "?";
}

// Says so when the last copy of the function that captured it goes, and on which thread.
struct Goes {
    // frames is the id of the thread that counts as the frames' thread for this row, and the
    // destructor compares it with the thread it runs on.
    Goes(Heard* heard, std::string name, std::thread::id frames)
        : heard(heard), name(std::move(name)), frames(frames)
    {
    }
    // Held through a shared_ptr inside the posted function, so this runs when the last copy of
    // that function is destroyed. The rows use it to see whether a dropped function goes on the
    // closing thread or the worker.
    ~Goes()
    {
        heard->add(name + " goes on the " +
                   (std::this_thread::get_id() == frames ? "frames' thread" : "worker"));
    }
    Heard* heard;
    std::string name;
    std::thread::id frames;
};

// A worker posts one function, and says what the queue answered and whether it was left.
void postFrom(MainThreadQueue& queue, Heard& heard, const std::string& name)
{
    // Captures heard by reference and name by copy, so the line names the post even after the
    // worker has returned.
    std::function<void()> function = [&heard, name] { heard.add(name + " runs"); };
    const State answer = queue.post(std::move(function));
    // The rows expect the function to still hold its target after a refusal, so the caller could
    // run it some other way. After an open answer it is not checked.
    heard.add(name + " posted: " + stateName(answer) +
              (answer != State::kOpen && function ? ", left to its caller" : ""));
}

// The frames' thread runs what is queued, as the scheduler's tick does.
void runPending(MainThreadQueue& queue)
{
    // takePending hands over what is queued and the loop runs it outside the queue, so a post made
    // by one of these functions waits for the next take.
    for (const std::function<void()>& function : queue.takePending()) {
        function();
    }
}

// Each row has a description, a body that plays one schedule and returns the heard lines, and the
// lines expected in order.
const testsupport::RaceRow kQueueRows[] = {
    {"a worker posts to an open queue and the frames' thread runs it",
     [] {
         Heard heard;
         MainThreadQueue queue;
         testsupport::WorkerAt worker([&] { postFrom(queue, heard, "f"); });
         worker.go();
         // The expected order needs go() to return only after the worker's post has been answered,
         // so the function is already queued when this takes it.
         runPending(queue);
         return heard.lines();
     },
     {"f posted: open", "f runs"}},
    {"a worker posts before any director opens the frames' queue: left to it",
     [] {
         Heard heard;
         // A default-constructed queue answers open (the row above), so this one is made
         // unattended explicitly.
         MainThreadQueue queue(State::kUnattended);
         testsupport::WorkerAt worker([&] { postFrom(queue, heard, "f"); });
         worker.go();
         runPending(queue);
         return heard.lines();
     },
     {"f posted: unattended, left to its caller"}},
    {"a worker posts just before the frames' thread closes the queue: dropped unrun",
     [] {
         Heard heard;
         MainThreadQueue queue;
         const std::thread::id frames = std::this_thread::get_id();
         testsupport::WorkerAt worker([&] {
             // The only owner of Goes is the posted function, so its destructor shows where the
             // dropped copy dies.
             auto goes = std::make_shared<Goes>(&heard, "f", frames);
             std::function<void()> function = [goes] { goes->heard->add("f runs"); };
             heard.add(std::string("f posted: ") + stateName(queue.post(std::move(function))));
         });
         worker.go();
         // close() returns how many functions it dropped. "f goes" is heard first because the drop
         // happens inside close() before it returns.
         heard.add("closed, dropping " + std::to_string(queue.close()));
         runPending(queue);
         return heard.lines();
     },
     // The dropped function goes on the thread that closed, never on the worker.
     {"f posted: open", "f goes on the frames' thread", "closed, dropping 1"}},
    {"a worker posts just after the queue closed: refused, left to it",
     [] {
         Heard heard;
         MainThreadQueue queue;
         testsupport::WorkerAt worker([&] { postFrom(queue, heard, "f"); });
         // Closed before the worker posts, so the post answers closed and nothing is dropped.
         queue.close();
         worker.go();
         runPending(queue);
         return heard.lines();
     },
     {"f posted: closed, left to its caller"}},
    {"a dropped function posts again as it goes: refused, without waiting on the queue's lock",
     [] {
         Heard heard;
         MainThreadQueue queue;
         struct PostsAsItGoes {
             PostsAsItGoes(MainThreadQueue* queue, Heard* heard) : queue(queue), heard(heard) {}
             // Its destructor posts to the very queue that is dropping it. The row expects a
             // closed answer rather than a hang, so close() must not hold its lock while it
             // destroys dropped functions.
             ~PostsAsItGoes() { postFrom(*queue, *heard, "again"); }
             MainThreadQueue* queue;
             Heard* heard;
         };
         auto posts = std::make_shared<PostsAsItGoes>(&queue, &heard);
         queue.post([posts] {});
         // After this reset the queued empty lambda holds the only reference, so close() is where
         // PostsAsItGoes is destroyed.
         posts.reset();
         queue.close();
         return heard.lines();
     },
     {"again posted: closed, left to its caller"}},
    {"the frames driver's wake goes with the close: a post after it wakes nobody",
     [] {
         Heard heard;
         MainThreadQueue queue;
         // "woken" is heard before "before posted" because the wake runs inside post.
         queue.setWakeFunction([&heard] { heard.add("woken"); });
         testsupport::WorkerAt before([&] { postFrom(queue, heard, "before"); });
         testsupport::WorkerAt after([&] { postFrom(queue, heard, "after"); });
         before.go();
         queue.close();
         // Reopening does not bring the wake back, so "after" wakes nobody. "before" never runs
         // because close() dropped it.
         queue.open();
         after.go();
         runPending(queue);
         return heard.lines();
     },
     {"woken", "before posted: open", "after posted: open", "after runs"}},
    {"a worker posts while the frames' thread runs the queue: it waits for the next run",
     [] {
         Heard heard;
         MainThreadQueue queue;
         testsupport::WorkerAt worker([&] { postFrom(queue, heard, "late"); });
         // This runs inside runPending's loop over the list already taken, so the worker's post
         // lands in the queue for the second run.
         queue.post([&] {
             heard.add("first runs");
             worker.go();
         });
         runPending(queue);
         heard.add("next run");
         runPending(queue);
         return heard.lines();
     },
     {"first runs", "late posted: open", "next run", "late runs"}},
    {"a director ends and another opens the queue: what the first never ran stays dropped",
     [] {
         Heard heard;
         MainThreadQueue queue(State::kUnattended);
         queue.open();
         testsupport::WorkerAt early([&] { postFrom(queue, heard, "early"); });
         testsupport::WorkerAt ending([&] { postFrom(queue, heard, "ending"); });
         testsupport::WorkerAt gone([&] { postFrom(queue, heard, "gone"); });
         early.go();
         // early is dropped here. ending meets the closed queue, gone meets the unattended one,
         // and reopening at 539 finds the queue empty.
         queue.close();
         ending.go();
         queue.setUnattended();
         gone.go();
         queue.open();
         runPending(queue);
         return heard.lines();
     },
     {"early posted: open", "ending posted: closed, left to its caller",
      "gone posted: unattended, left to its caller"}},
    {"a scheduler of its own keeps its queue whatever the frames' queue does",
     [] {
         Heard heard;
         // With no queue given, the scheduler answers from a queue of its own, so closing frames()
         // does not refuse its work.
         auto* scheduler = new engine::Scheduler();
         MainThreadQueue::frames().close();
         testsupport::WorkerAt worker([&] {
             const bool taken = scheduler->performFunctionInMainThread([&] { heard.add("ran"); });
             heard.add(taken ? "taken" : "refused");
         });
         worker.go();
         // update runs the taken function on this thread, so "ran" follows "taken".
         scheduler->update(0.0f);
         scheduler->release();
         // frames() is shared by every test in the process, and the last test expects it
         // unattended, so each row that touches it puts it back.
         MainThreadQueue::frames().setUnattended();
         return heard.lines();
     },
     {"taken", "ran"}},
    {"the director's scheduler refuses what the closed frames' queue refuses",
     [] {
         Heard heard;
         // Given frames(), performFunctionInMainThread answers from that queue.
         auto* scheduler = new engine::Scheduler(&MainThreadQueue::frames());
         MainThreadQueue::frames().open();
         testsupport::WorkerAt before([&] {
             heard.add(scheduler->performFunctionInMainThread([&] { heard.add("before ran"); })
                           ? "before taken"
                           : "before refused");
         });
         testsupport::WorkerAt after([&] {
             heard.add(scheduler->performFunctionInMainThread([&] { heard.add("after ran"); })
                           ? "after taken"
                           : "after refused");
         });
         before.go();
         MainThreadQueue::frames().close();
         after.go();
         // No "before ran" is heard because the close at 577 dropped before's function.
         scheduler->update(0.0f);
         scheduler->release();
         MainThreadQueue::frames().setUnattended();
         return heard.lines();
     },
     {"before taken", "after refused"}},
};

class MainThreadQueueSchedules : public ::testing::TestWithParam<testsupport::RaceRow> {};

TEST_P(MainThreadQueueSchedules, EachPostIsRunOnceOrRefusedAndSaidSo)
{
    // Runs the row's schedule and compares the lines it heard, in order.
    EXPECT_EQ(GetParam().run(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Table, MainThreadQueueSchedules, ::testing::ValuesIn(kQueueRows),
                         testsupport::RowNamesFromDescriptions());

TEST(MainThreadQueue, TheFramesQueueIsUnattendedUntilADirectorOpensIt)
{
    // frames() is one shared queue: each call returns the same object, and its state is unattended
    // until something opens it.
    EXPECT_EQ(State::kUnattended, MainThreadQueue::frames().state());
    EXPECT_EQ(&MainThreadQueue::frames(), &MainThreadQueue::frames());
}

}  // namespace

/*
 * Puts the audio's call-outs through callers that misbehave from inside the call, one gtest
 * parameter row per call-out and act. Each Row carries a name, whether a director runs, and a
 * function given the HostileCallers fixture. SetUp writes two short wave files and starts a
 * director only for directed rows. TearDown removes the fixture's observers, ends the facade and
 * the manager, and puts back ambient mode and the shared session, so no row leaves state for the
 * next. Rows register handlers through observe and wait for threaded reports with Signal or
 * tickUntil.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/AudioNotifications.h"
#include "engine/audio/AudioSession.h"
#include "engine/audio/SDAudioInterruptTargetGroup.h"
#include "engine/audio/SDAudioManager.h"
#include "engine/audio/SDLongAudioSource.h"
#include "engine/audio/SDPropertyModifier.h"
#include "engine/audio/SDSoundEngine.h"
#include "engine/audio/SimpleAudioEngineImpl.h"
#include "tests/audio/WaveBuilder.h"
#include "tests/support/DirectorFixture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/Waiting.h"

// Every place where the audio calls out to a caller (a notice's observer, a listener, a
// delegate, a member of a group, a hook a caller puts in or a subclass overrides), tried by a
// caller who does what callers do from inside the call: ends the audio, drops the object that
// called, replaces itself, adds or removes others. Each row is one such call and one such act.

using namespace engine::audio;

namespace {

// A flag another thread raises, waited for without end in sight only up to a minute.
class Signal {
public:
    // The flag is set and waiters are notified under the lock, so a waiter cannot check the flag
    // and then miss the wake-up.
    void raise()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        raised_ = true;
        changed_.notify_all();
    }
    bool wait()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // The predicate covers a raise that came before the wait began and spurious wake-ups; the
        // result is false only when a minute passes with the flag still down.
        return changed_.wait_for(lock, std::chrono::seconds(60), [this] { return raised_; });
    }
    // Polled from tickUntil's condition in directed rows, where the test thread must keep ticking
    // instead of blocking.
    bool raised()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return raised_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool raised_ = false;
};

// After end the manager's state reads back as not initialised, which is how rows check that an end
// done inside a call-out took hold.
bool managerEnded()
{
    return SDAudioManager::sharedManagerState() == SDAudioManager::kStateNotInitialised;
}

// A member of an interrupt group that does something to the group as it is told.
class Member : public SDAudioInterruptProtocol {
public:
    // With no act the member only records what it is told; rows give an act to the one member that
    // misbehaves.
    explicit Member(std::function<void(Member*)> act = nullptr) : act_(std::move(act)) {}
    bool mute() const override { return mute_; }
    void setMute(bool mute) override
    {
        // The new value is stored before the act runs, so an act can read it: the adding row
        // checks enabled() and the dropping row checks mute().
        mute_ = mute;
        if (act_) {
            act_(this);
        }
        ++told_;  // after the act: the member is still being called
    }
    bool enabled() const override { return enabled_; }
    void setEnabled(bool enabled) override
    {
        enabled_ = enabled;
        if (act_) {
            act_(this);
        }
        ++told_;
    }
    // Counts every setMute and setEnabled call, including the ones a group makes as a member
    // joins, which is why a joined-then-muted member reads 3.
    int told() const { return told_; }

private:
    std::function<void(Member*)> act_;
    bool mute_ = false;
    bool enabled_ = true;
    int told_ = 0;
};

// A session a caller put in, doing something as it is activated or deactivated.
class ActingSession : public AudioSession {
public:
    explicit ActingSession(std::function<void()> act) : act_(std::move(act)) {}
    // The act is moved into a local and the member cleared before it runs, so it runs at most
    // once, and the callable stays alive even when the act replaces or ends what holds this
    // session.
    bool setActive(bool active) override
    {
        if (act_) {
            std::function<void()> act = std::move(act_);
            act_ = nullptr;
            act();
        }
        return AudioSession::setActive(active);  // reads and writes this session
    }

private:
    std::function<void()> act_;
};

class HostileCallers;

// name gives both the printed parameter and the generated test name; run is the whole body of the
// row.
struct Row {
    const char* name;
    bool directed;  // with a director running, whose ticks carry reports to this thread
    std::function<void(HostileCallers&)> run;
};

// gtest prints a failing parameter through this, so failures show the row's name.
std::ostream& operator<<(std::ostream& out, const Row& row)
{
    return out << row.name;
}

class HostileCallers : public testsupport::DirectorFixture,
                       public ::testing::WithParamInterface<Row> {
protected:
    // Undirected rows have no director, so tickUntil must only be called from rows marked
    // directed.
    void SetUp() override
    {
        if (GetParam().directed) {
            DirectorFixture::SetUp();
        }
        audiotest::WaveShape shape;
        // frames is shape.frequency / 20; the two files share this shape, giving the asynchronous
        // load two buffers to fill.
        shape.frames = shape.frequency / 20;
        wave_ = dir_.write("short.wav", audiotest::buildWave(shape));
        other_ = dir_.write("other.wav", audiotest::buildWave(shape));
    }
    // Observers go first so nothing posted while the audio ends reaches a handler of this fixture;
    // the mode goes back to ambient because one row switches to solo ambient, and the session is
    // cleared because several rows install their own.
    void TearDown() override
    {
        AudioNotificationCenter::removeObserver(this);
        SimpleAudioEngineImpl::end();
        SDAudioManager::end();
        SDAudioManager::configure(SDAudioManager::kModeAmbient);
        AudioSession::setShared(nullptr);
        if (GetParam().directed) {
            DirectorFixture::TearDown();
        }
    }

public:
    // A millisecond apart: what the audio's threads hand over comes on their time, later on a
    // loaded machine.
    bool tickUntil(const std::function<bool()>& done)
    {
        return testsupport::tickUntil(*director->getScheduler(), done,
                                      std::chrono::milliseconds(1));
    }
    // Handlers are keyed by the fixture, so TearDown's single removeObserver(this) drops every one
    // a row added here.
    void observe(const char* name, std::function<void()> handler)
    {
        AudioNotificationCenter::addObserver(name, this, std::move(handler));
    }

    audiotest::TempDir dir_;
    std::string wave_;
    std::string other_;
};

TEST_P(HostileCallers, SurviveWhatTheCallerDoes)
{
    GetParam().run(*this);
}

// The asynchronous loader's notice, and the manager's made on a thread of its own, end the
// audio: on their own thread without a director, on the frames' thread with one.
void endOnNotice(HostileCallers& t, const char* notice, const std::function<void()>& start)
{
    // The handler captures these locals by reference, so the function waits for the raise before
    // reading heardOn.
    Signal ended;
    std::thread::id heardOn;
    t.observe(notice, [&] {
        // end runs within the notice's own dispatch, and the thread id is recorded after it, on
        // the thread that did the ending.
        SDAudioManager::end();
        heardOn = std::this_thread::get_id();
        ended.raise();
    });
    start();
    // Directed, the report comes only when the director ticks, so the test thread drives ticks;
    // otherwise it blocks on the signal.
    if (t.GetParam().directed) {
        ASSERT_TRUE(t.tickUntil([&] { return ended.raised(); }));
        EXPECT_EQ(heardOn, std::this_thread::get_id()) << "heard on the frames' thread";
    } else {
        ASSERT_TRUE(ended.wait());
        EXPECT_NE(heardOn, std::this_thread::get_id()) << "heard on the audio's own thread";
    }
    EXPECT_TRUE(managerEnded());
}

void asynchLoadEndsTheAudio(HostileCallers& t)
{
    // Two buffers, ids 0 and 1, so the completion notice comes after a load of more than one file.
    endOnNotice(t, kSDNAsynchLoadComplete, [&] {
        SDAudioManager::sharedManager()->soundEngine()->loadBuffersAsynchronously(
            {{t.wave_, 0}, {t.other_, 1}});
    });
}

void asynchInitialisationEndsTheAudio(HostileCallers& t)
{
    // The manager is built on its own thread, and the notice of its making is where the listener
    // ends it.
    endOnNotice(t, kSDNAudioManagerInitialised,
                [] { SDAudioManager::initAsynchronously(SDAudioManager::kModeAmbient); });
}

// The first four rows run the same two functions with and without a director, to check both
// threads a notice can arrive on.
const Row kRows[] = {
    {"asynchronous load complete, listener ends the audio, no director", false,
     asynchLoadEndsTheAudio},
    {"asynchronous load complete, listener ends the audio, directed", true,
     asynchLoadEndsTheAudio},
    {"manager made on its own thread, listener ends it, no director", false,
     asynchInitialisationEndsTheAudio},
    {"manager made on its own thread, listener ends it, directed", true,
     asynchInitialisationEndsTheAudio},

    {"manager made for the facade, listener ends it at once", false,
     [](HostileCallers& t) {
         // The observer ends the manager as soon as the facade's first play makes it, so that play
         // is refused and the log notes the end once.
         t.observe(kSDNAudioManagerInitialised, [] { SDAudioManager::end(); });
         testsupport::LogCapture capture;
         SimpleAudioEngineImpl* facade = SimpleAudioEngineImpl::sharedEngine();
         EXPECT_EQ(facade->playEffect(t.wave_, false), SDSoundEngine::kSDPlayRefused);
         EXPECT_EQ(capture.count("ended as it was made"), 1);
         // With the observer gone, the next play makes a manager that lives; a result below
         // kSDPlayRefused means the effect played.
         AudioNotificationCenter::removeObserver(&t);
         EXPECT_LT(facade->playEffect(t.wave_, false), SDSoundEngine::kSDPlayRefused);
     }},
    {"music end listener ends the audio, the facade plays on", true,
     [](HostileCallers& t) {
         // The listener is a plain function taking a context pointer, with nullptr passed as the
         // context, so it cannot capture: ended is static and reset on every run.
         SDAudioManager::configure(SDAudioManager::kModeSoloAmbient);
         SimpleAudioEngineImpl* facade = SimpleAudioEngineImpl::sharedEngine();
         static bool ended = false;
         ended = false;
         SDAudioManager::sharedManager()->setBackgroundMusicCompletionListener(
             nullptr, [](void*) {
                 SDAudioManager::end();
                 ended = true;
             });
         facade->playBackgroundMusic(t.wave_, false);
         // The music's completion comes through ticks; after the listener ended the manager, the
         // facade's next effect still plays on a manager made again.
         ASSERT_TRUE(t.tickUntil([] { return ended; }));
         EXPECT_LT(facade->playEffect(t.wave_, false), SDSoundEngine::kSDPlayRefused);
         EXPECT_FALSE(managerEnded());
     }},
    {"bad-context notice inside a play, listener ends the audio, no director", false,
     [](HostileCallers& t) {
         SDAudioManager* manager = SDAudioManager::sharedManager();
         const int16_t blip[8] = {1000, -1000, 1000, -1000, 1000, -1000, 1000, -1000};
         ASSERT_TRUE(manager->soundEngine()->loadBufferFromData(0, blip, 0x1101, sizeof blip,
                                                                8000));
         // Beginning an interruption before the play leaves it no source, which is what posts the
         // bad-context notice inside playSound.
         manager->handleInterruption(true, kInterruptionBegan);
         int heard = 0;
         t.observe(kSDNBadAlContext, [&heard] {
             ++heard;
             SDAudioManager::end();
         });
         EXPECT_EQ(manager->soundEngine()->playSound(0, 0, 1, 0, 1, false),
                   SDSoundEngine::kSDNoSource);
         // Exactly one notice, even though the listener ended the manager during the play that
         // posted it.
         EXPECT_EQ(heard, 1);
         EXPECT_TRUE(managerEnded());
     }},

    {"a long source's new file, delegate deletes the source", false,
     [](HostileCallers& t) {
         // The delegate deletes the source in the middle of load; the source was made with new so
         // the delete is the only release.
         struct Deleting : SDLongAudioSourceDelegate {
             void sdAudioSourceFileDidChange(SDLongAudioSource* source) override
             {
                 ++told;
                 delete source;
             }
             int told = 0;
         } delegate;
         auto* source = new SDLongAudioSource(SDAudioManager::sharedManager()->soundEngine());
         source->setDelegate(&delegate);
         source->load(t.wave_);
         EXPECT_EQ(delegate.told, 1);
     }},
    {"a long source's new file, delegate loads another", false,
     [](HostileCallers& t) {
         struct Reloading : SDLongAudioSourceDelegate {
             void sdAudioSourceFileDidChange(SDLongAudioSource* source) override
             {
                 // told guards the reload so the second file-change call does not load again; the
                 // expected count of 2 is the outer load plus the nested one.
                 if (++told == 1) {
                     source->load(next);
                 }
             }
             std::string next;
             int told = 0;
         } delegate;
         delegate.next = t.other_;
         SDLongAudioSource source(SDAudioManager::sharedManager()->soundEngine());
         source.setDelegate(&delegate);
         source.setVolume(0.5f);
         source.load(t.wave_);
         EXPECT_EQ(delegate.told, 2);
         EXPECT_EQ(source.audioSourceFilePath(), t.other_);
         EXPECT_TRUE(source.hasPlayer());
         EXPECT_EQ(source.state(), 1);
     }},

    {"an interrupt group's member leaves the group as it is muted", false,
     [](HostileCallers&) {
         // The middle member removes itself during the mute walk; first and last must still be
         // muted and later unmuted.
         auto group = std::make_shared<SDAudioInterruptTargetGroup>();
         auto first = std::make_shared<Member>();
         auto last = std::make_shared<Member>();
         group->addAudioInterruptTarget(first);
         group->addAudioInterruptTarget(std::make_shared<Member>(
             [g = group.get()](Member* self) { g->removeAudioInterruptTarget(self); }));
         group->addAudioInterruptTarget(last);
         group->setMute(true);
         EXPECT_TRUE(first->mute());
         EXPECT_TRUE(last->mute()) << "the member after the one that left is told too";
         group->setMute(false);
         EXPECT_FALSE(last->mute());
     }},
    {"an interrupt group's member adds members as it is disabled", false,
     [](HostileCallers&) {
         auto group = std::make_shared<SDAudioInterruptTargetGroup>();
         // Filled to kInitialCapacity, the group must grow its storage while the disable walk is
         // still going over it.
         std::vector<std::shared_ptr<Member>> members;
         // The group is full to its first capacity when the walk begins; the member it tells
         // first adds one more.
         members.push_back(std::make_shared<Member>([g = group.get()](Member* self) {
             if (!self->enabled()) {
                 g->addAudioInterruptTarget(std::make_shared<Member>());
             }
         }));
         for (size_t i = 1; i < SDAudioInterruptTargetGroup::kInitialCapacity; ++i) {
             members.push_back(std::make_shared<Member>());
         }
         for (const auto& member : members) {
             group->addAudioInterruptTarget(member);
         }
         group->setEnabled(false);
         for (const auto& member : members) {
             // Every original member is still disabled though the storage grew during the walk.
             EXPECT_FALSE(member->enabled());
         }
     }},
    {"an interrupt group's member drops the group as it is muted", false,
     [](HostileCallers&) {
         auto group = std::make_shared<SDAudioInterruptTargetGroup>();
         std::weak_ptr<SDAudioInterruptTargetGroup> weak = group;
         auto* owner = &group;
         // The act resets the owning pointer only when muted, so joining (mute false) leaves the
         // group alive and the later setMute destroys it mid-walk.
         auto dropping = std::make_shared<Member>([owner](Member* self) {
             if (self->mute()) {
                 owner->reset();
             }
         });
         auto after = std::make_shared<Member>();
         group->addAudioInterruptTarget(dropping);
         group->addAudioInterruptTarget(after);
         group->setMute(true);
         EXPECT_TRUE(weak.expired());
         EXPECT_EQ(dropping->told(), 3) << "joined (mute, enabled), then muted";
         EXPECT_FALSE(after->mute()) << "no longer a member of a group";
     }},
    {"a member joining drops the group as it takes the group's state", false,
     [](HostileCallers&) {
         auto group = std::make_shared<SDAudioInterruptTargetGroup>();
         std::weak_ptr<SDAudioInterruptTargetGroup> weak = group;
         auto* owner = &group;
         // This act resets on any call, so the group is destroyed during the first thing it tells
         // the joining member.
         auto dropping = std::make_shared<Member>([owner](Member*) { owner->reset(); });
         group->addAudioInterruptTarget(dropping);
         EXPECT_TRUE(weak.expired());
         EXPECT_EQ(dropping->told(), 1) << "told no more once the group is gone";
     }},

    {"a fader of its own kind deletes itself as the fade ends", false,
     [](HostileCallers&) {
         // Statics, because a local struct's overrides cannot capture locals.
         static float last = -1.0f;
         static int stops = 0;
         struct SelfDeleting : SDPropertyModifier {
             using SDPropertyModifier::SDPropertyModifier;

         protected:
             void setTargetProperty(float value) override
             {
                 last = value;
                 if (value >= 1.0f) {
                     delete this;
                 }
             }
             void stopTarget() override { ++stops; }
         };
         auto* fader = new SelfDeleting(SDFloatInterpolator::kLinear, 0.0f, 1.0f);
         fader->setStopTargetWhenComplete(true);
         fader->modify(0.5f);
         EXPECT_FLOAT_EQ(last, 0.5f);
         // Reaching 1.0 deletes the fader inside setTargetProperty; stops staying 0 shows the stop
         // asked for at completion is not run after that.
         fader->modify(1.0f);
         EXPECT_FLOAT_EQ(last, 1.0f);
         EXPECT_EQ(stops, 0);
     }},

    {"the session ends the manager as it is deactivated", false,
     [](HostileCallers&) {
         // Beginning an interruption deactivates the session, whose act ends the manager that is
         // handling the interruption.
         AudioSession::setShared(std::make_shared<ActingSession>([] { SDAudioManager::end(); }));
         SDAudioManager::sharedManager()->handleInterruption(true, kInterruptionBegan);
         EXPECT_TRUE(managerEnded());
     }},
    {"the session replaces itself as it is deactivated", false,
     [](HostileCallers&) {
         // The session clears itself from the shared slot while being deactivated; afterwards
         // shared() still yields a session, and ending the interruption activates it.
         AudioSession::setShared(
             std::make_shared<ActingSession>([] { AudioSession::setShared(nullptr); }));
         SDAudioManager* manager = SDAudioManager::sharedManager();
         manager->handleInterruption(true, kInterruptionBegan);
         EXPECT_TRUE(manager->interrupted());
         manager->handleInterruption(true, kInterruptionEnded);
         EXPECT_FALSE(manager->interrupted());
         EXPECT_TRUE(AudioSession::shared()->isActive()) << "the session in place now";
     }},
    {"the session ends the manager as it is activated again", false,
     [](HostileCallers&) {
         // The first session begins the interruption quietly; the one swapped in before the end is
         // the one activated, and it ends the manager from inside that activation.
         auto session = std::make_shared<ActingSession>(nullptr);
         AudioSession::setShared(session);
         SDAudioManager* manager = SDAudioManager::sharedManager();
         manager->handleInterruption(true, kInterruptionBegan);
         AudioSession::setShared(std::make_shared<ActingSession>([] { SDAudioManager::end(); }));
         manager->handleInterruption(true, kInterruptionEnded);
         EXPECT_TRUE(managerEnded());
     }},

    {"a notice's observer removes itself and adds another", false,
     [](HostileCallers&) {
         // Trace: the first post hears replacing, its continuation, then next; added joined during
         // that post and is not heard. The second post hears next then added; replacing has
         // removed itself and is not heard.
         std::vector<std::string> heard;
         int replacing = 0, next = 0, added = 0;
         AudioNotificationCenter::addObserver("hostile", &replacing, [&] {
             heard.push_back("replacing");
             AudioNotificationCenter::removeObserver(&replacing);
             AudioNotificationCenter::addObserver("hostile", &added,
                                                  [&heard] { heard.push_back("added"); });
             heard.push_back("replacing went on");
         });
         AudioNotificationCenter::addObserver("hostile", &next,
                                              [&heard] { heard.push_back("next"); });
         AudioNotificationCenter::post("hostile");
         AudioNotificationCenter::post("hostile");
         AudioNotificationCenter::removeObserver(&next);
         AudioNotificationCenter::removeObserver(&added);
         EXPECT_EQ(heard, (std::vector<std::string>{"replacing", "replacing went on", "next",
                                                     "next", "added"}));
     }},
    {"a notice's observer removes the next one", false,
     [](HostileCallers&) {
         // first removes second during the same post, before second's turn, so second is never
         // called.
         int first = 0, second = 0, heardSecond = 0;
         AudioNotificationCenter::addObserver(
             "hostile", &first, [&second] { AudioNotificationCenter::removeObserver(&second); });
         AudioNotificationCenter::addObserver("hostile", &second,
                                              [&heardSecond] { ++heardSecond; });
         AudioNotificationCenter::post("hostile");
         AudioNotificationCenter::removeObserver(&first);
         EXPECT_EQ(heardSecond, 0);
     }},
};

// gtest parameter names allow only letters, digits and underscores, so every other character
// becomes '_': "a long source's new file" gives "a_long_source_s_new_file".
INSTANTIATE_TEST_SUITE_P(EveryCallOut, HostileCallers, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) {
                             std::string name;
                             for (const char* c = info.param.name; *c != '\0'; ++c) {
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             }
                             return name;
                         });

}  // namespace

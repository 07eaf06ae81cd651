// Schedules of the audio's threads (the asynchronous loader, the manager's initialiser, the
// music players' refill threads, the output's watcher) against the frames' thread and against
// the end: the director's end and restart, the audio manager's end, the engine's destruction.
// Each row forces one order of events, by where it starts a thread (inside the director's end,
// inside a hook the end runs) and by what it waits for (a hand-off made, a device opened, a
// music's end mixed), never by a length of time; rows whose two threads share state run them
// side by side with nothing between them that orders their accesses, which ThreadSanitizer
// sees whatever the timing. Each checks what callers rely on: a notice is heard once on the
// frames' thread or dropped as moot, nothing reaches what an end freed, the engine's state is
// what the frames' thread set. Run under ASan and TSan.

#include <gtest/gtest.h>

#include <AL/al.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/AudioNotifications.h"
#include "engine/audio/AudioSession.h"
#include "engine/audio/SDAudioManager.h"
#include "engine/audio/SDLongAudioSource.h"
#include "engine/audio/SDSoundEngine.h"
#include "engine/foundation/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "tests/audio/LosableOutput.h"
#include "tests/audio/OutputWait.h"
#include "tests/audio/WaveBuilder.h"
#include "tests/audio/WaveCapture.h"
#include "tests/support/DirectorEnd.h"
#include "tests/support/DirectorFixture.h"
#include "tests/support/HandOffs.h"
#include "tests/support/RowNames.h"
#include "tests/support/Waiting.h"

using namespace engine::audio;

namespace {

using audiotest::outputPath;
using audiotest::pointOutputAt;
using audiotest::until;

// Runs what it is given as it leaves the running scene: the first thing a director's reset does.
class Leaving : public engine::Node {
public:
    static Leaving* create(std::function<void()> run)
    {
        auto* node = new Leaving(std::move(run));
        node->init();
        node->autorelease();
        return node;
    }
    void onExit() override
    {
        engine::Node::onExit();
        if (run_) {
            std::function<void()> run = std::move(run_);
            run_ = nullptr;
            run();
        }
    }

private:
    explicit Leaving(std::function<void()> run) : run_(std::move(run)) {}
    std::function<void()> run_;
};

// Counts one notice and where it was heard.
class Heard {
public:
    explicit Heard(const char* notice)
    {
        AudioNotificationCenter::addObserver(notice, this, [this] {
            ++count;
            onFramesThread = onFramesThread && std::this_thread::get_id() == frames_;
        });
    }
    ~Heard() { AudioNotificationCenter::removeObserver(this); }

    std::atomic<int> count{0};
    std::atomic<bool> onFramesThread{true};

private:
    const std::thread::id frames_ = std::this_thread::get_id();
};

// A music channel's delegate that counts its end reports.
struct Reports : SDLongAudioSourceDelegate {
    void sdAudioSourceDidFinishPlaying(SDLongAudioSource*) override { ++count; }
    int count = 0;
};

class HostileSchedules;

struct ScheduleRow {
    const char* name;
    std::function<void(HostileSchedules&)> run;
};

std::ostream& operator<<(std::ostream& out, const ScheduleRow& row)
{
    return out << row.name;
}

class HostileSchedules : public testsupport::DirectorFixture,
                         public ::testing::WithParamInterface<ScheduleRow> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(audiotest::kLosableOutput);
        DirectorFixture::SetUp();
        audiotest::WaveShape shape;
        shape.frequency = audiotest::kCaptureRate;
        shape.frames = shape.frequency / 20;
        wave = files.write("short.wav", audiotest::buildWave(shape));
    }
    void TearDown() override
    {
        SDAudioManager::end();
        SDAudioManager::configure(SDAudioManager::kModeAmbient);
        AudioSession::setShared(nullptr);
        DirectorFixture::TearDown();
    }

public:
    using DirectorFixture::director;
    using DirectorFixture::frame;

    // Ticks, a millisecond apart, until done: for what an audio thread hands over on its time.
    bool tickUntil(const std::function<bool()>& done)
    {
        return testsupport::tickUntil(*director->getScheduler(), done,
                                      std::chrono::milliseconds(1));
    }

    // The output's device can be opened from now on, its output read until it closes.
    audiotest::FifoCapture& openOutput()
    {
        pointOutputAt("first");
        output = std::make_unique<audiotest::FifoCapture>(outputPath("first"));
        return *output;
    }

    // Runs `inTheEnd` on the frames' thread at the last step of the director's end, once it has
    // let go of its scheduler: what another thread hands to the frames' thread meanwhile must
    // not reach what the end freed.
    void inTheDirectorsEnd(std::function<void()> inTheEnd)
    {
        testsupport::atTheDirectorsLastStep(director, std::move(inTheEnd));
        testsupport::endThroughTheMainLoop(director);
        ASSERT_EQ(engine::Director::getInstanceIfExists(), nullptr);
    }

    // Runs `whileLeaving` on the frames' thread as the director's restart begins (the running
    // scene's exit), then lets the restart finish: what is handed to the frames' thread
    // meanwhile is heard in the restarted director's frames.
    void inTheDirectorsRestart(std::function<void()> whileLeaving)
    {
        engine::Scene* scene = engine::Scene::create();
        scene->addChild(Leaving::create(std::move(whileLeaving)));
        runScene(scene);
        director->restart();
        frame();
    }

    audiotest::TempDir files;
    std::string wave;
    std::unique_ptr<audiotest::FifoCapture> output;
};

// A notice an audio thread posts as the director ends is dropped while the end refuses work, or,
// once no director runs frames, heard on that thread as where none ever ran: never on the frames'
// thread, whose director is gone.
void noticeAfterTheFrames(const Heard& notice)
{
    EXPECT_LE(notice.count, 1);
    if (notice.count == 1) {
        EXPECT_FALSE(notice.onFramesThread);
    }
}

const ScheduleRow kScheduleRows[] = {
    // --- what the audio's threads hand over as the director ends or restarts
    {"the loader's notice comes as the director ends",
     [](HostileSchedules& t) {
         t.openOutput();
         Heard complete(kSDNAsynchLoadComplete);
         t.inTheDirectorsEnd([&t] {
             SDSoundEngine engine;  // the caller's own: the director's end leaves it be
             engine.loadBuffersAsynchronously({{t.wave, 0}});
             // The engine's end joins the loader, whose notice comes meanwhile.
         });
         noticeAfterTheFrames(complete);
     }},
    {"the initialiser's notice comes as the director ends",
     [](HostileSchedules& t) {
         t.openOutput();
         Heard initialised(kSDNAudioManagerInitialised);
         t.inTheDirectorsEnd([] {
             SDAudioManager::initAsynchronously(SDAudioManager::kModeAmbient);
             SDAudioManager::end();  // joins the initialiser, whose notice comes meanwhile
         });
         noticeAfterTheFrames(initialised);
     }},
    {"the music's end comes as the director ends",
     [](HostileSchedules& t) {
         t.openOutput();
         SDSoundEngine engine;
         Reports reports;
         auto* music = new SDLongAudioSource(&engine);
         music->setDelegate(&reports);
         music->load(t.wave);
         music->setNumberOfLoops(-1);  // plays on until the director's end lets it end
         ASSERT_TRUE(music->play());
         t.inTheDirectorsEnd([music] {
             music->setNumberOfLoops(0);  // ends after what is queued
             EXPECT_TRUE(until([music] { return !music->isPlaying(); }, [] {}));
             delete music;  // joins its refill thread, whose report comes meanwhile
         });
         EXPECT_EQ(reports.count, 0) << "nobody is left to hear it";
     }},
    {"the loader's notice comes as the director restarts and is heard after it",
     [](HostileSchedules& t) {
         t.openOutput();
         testsupport::HandOffs handOffs(t.director->getScheduler());
         SDSoundEngine engine;
         Heard complete(kSDNAsynchLoadComplete);
         t.inTheDirectorsRestart([&] {
             engine.loadBuffersAsynchronously({{t.wave, 0}});
             handOffs.waitFor(1);
         });
         t.frame();
         EXPECT_EQ(complete.count, 1);
         EXPECT_TRUE(complete.onFramesThread);
         EXPECT_TRUE(engine.validateBufferId(0));
     }},
    {"the music's end comes as the director restarts and is heard after it",
     [](HostileSchedules& t) {
         t.openOutput();
         testsupport::HandOffs handOffs(t.director->getScheduler());
         SDSoundEngine engine;
         Reports reports;
         SDLongAudioSource music(&engine);
         music.setDelegate(&reports);
         music.load(t.wave);
         music.setNumberOfLoops(-1);  // plays on until the restart lets it end
         ASSERT_TRUE(music.play());
         t.inTheDirectorsRestart([&] {
             music.setNumberOfLoops(0);  // ends after what is queued
             handOffs.waitFor(1);        // the end, found by the refill thread, handed over
         });
         t.frame();
         EXPECT_EQ(reports.count, 1);
         EXPECT_FALSE(music.isPlaying());
     }},

    // --- what the frames' thread changes while the audio's threads work
    {"the frames' thread sets the engine up while the loader brings the device up",
     [](HostileSchedules& t) {
         pointOutputAt("absent/output.wav");
         SDSoundEngine engine;
         ASSERT_FALSE(engine.functioning()) << "no device yet";
         // The device can be opened now, but its opening waits for a reader of its output,
         // which comes only once the frames' thread has done its part.
         pointOutputAt("first");
         engine.loadBuffersAsynchronously({{t.wave, 0}});
         engine.setMasterGain(0.4f);
         engine.setMute(true);
         EXPECT_FALSE(engine.defineSourceGroups({2, 30})) << "no sources yet";
         EXPECT_EQ(engine.sourceGroupTotal(), 0u);
         EXPECT_EQ(engine.sourceTotal(), 0);
         EXPECT_FALSE(engine.getGainWorks());
         EXPECT_EQ(engine.openALContext(), nullptr);
         EXPECT_FALSE(engine.restoreContext());
         EXPECT_FALSE(engine.outputPaused());
         t.output = std::make_unique<audiotest::FifoCapture>(outputPath("first"));
         ASSERT_TRUE(until([&] { return engine.asynchLoadProgress() >= 1.0f; }, [] {}));
         ASSERT_TRUE(engine.functioning());
         EXPECT_TRUE(engine.validateBufferId(0));
         EXPECT_EQ(engine.sourceTotal(), SDSoundEngine::kMaxSources);
         EXPECT_EQ(engine.sourceGroupTotal(), 1u);
         EXPECT_TRUE(engine.mute());
         EXPECT_FLOAT_EQ(engine.masterGain(), 0.4f);
         ALfloat listener = 1.0f;
         alGetListenerf(AL_GAIN, &listener);
         EXPECT_EQ(listener, 0.0f) << "muted";
         engine.setMute(false);
         alGetListenerf(AL_GAIN, &listener);
         EXPECT_FLOAT_EQ(listener, 0.4f);
     }},
    {"the frames' thread puts in a session while the initialiser makes the manager",
     [](HostileSchedules& t) {
         t.openOutput();
         Heard initialised(kSDNAudioManagerInitialised);
         SDAudioManager::initAsynchronously(SDAudioManager::kModeSoloAmbient);
         auto session = std::make_shared<AudioSession>();
         AudioSession::setShared(session);
         ASSERT_TRUE(t.tickUntil([&] { return initialised.count > 0; }));
         SDAudioManager* manager = SDAudioManager::sharedManagerIfExists();
         ASSERT_NE(manager, nullptr);
         EXPECT_TRUE(initialised.onFramesThread);
         // Whichever session the manager met, the one in place now is the one it uses.
         manager->setMode(SDAudioManager::kModePlayback);
         EXPECT_EQ(session->category(), AudioSession::Category::Playback);
     }},
    {"the frames' thread asks for the manager while the initialiser makes it",
     [](HostileSchedules& t) {
         t.openOutput();
         Heard initialised(kSDNAudioManagerInitialised);
         SDAudioManager::initAsynchronously(SDAudioManager::kModeSoloAmbient);
         SDAudioManager* manager = SDAudioManager::sharedManager();
         ASSERT_NE(manager, nullptr);
         EXPECT_TRUE(manager->willPlayBackgroundMusic()) << "the mode asked for";
         ASSERT_TRUE(t.tickUntil([&] { return initialised.count > 0; }));
         for (int i = 0; i < 3; ++i) {
             t.frame();
         }
         EXPECT_EQ(initialised.count, 1) << "one manager, told once";
         EXPECT_EQ(SDAudioManager::sharedManagerIfExists(), manager);
     }},
    {"the output's watcher finds the device gone while the frames' thread closes it",
     [](HostileSchedules& t) {
         audiotest::FifoCapture& first = t.openOutput();
         SDSoundEngine engine;
         ASSERT_TRUE(engine.functioning());
         const std::vector<int16_t> hum = audiotest::tone(1.0);
         ASSERT_TRUE(engine.loadBufferFromData(0, hum.data(), engine::audio::kFormatMono16,
                                               static_cast<int>(hum.size() * 2),
                                               audiotest::kCaptureRate));
         ASSERT_LT(engine.playSound(0, 0, 1.0f, 0.0f, 1.0f, true), SDSoundEngine::kSDPlayRefused);
         ASSERT_TRUE(first.waitFor([](const audiotest::Progress& mixed) { return mixed.heard; }));
         pointOutputAt("absent/output.wav");
         first.goAway();
         first.finish();
         // Only frames run: the watcher finds the loss and hands it over, and the frames'
         // thread closes the device while the watcher reviews the output.
         EXPECT_TRUE(until([&] { return engine.outputLost(); }, [&t] { t.frame(); }));
         EXPECT_FALSE(engine.functioning());
     }},

    // --- the audio's own ends against its threads
    {"the manager ends while its loader loads",
     [](HostileSchedules& t) {
         t.openOutput();
         Heard complete(kSDNAsynchLoadComplete);
         std::vector<SDBufferLoadRequest> requests;
         for (int soundId = 0; soundId < 8; ++soundId) {
             requests.push_back({t.wave, soundId});
         }
         SDAudioManager::sharedManager()->soundEngine()->loadBuffersAsynchronously(requests);
         SDAudioManager::end();  // joins the loader, whose notice comes meanwhile
         t.frame();
         EXPECT_EQ(complete.count, 1) << "on the frames' thread, though the audio has ended";
         EXPECT_TRUE(complete.onFramesThread);
     }},
    {"the device opened ahead is closed as the audio ends",
     [](HostileSchedules& t) {
         SDSoundEngine::openDeviceAhead();  // its thread opens the device once a reader comes
         audiotest::FifoCapture& output = t.openOutput();
         ASSERT_TRUE(output.waitFor([](const audiotest::Progress& mixed) {
             return mixed.frames > 0;
         })) << "the device opened ahead mixes";
         SDAudioManager::end();
         EXPECT_TRUE(output.waitForClose()) << "nothing the audio opened is left open";
     }},
    {"the manager ends while its initialiser makes it",
     [](HostileSchedules& t) {
         t.openOutput();
         Heard initialised(kSDNAudioManagerInitialised);
         SDAudioManager::initAsynchronously(SDAudioManager::kModeAmbient);
         SDAudioManager::end();  // waits for the initialiser, then ends what it made
         t.frame();
         EXPECT_EQ(SDAudioManager::sharedManagerIfExists(), nullptr);
         EXPECT_EQ(SDAudioManager::sharedManagerState(), SDAudioManager::kStateNotInitialised);
         EXPECT_EQ(initialised.count, 1) << "what the initialiser made, told once";
     }},
};

TEST_P(HostileSchedules, NothingReachesWhatAnEndFreedAndEveryNoticeIsHeardOnceOrDropped)
{
    GetParam().run(*this);
}

INSTANTIATE_TEST_SUITE_P(Rows, HostileSchedules, ::testing::ValuesIn(kScheduleRows),
                         [](const ::testing::TestParamInfo<ScheduleRow>& info) {
                             return testsupport::rowName(info.param.name);
                         });

}  // namespace

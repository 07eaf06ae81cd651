/*
 * Checks that things a caller made on the sound engine stay callable and droppable after a
 * completion listener has ended the whole audio manager. Each row pairs one kind of holder with
 * one act. The kind's take builds the holder on the live engine and checks that it works. The test
 * then plays music once, and the music's end listener calls SDAudioManager::end. Once the
 * scheduler has delivered that end, the holder is optionally used and then dropped. Last, a
 * freshly made facade must still play an effect.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/audio/LongAudioPlayer.h"
#include "engine/audio/SDBufferManager.h"
#include "engine/audio/SDAudioManager.h"
#include "engine/audio/SDLongAudioSource.h"
#include "engine/audio/SDPropertyModifier.h"
#include "engine/audio/SDSoundEngine.h"
#include "engine/audio/SDSoundSource.h"
#include "engine/audio/SimpleAudioEngineImpl.h"
#include "tests/audio/ToolMadeAudio.h"
#include "tests/audio/WaveBuilder.h"
#include "tests/support/DirectorFixture.h"
#include "tests/support/Waiting.h"

// A caller keeps something made on the sound engine (a reserved source, a long source, a bare
// player) while a listener ends the audio, and then uses it or lets it go. Each row is one kind
// of holder and one thing the caller does with it afterwards.

using namespace engine::audio;

namespace outliving {

// Declared ahead so Kind::take can name the fixture that is defined further down.
class OutlivingHolders;

// What the caller holds: its calls once the engine is gone (with what they must answer), and
// letting it go.
struct Held {
    // Runs the calls made after the engine is gone, with EXPECTs on what each must answer.
    std::function<void()> use;
    std::function<void()> drop;
};

struct Kind {
    const char* name;
    // Builds the holder on the still-living engine and returns how to use and drop it.
    std::function<Held(OutlivingHolders&)> take;
};

enum class Act { Drop, UseThenDrop };

struct Row {
    Kind kind;
    Act act;
};

std::ostream& operator<<(std::ostream& out, const Row& row)
{
    return out << row.kind.name << (row.act == Act::Drop ? ", dropped" : ", used then dropped");
}

class OutlivingHolders : public testsupport::DirectorFixture,
                         public ::testing::WithParamInterface<Row> {
protected:
    void SetUp() override
    {
        DirectorFixture::SetUp();
        music_ = dir_.path + "/music.wav";
        held_ = dir_.path + "/held.wav";
        other_ = dir_.path + "/other.wav";
        // The message only matters here: if the first signal cannot be made, the tool is taken to
        // be missing.
        ASSERT_TRUE(audiotest::makeSignal(music_, 2, 22050, 0.1)) << "sox is needed";
        ASSERT_TRUE(audiotest::makeSignal(held_, 1, 22050, 0.3));
        ASSERT_TRUE(audiotest::makeSignal(other_, 2, 44100, 0.2));
        // Solo-ambient mode, so that playBackgroundMusic actually plays the music instead of only
        // loading it.
        SDAudioManager::configure(SDAudioManager::kModeSoloAmbient);
    }
    void TearDown() override
    {
        // The facade is ended before the manager, and the mode is put back to ambient so the next
        // test starts in the default mode.
        SimpleAudioEngineImpl::end();
        SDAudioManager::end();
        SDAudioManager::configure(SDAudioManager::kModeAmbient);
        DirectorFixture::TearDown();
    }

public:
    // Read through the shared manager on each call, not cached.
    SDSoundEngine* engine() { return SDAudioManager::sharedManager()->soundEngine(); }

    audiotest::TempDir dir_;
    std::string music_;
    std::string held_;
    std::string other_;
};

// After the end, a reserved source behaves like an empty one. Play is refused, looping stays false
// even after setLooping(true), pitch and pan read 0, the duration is negative and the source id is
// 0. The final play checks that toggling mute and enable did not revive it.
void useReservedSource(const std::shared_ptr<SDSoundSource>& source)
{
    EXPECT_FALSE(source->play());
    EXPECT_FALSE(source->isPlaying());
    source->stop();
    source->pause();
    source->rewind();
    source->setPitch(1.5f);
    source->setGain(0.5f);
    source->setPan(-0.5f);
    source->setLooping(true);
    source->setNumberOfLoops(2);
    EXPECT_FALSE(source->setSoundId(0));
    EXPECT_FALSE(source->looping());
    EXPECT_EQ(source->pitch(), 0.0f);
    EXPECT_EQ(source->pan(), 0.0f);
    EXPECT_LT(source->durationInSeconds(), 0.0f);
    EXPECT_EQ(source->sourceId(), 0u);
    source->setMute(true);
    source->setMute(false);
    source->setEnabled(false);
    source->setEnabled(true);
    EXPECT_FALSE(source->play());
}

// Wrapping the shared_ptr in a second shared_ptr lets drop release the source at that moment.
// Otherwise the copies captured in both std::functions would keep it alive until Held itself is
// destroyed at the end of the test.
Held holdReserved(std::shared_ptr<SDSoundSource> source)
{
    EXPECT_NE(source, nullptr);
    EXPECT_TRUE(source->play());
    auto kept = std::make_shared<std::shared_ptr<SDSoundSource>>(std::move(source));
    return {[kept] { useReservedSource(*kept); }, [kept] { kept->reset(); }};
}

const Kind kKinds[] = {
    {"a source reserved for a sound",
     [](OutlivingHolders& t) {
         SDSoundEngine* engine = t.engine();
         EXPECT_TRUE(engine->loadBuffer(0, t.held_));
         // Reserves a source for the sound just loaded into slot 0.
         return holdReserved(engine->soundSourceForSound(0, 0));
     }},
    {"a source reserved for a file",
     [](OutlivingHolders& t) {
         return holdReserved(SimpleAudioEngineImpl::sharedEngine()->soundSourceForFile(t.held_));
     }},
    {"a long source the caller made",
     [](OutlivingHolders& t) {
         // A unique_ptr inside a shared_ptr, for the same reason as in holdReserved: drop's reset
         // destroys the source itself, not just one reference to it.
         auto source = std::make_shared<std::unique_ptr<SDLongAudioSource>>(
             new SDLongAudioSource(t.engine()));
         (*source)->load(t.held_);
         (*source)->setNumberOfLoops(-1);
         EXPECT_TRUE((*source)->play());
         // Copied so that use does not reach back into the fixture.
         std::string other = t.other_;
         Held held;
         held.use = [source, other] {
             SDLongAudioSource& s = **source;
             EXPECT_FALSE(s.isPlaying());
             EXPECT_FALSE(s.play());
             s.pause();
             s.resume();
             s.stop();
             s.rewind();
             s.setVolume(0.5f);
             s.setMute(true);
             s.setNumberOfLoops(1);
             // An interruption's begin and end on a source with no engine must be harmless calls.
             s.audioPlayerBeginInterruption();
             s.audioPlayerEndInterruption(true);
             EXPECT_FALSE(s.isPlaying());
             s.load(other);  // another file, on no engine
             EXPECT_FALSE(s.play());
             EXPECT_FALSE(s.isPlaying());
             s.setEnabled(false);
         };
         held.drop = [source] { source->reset(); };
         return held;
     }},
    {"a player the caller made",
     [](OutlivingHolders& t) {
         std::shared_ptr<LongAudioPlayer> player(
             LongAudioPlayer::open(t.engine(), t.held_, nullptr).release());
         EXPECT_NE(player, nullptr);
         player->setNumberOfLoops(-1);
         EXPECT_TRUE(player->play());
         auto kept = std::make_shared<std::shared_ptr<LongAudioPlayer>>(std::move(player));
         Held held;
         held.use = [kept] {
             LongAudioPlayer& p = **kept;
             EXPECT_FALSE(p.isPlaying());
             EXPECT_FALSE(p.play());
             EXPECT_FALSE(p.isPlaying());
             p.pause();
             p.setGain(0.5f);
             p.setNumberOfLoops(0);
             p.stop();
             // Giving up and then restoring the device must fail quietly once no engine is left.
             p.releaseDevice();
             EXPECT_FALSE(p.restoreDevice(true));
             EXPECT_FALSE(p.play());
             EXPECT_FALSE(p.isPlaying());
         };
         held.drop = [kept] { kept->reset(); };
         return held;
     }},
    {"a fader of the engine's gain the caller made",
     [](OutlivingHolders& t) {
         auto fader = std::make_shared<std::unique_ptr<SDSoundEngineFader>>(
             new SDSoundEngineFader(t.engine(), SDFloatInterpolator::kLinear, 1.0f, 0.0f));
         (*fader)->modify(0.5f);
         Held held;
         held.use = [fader] {
             SDSoundEngineFader& f = **fader;
             f.setStopTargetWhenComplete(true);
             f.modify(0.25f);
             f.modify(1.0f);  // the end, which stops the target
         };
         held.drop = [fader] { fader->reset(); };
         return held;
     }},
    {"a buffer manager the caller made",
     [](OutlivingHolders& t) {
         auto buffers = std::make_shared<std::unique_ptr<SDBufferManager>>(
             new SDBufferManager(t.engine()));
         // Any index of 0 or more means the file was loaded into a buffer.
         EXPECT_GE((*buffers)->bufferForFile(t.held_, true), 0);
         std::string held = t.held_;
         std::string other = t.other_;
         Held kept;
         kept.use = [buffers, held, other] {
             SDBufferManager& b = **buffers;
             // Once the engine is gone, a new file and the file already loaded both answer -1.
             EXPECT_EQ(b.bufferForFile(other, true), -1);
             EXPECT_EQ(b.bufferForFile(held, false), -1);
             b.releaseBufferForFile(held);
         };
         kept.drop = [buffers] { buffers->reset(); };
         return kept;
     }},
};

TEST_P(OutlivingHolders, CallerKeepsWhatItMadeOnTheEngineAfterAListenerEndsTheAudio)
{
    const Row& row = GetParam();
    Held held = row.kind.take(*this);
    // Static, because the listener is a capture-less function taking only void*. It is reset at
    // the start of each row, since the static outlives the rows.
    static bool ended = false;
    ended = false;
    // This listener is what makes the holder outlive the engine: it ends the manager from inside
    // the end report.
    SDAudioManager::sharedManager()->setBackgroundMusicCompletionListener(nullptr, [](void*) {
        SDAudioManager::end();
        ended = true;
    });
    // Not looped, so the music reaches its end and triggers the listener.
    SimpleAudioEngineImpl::sharedEngine()->playBackgroundMusic(music_, false);
    // Ticks until the music's end comes, a millisecond apart: the refill thread that finds the
    // end wakes a few times a second, later on a loaded machine.
    ASSERT_TRUE(testsupport::tickUntil(*director->getScheduler(), [] { return ended; },
                                       std::chrono::milliseconds(1)));
    if (row.act == Act::UseThenDrop) {
        held.use();
    }
    held.drop();
    // The audio made afresh plays on.
    SimpleAudioEngineImpl* facade = SimpleAudioEngineImpl::sharedEngine();
    // sharedEngine builds a new facade and engine after the end. Any answer below kSDPlayRefused
    // counts as played.
    EXPECT_LT(facade->playEffect(held_, false), SDSoundEngine::kSDPlayRefused);
}

// Two rows per kind, the drop-only row first.
std::vector<Row> everyRow()
{
    std::vector<Row> rows;
    for (const Kind& kind : kKinds) {
        rows.push_back({kind, Act::Drop});
        rows.push_back({kind, Act::UseThenDrop});
    }
    return rows;
}

// Test names may hold only letters, digits and underscores, so every other character becomes '_'.
// The unsigned char cast keeps isalnum defined for negative chars. For example, "a source reserved
// for a sound" with Drop becomes "a_source_reserved_for_a_sound_dropped".
std::string rowName(const ::testing::TestParamInfo<Row>& info)
{
    std::string name;
    for (const char* c = info.param.kind.name; *c != '\0'; ++c) {
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    }
    return name + (info.param.act == Act::Drop ? "_dropped" : "_used");
}

INSTANTIATE_TEST_SUITE_P(EveryHolder, OutlivingHolders, ::testing::ValuesIn(everyRow()),
                         rowName);

}  // namespace outliving

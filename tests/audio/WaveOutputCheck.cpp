#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/AudioData.h"
#include "engine/audio/AudioOutputPause.h"
#include "engine/audio/SDLongAudioSource.h"
#include "engine/audio/SDSoundEngine.h"
#include "tests/audio/OutputWait.h"
#include "tests/audio/ToolMadeAudio.h"
#include "tests/audio/WaveCapture.h"
#include "tests/audio/WaveBuilder.h"
#include "tests/support/DirectorFixture.h"
#include "tests/support/Waiting.h"

// What the sound engine really mixes, as OpenAL Soft's wave output writes it: 16-bit mono at
// 44.1 kHz into a FIFO that the test reads while the engine plays. OpenAL Soft's wave writer,
// once paused, writes on over the start of a seekable file; a FIFO cannot seek, so every frame
// mixed arrives in order and a paused output simply adds none.

namespace {

using engine::audio::AudioData;
using engine::audio::AudioOutputPause;
using engine::audio::SDLongAudioSource;
using engine::audio::SDLongAudioSourceDelegate;
using engine::audio::SDSoundEngine;

constexpr int kRate = audiotest::kCaptureRate;
constexpr int kLengthSlack = 64;     // frames a heard sound may differ from its buffer
// Frames of quiet that end a heard stretch of music: a sine whose gain OpenAL ramps down has
// longer quiet stretches about its zero crossings.
constexpr size_t kMusicQuietGap = 512;

std::string fifo()
{
    return audiotest::waveOutputFolder() + "/output.wav";
}

// Runs before main and so before OpenAL reads its configuration.
const bool kWaveOutput =
    mkfifo(fifo().c_str(), 0600) == 0 &&
    audiotest::useWaveOutput(
        fifo(), "channels=mono\nsample-type=int16\nfrequency=" + std::to_string(kRate) + "\n");

using Capture = audiotest::FifoCapture;
using audiotest::Stretch;
using audiotest::heard;
using audiotest::samplesOf;
using audiotest::tone;

class WaveOutput : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(kWaveOutput);
        engine_.reset(new SDSoundEngine());
        ASSERT_TRUE(engine_->functioning()) << "OpenAL's wave output should open";
        ASSERT_LE(engine_->outputSecondsUntilRest(), AudioOutputPause::kRestAfterSeconds)
            << "nothing plays yet";
    }

    void load(int soundId, const std::vector<int16_t>& frames)
    {
        ASSERT_TRUE(engine_->loadBufferFromData(soundId, frames.data(),
                                                engine::audio::kFormatMono16,
                                                static_cast<int>(frames.size() * 2), kRate));
    }

    void play(int soundId)
    {
        ASSERT_NE(engine_->playSound(soundId, 0, 1.0f, 0.0f, 1.0f, false),
                  SDSoundEngine::kSDNoSource);
        EXPECT_FALSE(engine_->outputPaused());
    }

    // Closes the device, which ends the capture.
    const std::vector<uint8_t>& captured()
    {
        engine_.reset();
        return capture_.finish();
    }

    // Two tones, 0.25 s and 0.5 s long, with the pause between them that `between` makes; both
    // must be heard whole. The frames of silence mixed between them, or 0 when they were not heard
    // as two whole sounds.
    size_t silenceMixedBetweenTwoSounds(const std::function<void()>& between)
    {
        const std::vector<int16_t> first = tone(0.25);
        const std::vector<int16_t> second = tone(0.5);
        load(0, first);
        load(1, second);
        play(0);
        between();
        play(1);
        EXPECT_TRUE(audiotest::waitForOutputRest(*engine_));

        const std::vector<Stretch> stretches = heard(captured());
        EXPECT_EQ(stretches.size(), 2u);
        if (stretches.size() != 2u) {
            return 0;
        }
        EXPECT_NEAR(static_cast<double>(stretches[0].length), first.size(), kLengthSlack);
        EXPECT_NEAR(static_cast<double>(stretches[1].length), second.size(), kLengthSlack);
        return stretches[1].start - (stretches[0].start + stretches[0].length);
    }

    Capture capture_{fifo()};  // reading before the engine opens the device
    std::unique_ptr<SDSoundEngine> engine_;
};

// The player thinks for two seconds between moves: the output runs on through the silence, so
// the next sound is mixed at once, whole, and sits in the output as far from the first as it
// was played.
TEST_F(WaveOutput, ASoundAfterSecondsOfSilenceIsHeardWholeAndOnTime)
{
    const size_t silence = silenceMixedBetweenTwoSounds([this] {
        // An output that rested meanwhile would have mixed only its last sound's tail before
        // resting, and never this much silence.
        ASSERT_TRUE(capture_.waitFor([](const audiotest::Progress& mixed) {
            return mixed.quietSinceHeard() >= kRate * 7 / 4;
        })) << "1.75 s of silence mixed after the first sound";
        EXPECT_FALSE(engine_->outputPaused()) << "the output rested within seconds of silence";
    });
    EXPECT_GT(silence, static_cast<size_t>(1.5 * kRate));
}

TEST_F(WaveOutput, ASoundAfterTheOutputRestedPlaysWholeAndTheRestIsNotMixed)
{
    const size_t silence = silenceMixedBetweenTwoSounds([this] {
        ASSERT_TRUE(audiotest::waitForOutputRest(*engine_));
        std::this_thread::sleep_for(std::chrono::seconds(1));
    });
    // The output rested through the last second, so the second sound follows the first by
    // about the silence before the rest only.
    EXPECT_GT(silence, 0u);
    EXPECT_LT(silence, static_cast<size_t>((AudioOutputPause::kRestAfterSeconds + 0.5) * kRate));
}

// Each sound starts about when the output would come to rest after the one before: just
// before the watcher looks, just after it paused the output, and as it does.
TEST_F(WaveOutput, ASoundStartedAsTheOutputComesToRestPlaysWhole)
{
    const std::vector<int16_t> sound = tone(0.1);
    load(0, sound);
    const double offsets[] = {-0.02, -0.005, 0.0, 0.002, 0.005, 0.01, 0.02, 0.05};
    for (double offset : offsets) {
        play(0);
        std::this_thread::sleep_for(
            std::chrono::duration<double>(0.1 + AudioOutputPause::kRestAfterSeconds + offset));
    }
    ASSERT_TRUE(audiotest::waitForOutputRest(*engine_));

    const std::vector<Stretch> stretches = heard(captured());
    ASSERT_EQ(stretches.size(), std::size(offsets));
    for (const Stretch& stretch : stretches) {
        EXPECT_NEAR(static_cast<double>(stretch.length), sound.size(), kLengthSlack);
    }
}

// Music on a long-audio channel of an engine of its own, as it is mixed, with a director whose
// scheduler carries the channel's end report to this (the main) thread.
class MusicHeard : public testsupport::DirectorFixture, public SDLongAudioSourceDelegate {
protected:
    void SetUp() override
    {
        DirectorFixture::SetUp();
        ASSERT_TRUE(kWaveOutput);
        ASSERT_TRUE(audiotest::makeSignal(music_, 1, kRate, kMusicSeconds, 0.5))
            << "sox writes the music";
    }

    void sdAudioSourceDidFinishPlaying(SDLongAudioSource* source) override
    {
        ++reports_;
        reportedOnMainThread_ = reportedOnMainThread_ && std::this_thread::get_id() == mainThread_;
        playingAtReport_ = playingAtReport_ || source->isPlaying();
    }

    // Plays the file on a channel, runs `during` once a quarter of a second of it has been mixed,
    // then lets it play to its end (reported through the scheduler) and answers what was mixed.
    std::vector<int16_t> hear(const std::string& path,
                              const std::function<void(SDSoundEngine&, SDLongAudioSource&)>& during,
                              int64_t loops = 0)
    {
        Capture capture(fifo());
        {
            SDSoundEngine engine;
            EXPECT_TRUE(engine.functioning());
            SDLongAudioSource channel(&engine);
            channel.setDelegate(this);
            channel.load(path);
            channel.setNumberOfLoops(loops);
            EXPECT_TRUE(channel.play());
            EXPECT_TRUE(channel.isPlaying());
            capture_ = &capture;
            EXPECT_TRUE(capture.waitFor([](const audiotest::Progress& mixed) {
                return mixed.sinceFirstHeard() >= kQuarter;
            })) << "a quarter second of it is mixed";
            during(engine, channel);
            capture_ = nullptr;
            EXPECT_TRUE(testsupport::tickUntil(
                *director->getScheduler(), [this] { return reports_ > 0; },
                std::chrono::milliseconds(1)))
                << "the end is reported";
            EXPECT_FALSE(channel.isPlaying());
        }
        return samplesOf(capture.finish());
    }

    // Inside `during`: waits until a quarter of a second of silence has been mixed since the
    // music fell quiet (paused, muted or taken off the device), the mixer's own time.
    void waitForAQuarterOfSilence()
    {
        ASSERT_NE(capture_, nullptr);
        EXPECT_TRUE(capture_->waitFor([](const audiotest::Progress& mixed) {
            return mixed.quietSinceHeard() >= kQuarter;
        })) << "a quarter second of silence mixed";
    }

    std::vector<int16_t> hearMusic(
        const std::function<void(SDSoundEngine&, SDLongAudioSource&)>& during)
    {
        return hear(music_, during);
    }

    static constexpr double kMusicSeconds = 1.0;
    static constexpr size_t kMusicFrames = static_cast<size_t>(kMusicSeconds * kRate);
    static constexpr size_t kQuarter = kRate / 4;

    audiotest::TempDir files_;
    std::string music_ = files_.path + "/music.wav";
    const std::thread::id mainThread_ = std::this_thread::get_id();
    Capture* capture_ = nullptr;  // what hear() reads, while `during` runs
    int reports_ = 0;
    bool reportedOnMainThread_ = true;
    bool playingAtReport_ = false;
};

// The loudest frame of a stretch's first or last fifth.
int16_t peak(const std::vector<int16_t>& samples, const Stretch& stretch, bool last)
{
    const size_t part = stretch.length / 5;
    const size_t from = last ? stretch.start + stretch.length - part : stretch.start;
    int16_t loudest = 0;
    for (size_t i = from; i < from + part; ++i) {
        loudest = std::max<int16_t>(loudest, static_cast<int16_t>(std::abs(samples[i])));
    }
    return loudest;
}

// What the effects are told reaches none of the music: it plays on, whole and as loud.
TEST_F(MusicHeard, NothingDoneToTheEffectsReachesTheMusic)
{
    struct Case {
        const char* name;
        std::function<void(SDSoundEngine&)> action;
    } cases[] = {
        {"stop all sounds", [](SDSoundEngine& e) { e.stopAllSounds(); }},
        {"pause all sounds", [](SDSoundEngine& e) { e.pauseAllSounds(); }},
        {"effects volume 0", [](SDSoundEngine& e) { e.setMasterGain(0.0f); }},
        {"engine muted", [](SDSoundEngine& e) { e.setMute(true); }},
        {"engine disabled", [](SDSoundEngine& e) { e.setEnabled(false); }},
        {"group silenced", [](SDSoundEngine& e) { e.setSourceGroupEnabled(0, true); }},
        {"group stopped", [](SDSoundEngine& e) { e.stopSourceGroup(0); }},
        {"groups defined", [](SDSoundEngine& e) { EXPECT_TRUE(e.defineSourceGroups({2, 30})); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reports_ = 0;
        const std::vector<int16_t> samples =
            hearMusic([&](SDSoundEngine& engine, SDLongAudioSource& channel) {
                c.action(engine);
                EXPECT_TRUE(channel.isPlaying());
            });
        const std::vector<Stretch> stretches = heard(samples, kMusicQuietGap);
        ASSERT_EQ(stretches.size(), 1u);
        EXPECT_NEAR(static_cast<double>(stretches[0].length), kMusicFrames, kLengthSlack);
        EXPECT_GT(peak(samples, stretches[0], true), peak(samples, stretches[0], false) * 0.9);
        EXPECT_EQ(reports_, 1);
    }
}

// Paused, or its device gone while the session is interrupted, the music is silent (resuming
// every effect does not start it) and then plays on from where it was: all of it is heard,
// once, in two parts with the silence between.
TEST_F(MusicHeard, PausedOrInterruptedMusicPlaysOnFromWhereItWas)
{
    struct Case {
        const char* name;
        std::function<void(SDSoundEngine&, SDLongAudioSource&)> stop;
        std::function<void(SDLongAudioSource&)> start;
    } cases[] = {
        {"paused, then all effects resumed",
         [](SDSoundEngine& e, SDLongAudioSource& c) {
             c.pause();
             e.resumeAllSounds();
         },
         [](SDLongAudioSource& c) { c.resume(); }},
        {"interrupted", [](SDSoundEngine&, SDLongAudioSource& c) { c.audioPlayerBeginInterruption(); },
         [](SDLongAudioSource& c) { c.audioPlayerEndInterruption(true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reports_ = 0;
        const std::vector<int16_t> samples =
            hearMusic([&](SDSoundEngine& engine, SDLongAudioSource& channel) {
                c.stop(engine, channel);
                waitForAQuarterOfSilence();
                EXPECT_FALSE(channel.isPlaying());
                c.start(channel);
                EXPECT_TRUE(channel.isPlaying());
            });
        const std::vector<Stretch> stretches = heard(samples, kMusicQuietGap);
        ASSERT_EQ(stretches.size(), 2u);
        EXPECT_NEAR(static_cast<double>(stretches[0].length + stretches[1].length), kMusicFrames,
                    2 * kLengthSlack);
        EXPECT_GT(stretches[1].start - (stretches[0].start + stretches[0].length), kQuarter / 2)
            << "silent while paused";
        EXPECT_EQ(reports_, 1);
    }
}

// Muted, the music goes on unheard; its volume scales it; rewound, it starts again from the
// start, so the whole file follows the quarter second already heard.
TEST_F(MusicHeard, MuteVolumeAndRewindAreHeard)
{
    std::vector<int16_t> samples =
        hearMusic([this](SDSoundEngine&, SDLongAudioSource& channel) {
            channel.setMute(true);
            waitForAQuarterOfSilence();
            EXPECT_TRUE(channel.isPlaying());
            channel.setMute(false);
        });
    std::vector<Stretch> stretches = heard(samples, kMusicQuietGap);
    ASSERT_EQ(stretches.size(), 2u) << "muted";
    EXPECT_NEAR(static_cast<double>(stretches[1].start + stretches[1].length - stretches[0].start),
                kMusicFrames, 2 * kLengthSlack)
        << "the music went on while muted";
    EXPECT_LT(stretches[0].length + stretches[1].length, kMusicFrames - kQuarter / 2);

    reports_ = 0;
    samples = hearMusic([](SDSoundEngine&, SDLongAudioSource& channel) { channel.setVolume(0.25f); });
    stretches = heard(samples, kMusicQuietGap);
    ASSERT_EQ(stretches.size(), 1u) << "volume";
    EXPECT_NEAR(static_cast<double>(stretches[0].length), kMusicFrames, kLengthSlack);
    const double ratio = static_cast<double>(peak(samples, stretches[0], true)) /
                         peak(samples, stretches[0], false);
    EXPECT_NEAR(ratio, 0.25, 0.03);

    reports_ = 0;
    samples = hearMusic([](SDSoundEngine&, SDLongAudioSource& channel) {
        EXPECT_TRUE(channel.rewind());
    });
    stretches = heard(samples, kMusicQuietGap);
    ASSERT_FALSE(stretches.empty()) << "rewound";
    size_t total = 0;
    for (const Stretch& stretch : stretches) {
        total += stretch.length;
    }
    EXPECT_GT(total, kMusicFrames + kQuarter / 2);
    EXPECT_LT(total, 2 * kMusicFrames);
    EXPECT_EQ(reports_, 1);
}

// A channel told to loop twice plays its file three times, back to back, and reports the end
// once, after the third, on the main thread.
TEST_F(MusicHeard, ALoopCountOfTwoIsHeardThreeTimesAndItsEndReportedOnce)
{
    // A tone, then as much quiet: each play is heard apart.
    const std::vector<int16_t> sound = tone(0.1);
    std::vector<int16_t> frames(sound);
    frames.resize(sound.size() * 2, 0);
    audiotest::WaveShape shape;
    shape.frequency = kRate;
    shape.frames = static_cast<uint32_t>(frames.size());
    std::vector<uint8_t> image = audiotest::buildWave(shape);
    std::memcpy(image.data() + image.size() - frames.size() * 2, frames.data(), frames.size() * 2);
    const std::string path = files_.write("loops.wav", image);

    const std::vector<Stretch> stretches =
        heard(hear(path, [](SDSoundEngine&, SDLongAudioSource&) {}, 2));
    ASSERT_EQ(stretches.size(), 3u);
    for (size_t i = 0; i < stretches.size(); ++i) {
        EXPECT_NEAR(static_cast<double>(stretches[i].length), sound.size(), kLengthSlack);
        if (i > 0) {
            EXPECT_NEAR(static_cast<double>(stretches[i].start - stretches[i - 1].start),
                        frames.size(), kLengthSlack);
        }
    }
    for (int i = 0; i < 10; ++i) {
        director->getScheduler()->update(0.0f);
    }
    EXPECT_EQ(reports_, 1);
    EXPECT_TRUE(reportedOnMainThread_);
    EXPECT_FALSE(playingAtReport_);
}

// Music written by sox (Ogg Vorbis) and by lame (MP3) plays on the channel, all of it.
TEST_F(MusicHeard, OggAndMp3MadeByTheirToolsPlay)
{
    for (const char* extension : {"ogg", "mp3"}) {
        SCOPED_TRACE(extension);
        reports_ = 0;
        const std::string path = files_.path + "/music." + extension;
        ASSERT_TRUE(audiotest::encode(music_, path));
        const std::vector<Stretch> stretches =
            heard(hear(path, [](SDSoundEngine&, SDLongAudioSource&) {}), kMusicQuietGap);
        ASSERT_EQ(stretches.size(), 1u);
        // The encoders pad the start and end with some silence.
        EXPECT_NEAR(static_cast<double>(stretches[0].length), kMusicFrames, 2048);
        EXPECT_EQ(reports_, 1);
    }
}

// A track played to its end and then rewritten in place (the same file, now FLAC and four times
// as long) is heard whole when its name is loaded and played again: not read on through the
// decoder opened on the old bytes.
TEST_F(MusicHeard, ATrackRewrittenInPlaceIsHeardAsItIsNow)
{
    const std::string track = files_.path + "/track.wav";
    ASSERT_TRUE(audiotest::makeSignal(track, 1, kRate, 0.25, 0.5));
    const std::string flac = files_.path + "/longer.flac";
    ASSERT_TRUE(audiotest::encode(music_, flac));
    const std::vector<uint8_t> longer = audiotest::fileBytes(flac);
    Capture capture(fifo());
    {
        SDSoundEngine engine;
        ASSERT_TRUE(engine.functioning());
        SDLongAudioSource channel(&engine);
        channel.setDelegate(this);
        for (int play = 1; play <= 2; ++play) {
            SCOPED_TRACE(play);
            channel.load(track);
            const size_t playedAt = capture.progress().frames;
            ASSERT_TRUE(channel.play());
            ASSERT_TRUE(testsupport::tickUntil(
                *director->getScheduler(), [&] { return reports_ == play; },
                std::chrono::milliseconds(1)));
            // The plays are heard apart only once the mixer has mixed silence after this one:
            // a mixer that runs late mixes the next play right after it.
            ASSERT_TRUE(capture.waitFor([playedAt](const audiotest::Progress& mixed) {
                return mixed.heard && mixed.lastLoud >= playedAt &&
                       mixed.quietSinceHeard() >= 2 * kMusicQuietGap;
            }));
            std::ofstream(track, std::ios::binary | std::ios::trunc)
                .write(reinterpret_cast<const char*>(longer.data()),
                       static_cast<long>(longer.size()));
        }
    }
    const std::vector<Stretch> stretches = heard(samplesOf(capture.finish()), kMusicQuietGap);
    ASSERT_EQ(stretches.size(), 2u);
    EXPECT_NEAR(static_cast<double>(stretches[0].length), kQuarter, kLengthSlack);
    EXPECT_NEAR(static_cast<double>(stretches[1].length), kMusicFrames, kLengthSlack);
}

// An Ogg Vorbis file, loaded by the engine from its path as an effect is, is heard once and
// whole: as long as the signal sox encoded.
TEST_F(WaveOutput, AnOggFileIsHeardForItsWholeLength)
{
    audiotest::TempDir files;
    const std::string wave = files.path + "/tone.wav";
    const std::string ogg = files.path + "/tone.ogg";
    ASSERT_TRUE(audiotest::makeSignal(wave, 1, kRate, 0.3));
    ASSERT_TRUE(audiotest::encode(wave, ogg));
    ASSERT_TRUE(engine_->loadBuffer(0, ogg));
    play(0);
    ASSERT_TRUE(audiotest::waitForOutputRest(*engine_));

    const std::vector<Stretch> stretches = heard(captured());
    ASSERT_EQ(stretches.size(), 1u);
    EXPECT_NEAR(static_cast<double>(stretches[0].length), 0.3 * kRate, kLengthSlack);
}

}  // namespace

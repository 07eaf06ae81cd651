/*
 * Implements the facade as a lazily made singleton that forwards each call to
 * SimpleAudioEngineImpl. Calls that take a file path resolve it through FileUtils and bring the
 * platform side up with startedEngine(). All other calls go through runningEngine(), which gives
 * null until then, so before the first file call they do nothing and queries give their defaults.
 * end() deletes the facade and ends the platform side only if it was started, then clears both
 * globals so the next use starts afresh. Volumes are clamped here before they are forwarded.
 */
#include "engine/audio/SimpleAudioEngine.h"

#include <algorithm>
#include <new>
#include <string>

#include "engine/audio/SimpleAudioEngineImpl.h"
#include "engine/platform/FileUtils.h"

namespace engine {
namespace audio {

namespace {

// Made by getInstance and deleted by end().
SimpleAudioEngine* gFacade = nullptr;  // owned
// Set by the first call that names a file and cleared only by end().
bool gStarted = false;                 // the platform side has been brought up

// Brings the platform side up for an operation that names a file.
SimpleAudioEngineImpl* startedEngine()
{
    // The flag is set before the shared engine is fetched, so every later non-file call reaches
    // it.
    gStarted = true;
    return SimpleAudioEngineImpl::sharedEngine();
}

// The platform side, or null while it was never started.
SimpleAudioEngineImpl* runningEngine()
{
    // sharedEngine is not called while the flag is false, so queries and stops never create the
    // platform side.
    return gStarted ? SimpleAudioEngineImpl::sharedEngine() : nullptr;
}

// The file layer's search (bundle, search paths, resolution folders), wherever the program was
// started from; a name it cannot find gives "", which the platform side refuses to load.
std::string fullPath(const char* filePath)
{
    // A null path gives "" without consulting FileUtils.
    return filePath == nullptr ? std::string()
                               : FileUtils::getInstance()->fullPathForFilename(filePath);
}

float clampVolume(float volume)
{
    // For example, 1.5 gives 1.0 and -0.2 gives 0.0; a NaN also ends as 0.0, because std::max
    // returns its first argument when the comparison fails.
    return std::min(1.0f, std::max(0.0f, volume));
}

}  // namespace

SimpleAudioEngine* SimpleAudioEngine::getInstance()
{
    if (gFacade == nullptr) {
        // With nothrow, a failed allocation leaves gFacade null, and the next call tries again.
        gFacade = new (std::nothrow) SimpleAudioEngine();
    }
    return gFacade;
}

void SimpleAudioEngine::end()
{
    // The facade goes first; a later getInstance makes a fresh one.
    delete gFacade;
    gFacade = nullptr;
    // Checking the flag keeps end() from creating the platform side only to end it.
    if (gStarted) {
        SimpleAudioEngineImpl::end();
    }
    gStarted = false;
}

SimpleAudioEngine::~SimpleAudioEngine() = default;

void SimpleAudioEngine::preloadBackgroundMusic(const char* filePath)
{
    std::string path = fullPath(filePath);
    // Even an empty path brings the platform side up.
    startedEngine()->preloadBackgroundMusic(path);
}

void SimpleAudioEngine::playBackgroundMusic(const char* filePath, bool loop)
{
    std::string path = fullPath(filePath);
    startedEngine()->playBackgroundMusic(path, loop);
}

void SimpleAudioEngine::stopBackgroundMusic()
{
    if (SimpleAudioEngineImpl* engine = runningEngine()) {
        engine->stopBackgroundMusic();
    }
}

void SimpleAudioEngine::pauseBackgroundMusic()
{
    if (SimpleAudioEngineImpl* engine = runningEngine()) {
        engine->pauseBackgroundMusic();
    }
}

void SimpleAudioEngine::resumeBackgroundMusic()
{
    if (SimpleAudioEngineImpl* engine = runningEngine()) {
        engine->resumeBackgroundMusic();
    }
}

void SimpleAudioEngine::rewindBackgroundMusic()
{
    if (SimpleAudioEngineImpl* engine = runningEngine()) {
        engine->rewindBackgroundMusic();
    }
}

bool SimpleAudioEngine::willPlayBackgroundMusic()
{
    SimpleAudioEngineImpl* engine = runningEngine();
    return engine != nullptr && engine->willPlayBackgroundMusic();
}

bool SimpleAudioEngine::isBackgroundMusicPlaying()
{
    SimpleAudioEngineImpl* engine = runningEngine();
    return engine != nullptr && engine->isBackgroundMusicPlaying();
}

float SimpleAudioEngine::getBackgroundMusicVolume()
{
    SimpleAudioEngineImpl* engine = runningEngine();
    // 0.0 before the platform side has started.
    return engine != nullptr ? engine->backgroundMusicVolume() : 0.0f;
}

void SimpleAudioEngine::setBackgroundMusicVolume(float volume)
{
    if (SimpleAudioEngineImpl* engine = runningEngine()) {
        engine->setBackgroundMusicVolume(clampVolume(volume));
    }
}

float SimpleAudioEngine::getEffectsVolume()
{
    SimpleAudioEngineImpl* engine = runningEngine();
    return engine != nullptr ? engine->effectsVolume() : 0.0f;
}

void SimpleAudioEngine::setEffectsVolume(float volume)
{
    if (SimpleAudioEngineImpl* engine = runningEngine()) {
        engine->setEffectsVolume(clampVolume(volume));
    }
}

unsigned int SimpleAudioEngine::playEffect(const char* filePath, bool loop, float pitch, float pan,
                                           float gain)
{
    std::string path = fullPath(filePath);
    // The id from the platform side is returned unchanged, refusal codes included.
    return startedEngine()->playEffect(path, loop, pitch, pan, gain);
}

void SimpleAudioEngine::pauseEffect(unsigned int soundId)
{
    if (SimpleAudioEngineImpl* engine = runningEngine()) {
        engine->pauseEffect(soundId);
    }
}

void SimpleAudioEngine::pauseAllEffects()
{
    if (SimpleAudioEngineImpl* engine = runningEngine()) {
        engine->pauseAllEffects();
    }
}

void SimpleAudioEngine::resumeEffect(unsigned int soundId)
{
    if (SimpleAudioEngineImpl* engine = runningEngine()) {
        engine->resumeEffect(soundId);
    }
}

void SimpleAudioEngine::resumeAllEffects()
{
    if (SimpleAudioEngineImpl* engine = runningEngine()) {
        engine->resumeAllEffects();
    }
}

void SimpleAudioEngine::stopEffect(unsigned int soundId)
{
    if (SimpleAudioEngineImpl* engine = runningEngine()) {
        engine->stopEffect(soundId);
    }
}

void SimpleAudioEngine::stopAllEffects()
{
    if (SimpleAudioEngineImpl* engine = runningEngine()) {
        engine->stopAllEffects();
    }
}

void SimpleAudioEngine::preloadEffect(const char* filePath)
{
    std::string path = fullPath(filePath);
    startedEngine()->preloadEffect(path);
}

void SimpleAudioEngine::unloadEffect(const char* filePath)
{
    if (SimpleAudioEngineImpl* engine = runningEngine()) {
        // The path is resolved the same way as for preloadEffect, so the buffer is looked up under
        // the same name.
        engine->unloadEffect(fullPath(filePath));
    }
}

}  // namespace audio
}  // namespace engine

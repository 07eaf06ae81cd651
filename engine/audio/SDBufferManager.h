#pragma once

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {
namespace audio {

class SDSoundEngine;

// Maps sound files (by full path) to buffer ids of the sound engine, one buffer per file;
// ids of released files are reused, last freed first.
class SDBufferManager {
public:
    static constexpr size_t kInitialCapacity = 64;

    explicit SDBufferManager(SDSoundEngine* soundEngine);

    // The file's buffer id, loading it when create is set; -1 when unknown or not loadable,
    // and for every file once the audio has ended.
    int bufferForFile(const std::string& filePath, bool create);
    void releaseBufferForFile(const std::string& filePath);

private:
    std::unordered_map<std::string, int> loadedBuffers_;
    std::vector<int> freedBuffers_;  // used as a stack
    SDSoundEngine* soundEngine_;  // weak: a listener may end the audio while one is kept
    std::function<bool()> engineLives_;
    int nextBufferId_ = 0;
};

}  // namespace audio
}  // namespace engine

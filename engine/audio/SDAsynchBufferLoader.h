#pragma once

#include <vector>

#include "engine/audio/SDSoundEngine.h"

namespace engine {
namespace audio {

// Loads a list of files into buffers on a thread of its own, reporting progress through the
// engine and posting kSDNAsynchLoadComplete at the end: on the frames' thread while a director
// runs, else on the loader's own thread (see AudioNotificationCenter::postFromAudioThread).
class SDAsynchBufferLoader {
public:
    SDAsynchBufferLoader(std::vector<SDBufferLoadRequest> loadRequests, SDSoundEngine* soundEngine);

    void main();

private:
    std::vector<SDBufferLoadRequest> loadRequests_;
    SDSoundEngine* soundEngine_;  // weak: the engine joins the loader before it goes
};

}  // namespace audio
}  // namespace engine

#include <gtest/gtest.h>

#include "engine/audio/SDAudioManager.h"
#include "engine/audio/SimpleAudioEngine.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

using namespace engine::audio;

namespace {

// Made before the sound, as the program's application object is, and ending the sound in its
// destructor: exit destroys what it finds in the reverse order of making, so this runs after
// everything the sound made for itself later (the notification registry, its lock).
struct EndsTheSoundAtExit {
    ~EndsTheSoundAtExit()
    {
        SimpleAudioEngine::end();
        SDAudioManager::end();
    }
};

// Runs the body in a child process that leaves through exit; the child's status.
template <class Body>
int exitStatusOf(Body body)
{
    const pid_t child = fork();
    if (child == 0) {
        body();
        std::exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

// The sound ended by a static destructor at exit, the audio manager's registrations still in
// place: the registry it takes them out of lives to the process's end, whatever the order exit
// destroys things in (a sanitizer build reports a use after free otherwise).
TEST(ExitOrder, SoundEndedByAStaticDestructorFindsItsRegistry)
{
    EXPECT_EQ(0, exitStatusOf([] {
                  static EndsTheSoundAtExit first;
                  ASSERT_NE(SDAudioManager::sharedManager(), nullptr);
                  SimpleAudioEngine::getInstance()->pauseAllEffects();
              }));
}

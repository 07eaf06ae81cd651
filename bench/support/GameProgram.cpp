/*
 * Picks the game program from PARVOLUX_BENCH_PROGRAM when set and non-empty, and lists null-audio
 * environment entries.
 */
#include "bench/support/GameProgram.h"

#include <cstdlib>

namespace benchsupport {

std::string gameProgram(const std::string& built)
{
    const char* chosen = std::getenv("PARVOLUX_BENCH_PROGRAM");
    return chosen != nullptr && *chosen != '\0' ? chosen : built;
}

std::vector<std::string> silentAudio()
{
    return {"ALSOFT_DRIVERS=null", "SDL_AUDIODRIVER=dummy"};
}

}  // namespace benchsupport

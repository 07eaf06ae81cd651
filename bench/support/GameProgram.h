#pragma once

#include <string>
#include <vector>

namespace benchsupport {

// The game program a benchmark runs: the one $PARVOLUX_BENCH_PROGRAM names (a release build,
// say), else the given one (the build the benchmark belongs to).
std::string gameProgram(const std::string& built);

// Environment entries that keep a program silent without a sound card: OpenAL's and SDL's null
// audio back-ends.
std::vector<std::string> silentAudio();

}  // namespace benchsupport

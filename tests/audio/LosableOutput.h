#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "tests/audio/WaveBuilder.h"
#include "tests/audio/WaveCapture.h"

// An output device that can go away and come back, on OpenAL Soft's wave output: it writes to a
// link that first leads to a FIFO. The test's reader of that FIFO stops reading, so OpenAL's
// next write fails and it reports the device lost, as when a sound server goes away; the link
// meanwhile leads nowhere, so no device can be opened, until it leads to a second FIFO with a
// reader: the device is back, and what plays then is read there. A program that includes this
// has its OpenAL set up so before main.

namespace audiotest {

inline std::string outputPath(const char* name)
{
    return waveOutputFolder() + "/" + name;
}

// Where the wave output writes from now on: "first", "second" (FIFOs), or a path that leads
// nowhere ("absent/output.wav"), where no device can be opened.
// The new link is made beside the old one and renamed over it, in one step: between an unlink
// and a symlink, an OpenAL thread opening the device (the engine tries again now and then)
// would find the name free and make a plain file there.
inline void pointOutputAt(const char* name)
{
    const std::string next = outputPath("output.wav.next");
    unlink(next.c_str());
    ASSERT_EQ(symlink(outputPath(name).c_str(), next.c_str()), 0);
    ASSERT_EQ(std::rename(next.c_str(), outputPath("output.wav").c_str()), 0);
}

// Runs before main and so before OpenAL reads its configuration. OpenAL writes from a thread of
// its own; a write to a FIFO nobody reads must fail, not end the program.
inline const bool kLosableOutput =
    signal(SIGPIPE, SIG_IGN) != SIG_ERR && mkfifo(outputPath("first").c_str(), 0600) == 0 &&
    mkfifo(outputPath("second").c_str(), 0600) == 0 &&
    symlink(outputPath("first").c_str(), outputPath("output.wav").c_str()) == 0 &&
    useWaveOutput(outputPath("output.wav"), "channels=mono\nsample-type=int16\nfrequency=" +
                                                std::to_string(kCaptureRate) + "\n");

}  // namespace audiotest

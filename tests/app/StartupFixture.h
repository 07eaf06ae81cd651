#pragma once

#include "engine/platform/LaunchOptions.h"
#include "tests/support/DirectorFixture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

#include <functional>
#include <string>

namespace startuptest {

// The build's bundle.
std::string bundleDirectory();

// A director with a fake view, every writable folder under a fresh temporary one, the file
// layer pointed at it and at the build's bundle, the game booted, and every service starting
// afresh. Frames are run by hand.
class StartupFixture : public testsupport::DirectorFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // The boot sequence over the data folder (again).
    void boot();
    // The next run of the game over another data folder (another machine of the player's):
    // ends this run, points every writable folder there and boots.
    void startOn(const std::string& dataDir);
    // Runs frames, pausing for the workers, until done holds (no count of frames stands for
    // "long enough": a loaded machine or a sanitizer may slow the workers many times over).
    bool runUntil(const std::function<bool()>& done);
    // Drops every service's state so the next use reads the folder again (a new run), once
    // the statistics save that the game's services may have started is over.
    void resetServices();

    std::string documents() const;
    std::string cloudDocuments() const;

    testsupport::TempDir data;
    testsupport::LogCapture log;
    engine::LaunchOptions savedOptions;
};

}  // namespace startuptest

/*
 * Test fixture that, before each test, points the simulated device at the built bundle and at a
 * temporary data folder, then drops the localisation manager, user defaults and file utilities
 * singletons. Tests that derive from it therefore start from the bundle's own texts with nothing
 * written before.
 */
#pragma once

#include "engine/platform/FileUtils.h"
#include "engine/platform/LaunchOptions.h"
#include "engine/platform/UserDefault.h"
#include "engine/platform/linux/SimulatedDevice.h"
#include "game/data/LocalizeManager.h"
#include "tests/support/TempDir.h"
#include "tests/texts/ShippedTexts.h"

#include <gtest/gtest.h>

namespace textstest {

// The game's localisation manager over the built bundle, with a writable folder of its own.
class GameLocalisation : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine::LaunchOptions options;
        options.bundle = bundleDir();
        options.dataDir = data_.path();
        engine::SimulatedDevice::setOptions(options);
        // Dropped after the options are set, so no instance from an earlier test survives into
        // this one.
        resetSingletons();
    }

    void TearDown() override
    {
        // Dropped before the options are cleared, while they still name this test's folders.
        resetSingletons();
        engine::SimulatedDevice::setOptions(engine::LaunchOptions());
    }

private:
    static void resetSingletons()
    {
        LocalizeManager::destroyInstance();
        engine::UserDefault::destroyInstance();
        engine::FileUtils::destroyInstance();
    }

    // Gtest builds a new fixture for each test, so each test gets a fresh folder.
    testsupport::TempDir data_;
};

}  // namespace textstest

#pragma once

#include <gtest/gtest.h>

#include "engine/foundation/AutoreleasePool.h"
#include "engine/scene/FontFreeType.h"

namespace texttest {

constexpr const char* kLiberationSans =
    "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";

// Fonts made in a test are autoreleased into the fixture's pool and freed before the font
// library is shut down.
class FontTest : public testing::Test {
protected:
    void TearDown() override
    {
        pool_.clear();
        engine::FontFreeType::shutdownFreeType();
    }
    engine::AutoreleasePool pool_{"font tests"};
};

}  // namespace texttest

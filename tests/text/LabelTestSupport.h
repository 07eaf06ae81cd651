#pragma once

#include "engine/scene/FontAtlasCache.h"
#include "engine/scene/FontFreeType.h"
#include "tests/gl/RecorderDirectorTest.h"

namespace texttest {

// A director on a fake view with every GL call going to a recorder; the text caches are
// emptied after each test.
class LabelTest : public gltest::RecorderDirectorTest {};

}  // namespace texttest

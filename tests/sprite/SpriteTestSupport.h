#pragma once

#include "engine/foundation/Rect.h"
#include "tests/gl/RecorderDirectorTest.h"
#include "tests/support/TempDir.h"

#include <GLES2/gl2.h>

#include <cstdint>
#include <string>

namespace spritetest {

// The frames every generated sheet describes, in pixels of a 64 x 64 page.
struct FrameSpec {
    const char* name;
    engine::Rect rect;  // upright size
    bool rotated;
    float offsetX, offsetY;
    float sourceWidth, sourceHeight;
    uint32_t colour;  // 0xRRGGBBAA filling the frame's texels
};
extern const FrameSpec kSheetFrames[4];
constexpr int kPageSize = 64;

// A director on a fake view with every GL call going to a recorder; the sprite frame and
// animation caches are emptied after each test.
class SceneTest : public gltest::RecorderDirectorTest {
protected:
    void TearDown() override;

    testsupport::TempDir dir;
};

// Writes the 64 x 64 page with each frame's texels in its colour (rotated frames turned).
bool writeSheetPage(const std::string& path);
// Writes a sheet of the given layout (0 to 3) describing the unrotated frames, naming the
// page by "textureFileName" when it is not empty.
bool writeSheet(const std::string& path, int format, const std::string& textureFileName);
bool writeText(const std::string& path, const std::string& text);

}  // namespace spritetest

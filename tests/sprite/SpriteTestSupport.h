#pragma once

#include "engine/foundation/Rect.h"
#include "engine/renderer/DirectorRenderHost.h"
#include "tests/gl/GLRecorder.h"
#include "tests/support/DirectorFixture.h"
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

// A director on a fake view with every GL call going to a recorder.
class SceneTest : public testsupport::DirectorFixture {
protected:
    SceneTest();
    ~SceneTest() override;
    void TearDown() override;

    gltest::GLRecorder gl;
    testsupport::TempDir dir;

private:
    // The director's answers, except that textures up to 4096 pixels are allowed: without a
    // context the configuration reads no limit.
    class RecorderHost : public engine::DirectorRenderHost {
    public:
        int getMaxTextureSize() const override { return 4096; }
    };
    RecorderHost host_;
    engine::RenderHost* previousHost_ = nullptr;
};

// Writes the 64 x 64 page with each frame's texels in its colour (rotated frames turned).
bool writeSheetPage(const std::string& path);
// Writes a sheet of the given layout (0 to 3) describing the unrotated frames, naming the
// page by "textureFileName" when it is not empty.
bool writeSheet(const std::string& path, int format, const std::string& textureFileName);
bool writeText(const std::string& path, const std::string& text);

}  // namespace spritetest

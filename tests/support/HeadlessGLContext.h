#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace testsupport {

// An OpenGL ES 2 context on Mesa's surfaceless EGL platform (no display, no window) with an
// RGBA8 pbuffer of the given size, depth 24 and stencil 8. It is current while it lives and
// fills the renderer's extension table.
class HeadlessGLContext {
public:
    HeadlessGLContext(int width, int height);
    ~HeadlessGLContext();
    HeadlessGLContext(const HeadlessGLContext&) = delete;
    HeadlessGLContext& operator=(const HeadlessGLContext&) = delete;

    bool isValid() const { return valid_; }
    // Why the context could not be made (empty when it is valid).
    const std::string& error() const { return error_; }
    int width() const { return width_; }
    int height() const { return height_; }

    // The pixel at (x, y), origin bottom-left, as 0xRRGGBBAA.
    uint32_t pixel(int x, int y) const;

private:
    struct Native;
    std::unique_ptr<Native> native_;  // owned
    bool valid_ = false;
    std::string error_;
    int width_;
    int height_;
};

}  // namespace testsupport

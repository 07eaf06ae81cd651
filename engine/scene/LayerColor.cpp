/*
 * Draws a coloured rectangle and a two-colour gradient variant. setContentSize keeps four corner
 * positions in the order bottom-left, bottom-right, top-left, top-right, and updateColor keeps one
 * float colour per corner in the same order. draw queues a custom command and transforms the
 * corners on the CPU into model-view space. onDraw then feeds those client-side arrays to a shader
 * that applies no model-view-projection. LayerGradient only changes how the corner colours are
 * computed.
 */
#include "engine/scene/LayerColor.h"

#include <cmath>
#include <new>

#include "engine/foundation/Director.h"
#include "engine/foundation/StringUtils.h"
#include "engine/foundation/Vec4.h"
#include "engine/renderer/GLApi.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/GLStateCache.h"
#include "engine/renderer/Renderer.h"

namespace engine {

namespace {

// Used by the gradient: √2 is half the diagonal of the unit-square frame the direction is mapped
// onto, and 2√2 its full span, so corner factors fall in 0..1.
constexpr float kSqrt2 = 1.4142135f;
constexpr float kTwoSqrt2 = 2.828427f;
// Three floats per vertex to match Vec3, four per colour to match Color4F.
constexpr GLint kPositionComponents = 3;
constexpr GLint kColorComponents = 4;

}  // namespace

// ---- LayerColor

LayerColor* LayerColor::create()
{
    auto* layer = new (std::nothrow) LayerColor();
    if (layer != nullptr && layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height)
{
    auto* layer = new (std::nothrow) LayerColor();
    if (layer != nullptr && layer->initWithColor(color, width, height)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

LayerColor* LayerColor::create(const Color4B& color)
{
    auto* layer = new (std::nothrow) LayerColor();
    if (layer != nullptr && layer->initWithColor(color)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

LayerColor::LayerColor() = default;

LayerColor::~LayerColor() = default;

std::string LayerColor::getDescription() const
{
    return StringUtils::format("<LayerColor | Tag = %d>", getTag());
}

bool LayerColor::init()
{
    const Size& win = director_->getWinSize();
    return initWithColor(Color4B(0, 0, 0, 0), win.width, win.height);
}

bool LayerColor::initWithColor(const Color4B& color)
{
    const Size& win = director_->getWinSize();
    return initWithColor(color, win.width, win.height);
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height)
{
    if (!Layer::init()) {
        return false;
    }
    blendFunc_ = BlendFunc::ALPHA_NON_PREMULTIPLIED;
    // Colour and opacity are stored apart so opacity can be scaled separately in updateColor.
    displayedColor_ = realColor_ = Color3B(color.r, color.g, color.b);
    displayedOpacity_ = realOpacity_ = color.a;
    // Zeroing all corners is needed because setContentSize never writes corner 0, corner 1's y or
    // corner 2's x.
    for (Vec2& corner : squareVertices_) {
        corner = Vec2();
    }
    updateColor();
    setContentSize(Size(width, height));
    setGLProgramState(
        GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_COLOR_NO_MVP));
    return true;
}

void LayerColor::setContentSize(const Size& size)
{
    // Example: size 100 by 50 gives corners (0, 0), (100, 0), (0, 50), (100, 50).
    squareVertices_[1].x = size.width;
    squareVertices_[2].y = size.height;
    squareVertices_[3] = Vec2(size.width, size.height);
    Layer::setContentSize(size);
}

void LayerColor::updateColor()
{
    // Bytes become 0..1 floats; 255 maps to 1.0 and 128 to about 0.502.
    const Color4F color(displayedColor_.r / 255.0f, displayedColor_.g / 255.0f,
                        displayedColor_.b / 255.0f, displayedOpacity_ / 255.0f);
    for (Color4F& corner : squareColors_) {
        corner = color;
    }
}

void LayerColor::draw(Renderer* renderer, const Mat4& transform, uint32_t flags)
{
    customCommand_.init(getGlobalZOrder(), transform, flags);
    // The matrix and flags are captured by value, so the command does not rely on the caller's
    // matrix after draw returns.
    customCommand_.func = [this, transform, flags] { onDraw(transform, flags); };
    renderer->addCommand(&customCommand_);
    for (int i = 0; i < kCorners; ++i) {
        Vec4 p(squareVertices_[i].x, squareVertices_[i].y, positionZ_, 1.0f);
        modelViewTransform_.transformVector(&p);
        // Divides by w after the model-view transform, giving the positions onDraw sends as-is.
        noMVPVertices_[i] = Vec3(p.x / p.w, p.y / p.w, p.z / p.w);
    }
}

// The corners were transformed in draw, so the program multiplies by nothing.
void LayerColor::onDraw(const Mat4& transform, uint32_t /*flags*/)
{
    GLProgram* program = getGLProgram();
    if (program == nullptr) {
        return;
    }
    program->use();
    program->setUniformsForBuiltins(transform);
    GL::enableVertexAttribs(VERTEX_ATTRIB_FLAG_POSITION | VERTEX_ATTRIB_FLAG_COLOR);
    // Unbinding the array buffer makes the attribute pointers below read the client-side arrays in
    // this object.
    gl().bindBuffer(GL_ARRAY_BUFFER, 0);
    gl().vertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, kPositionComponents, GL_FLOAT,
                             GL_FALSE, 0, noMVPVertices_);
    gl().vertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, kColorComponents, GL_FLOAT, GL_FALSE,
                             0, squareColors_);
    GL::blendFunc(blendFunc_.src, blendFunc_.dst);
    // A strip over bottom-left, bottom-right, top-left, top-right yields the two triangles of the
    // rectangle.
    gl().drawArrays(GL_TRIANGLE_STRIP, 0, kCorners);
    Renderer* renderer = director_->getRenderer();
    renderer->addDrawnBatches(1);
    renderer->addDrawnVertices(kCorners);
}

// ---- LayerGradient

LayerGradient* LayerGradient::create()
{
    auto* layer = new (std::nothrow) LayerGradient();
    if (layer != nullptr && layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

LayerGradient::LayerGradient() = default;

LayerGradient::~LayerGradient() = default;

std::string LayerGradient::getDescription() const
{
    return StringUtils::format("<LayerGradient | Tag = %d>", getTag());
}

bool LayerGradient::init()
{
    // Opaque black to opaque black, with the direction pointing down.
    return initWithColor(Color4B(0, 0, 0, 255), Color4B(0, 0, 0, 255), Vec2(0.0f, -1.0f));
}

bool LayerGradient::initWithColor(const Color4B& start, const Color4B& end, const Vec2& along)
{
    // These fields are set before the base init because it calls updateColor, which reads them.
    endColor_ = Color3B(end.r, end.g, end.b);
    endOpacity_ = end.a;
    startOpacity_ = start.a;
    alongVector_ = along;
    compressedInterpolation_ = true;
    // The start alpha is kept in startOpacity_; the node's opacity starts at 255 so it only scales
    // both ends.
    return LayerColor::initWithColor(Color4B(start.r, start.g, start.b, 255));
}

void LayerGradient::setEndColor(const Color3B& color)
{
    endColor_ = color;
    updateColor();
}

void LayerGradient::setVector(const Vec2& along)
{
    alongVector_ = along;
    updateColor();
}

void LayerGradient::updateColor()
{
    LayerColor::updateColor();
    const float h = std::sqrt(alongVector_.x * alongVector_.x + alongVector_.y * alongVector_.y);
    // A zero vector keeps the solid colour the base just wrote.
    if (h == 0.0f) {
        return;
    }
    Vec2 u = alongVector_ / h;
    if (compressedInterpolation_) {
        // Scales u so |u.x| + |u.y| equals √2, stretching the gradient to reach the corners.
        // Example: (0, -1) becomes (0, -1.414); a diagonal (0.707, 0.707) is unchanged.
        u *= kSqrt2 / (std::fabs(u.x) + std::fabs(u.y));
    }
    const float opacity = displayedOpacity_ / 255.0f;
    const Color4F start(displayedColor_.r / 255.0f, displayedColor_.g / 255.0f,
                        displayedColor_.b / 255.0f, startOpacity_ * opacity / 255.0f);
    const Color4F end(endColor_.r / 255.0f, endColor_.g / 255.0f, endColor_.b / 255.0f,
                      endOpacity_ * opacity / 255.0f);
    // A factor of 1 gives the start colour and 0 the end colour. Example with u = (0, -1.414):
    // bottom corners get 0 and top corners get (1.414 + 1.414) / 2.828 = 1, so the default runs
    // from start at the top to end at the bottom.
    const float factors[kCorners] = {
        (kSqrt2 + u.x + u.y) / kTwoSqrt2,  // bottom-left
        (kSqrt2 - u.x + u.y) / kTwoSqrt2,  // bottom-right
        (kSqrt2 + u.x - u.y) / kTwoSqrt2,  // top-left
        (kSqrt2 - u.x - u.y) / kTwoSqrt2,  // top-right
    };
    for (int i = 0; i < kCorners; ++i) {
        const float f = factors[i];
        squareColors_[i] = Color4F(end.r + (start.r - end.r) * f, end.g + (start.g - end.g) * f,
                                   end.b + (start.b - end.b) * f, end.a + (start.a - end.a) * f);
    }
}

}  // namespace engine

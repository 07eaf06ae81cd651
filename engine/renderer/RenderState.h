#pragma once

#include <GLES2/gl2.h>

#include <cstdint>

#include "engine/foundation/Ref.h"

namespace engine {

class Texture2D;

// A node of the 3D material hierarchy (material, technique, pass): an optional texture, an
// optional block of fixed-function state and a parent whose state applies first.
class RenderState : public Ref {
public:
    // Fixed-function state that differs from GL's defaults. The shared default block stands
    // for what GL currently has; its dirty bits say which states differ from the defaults.
    class StateBlock : public Ref {
    public:
        enum : int64_t {
            RS_BLEND = 1,
            RS_BLEND_FUNC = 2,
            RS_CULL_FACE = 4,
            RS_DEPTH_TEST = 8,
            RS_DEPTH_WRITE = 0x10,
            RS_DEPTH_FUNC = 0x20,
            RS_CULL_FACE_SIDE = 0x40,
            RS_FRONT_FACE = 0x800,
        };

        static StateBlock* create();
        static void initialize();
        static void finalize();
        // The shared default block; null outside initialize..finalize.
        static StateBlock* getDefaultStateBlock();

        // Puts GL back to the defaults for every state changed in the default block and not
        // covered by the override bits.
        static void restore(int64_t overrideBits);

        void bind();
        void bindNoRestore();

        void setBlend(bool enabled);
        void setBlendSrc(GLenum src);
        void setBlendDst(GLenum dst);
        void setCullFace(bool enabled);
        void setCullFaceSide(GLenum side);
        void setFrontFace(GLenum winding);
        void setDepthTest(bool enabled);
        void setDepthWrite(bool enabled);
        void setDepthFunction(GLenum func);

        bool getBlend() const { return blendEnabled_; }
        GLenum getBlendSrc() const { return blendSrc_; }
        GLenum getBlendDst() const { return blendDst_; }
        bool getCullFace() const { return cullFaceEnabled_; }
        bool getDepthTest() const { return depthTestEnabled_; }
        bool getDepthWrite() const { return depthWriteEnabled_; }
        GLenum getDepthFunction() const { return depthFunction_; }
        int64_t getDirtyBits() const { return bits_; }

    private:
        friend class RenderState;
        StateBlock() = default;
        void setBit(int64_t bit, bool differsFromDefault);

        bool cullFaceEnabled_ = false;
        bool depthTestEnabled_ = true;
        bool depthWriteEnabled_ = false;
        GLenum depthFunction_ = GL_LESS;
        bool blendEnabled_ = true;
        GLenum blendSrc_ = GL_ONE;
        GLenum blendDst_ = GL_ZERO;
        GLenum cullFaceSide_ = GL_BACK;
        GLenum frontFace_ = GL_CCW;
        // Carried with their defaults; nothing applies them.
        bool stencilTestEnabled_ = false;
        uint32_t stencilWrite_ = 0xFFFFFFFF;
        GLenum stencilFunction_ = GL_ALWAYS;
        int stencilFunctionRef_ = 0;
        uint32_t stencilFunctionMask_ = 0xFFFFFFFF;
        GLenum stencilOpSfail_ = GL_KEEP;
        GLenum stencilOpDpfail_ = GL_KEEP;
        GLenum stencilOpDppass_ = GL_KEEP;
        int64_t bits_ = 0;
    };

    // Binds the pass: its texture on unit 0, then the state blocks of its parents and itself.
    void bind();

    void setTexture(Texture2D* texture);
    Texture2D* getTexture() const { return texture_; }
    StateBlock* getStateBlock();
    void setParent(RenderState* parent) { parent_ = parent; }
    RenderState* getParent() const { return parent_; }

protected:
    RenderState() = default;
    ~RenderState() override;

private:
    Texture2D* texture_ = nullptr;   // retained
    StateBlock* state_ = nullptr;    // retained, created on first request
    RenderState* parent_ = nullptr;  // weak: the parent owns this node
};

}  // namespace engine

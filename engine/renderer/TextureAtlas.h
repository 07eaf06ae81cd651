#pragma once

#include <GLES2/gl2.h>

#include <cstdint>
#include <string>

#include "engine/foundation/Ref.h"
#include "engine/renderer/Types.h"

namespace engine {

class Texture2D;

// An array of textured quads of one texture with a fixed index array and GL buffers; any run
// of quads draws with one glDrawElements.
class TextureAtlas : public Ref {
public:
    // 16-bit indices address 65536 vertices, four per quad.
    static constexpr int64_t kMaxCapacity = 65536 / 4;

    static TextureAtlas* createWithTexture(Texture2D* texture, int64_t capacity);

    TextureAtlas();
    ~TextureAtlas() override;
    bool initWithTexture(Texture2D* texture, int64_t capacity);

    int64_t getTotalQuads() const { return totalQuads_; }
    int64_t getCapacity() const { return capacity_; }
    Texture2D* getTexture() const { return texture_; }
    void setTexture(Texture2D* texture);
    // The quads for writing; marks the atlas dirty.
    V3F_C4B_T2F_Quad* getQuads();
    const GLushort* getIndices() const { return indices_; }
    bool isDirty() const { return dirty_; }

    void updateQuad(const V3F_C4B_T2F_Quad* quad, int64_t index);
    void insertQuad(const V3F_C4B_T2F_Quad* quad, int64_t index);
    void removeQuadAtIndex(int64_t index);
    void removeAllQuads();
    void increaseTotalQuadsWith(int64_t amount);
    bool resizeCapacity(int64_t newCapacity);

    void drawQuads();
    void drawNumberOfQuads(int64_t numberOfQuads, int64_t start);

    std::string getDescription() const;

private:
    void setupIndices();
    void setupVBOandVAO();
    void mapBuffers();
    void freeArrays();

    GLushort* indices_ = nullptr;  // owned (malloc), 6 per quad of the capacity
    GLuint vao_ = 0;
    GLuint buffers_[2] = {0, 0};  // quads, indices
    bool dirty_ = false;
    int64_t totalQuads_ = 0;
    int64_t capacity_ = 0;
    Texture2D* texture_ = nullptr;       // retained
    V3F_C4B_T2F_Quad* quads_ = nullptr;  // owned (malloc), capacity entries
};

}  // namespace engine

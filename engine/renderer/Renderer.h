#pragma once

#include <cstddef>

namespace engine {

// Turns the render commands that a frame's visit queues into GL draw calls. Created and owned
// by the director; render commands, queues and batching join this class with the GL renderer.
class Renderer {
public:
    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Once the GL view exists; until then render() draws nothing.
    void initGLView();
    bool isGLViewAssigned() const { return glViewAssigned_; }

    // Clears the frame buffer at the start of a frame.
    void clear();
    // Draws what the visit queued, then empties the queues.
    void render();

    // The frame's statistics, zeroed by the director before each scene visit.
    void clearDrawStats()
    {
        drawnBatches_ = 0;
        drawnVertices_ = 0;
    }
    size_t getDrawnBatches() const { return drawnBatches_; }
    size_t getDrawnVertices() const { return drawnVertices_; }
    void addDrawnBatches(size_t number) { drawnBatches_ += number; }
    void addDrawnVertices(size_t number) { drawnVertices_ += number; }

    void setDepthTest(bool enable) { depthTestEnabled_ = enable; }
    bool getDepthTest() const { return depthTestEnabled_; }

private:
    size_t drawnBatches_ = 0;
    size_t drawnVertices_ = 0;
    bool glViewAssigned_ = false;
    bool depthTestEnabled_ = false;
};

}  // namespace engine

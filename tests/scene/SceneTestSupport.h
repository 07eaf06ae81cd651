#pragma once

#include <string>
#include <vector>

#include "engine/scene/Node.h"

namespace scenetest {

// A node that records its lifecycle calls and draws as "name:event" lines in a shared trace.
class TracingNode : public engine::Node {
public:
    static TracingNode* create(const std::string& name, std::vector<std::string>* trace);

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExitTransitionDidStart() override;
    void onExit() override;
    void cleanup() override;
    void draw(engine::Renderer* renderer, const engine::Mat4& transform, uint32_t flags) override;
    void update(float delta) override;

    using engine::Node::processParentFlags;

    std::string name;
    std::vector<std::string>* trace = nullptr;  // weak: the test owns it
    int updates = 0;

private:
    TracingNode() = default;
};

}  // namespace scenetest

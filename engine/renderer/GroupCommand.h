#pragma once

#include <unordered_map>
#include <vector>

#include "engine/foundation/Ref.h"
#include "engine/renderer/RenderCommand.h"

namespace engine {

class Renderer;

// Hands out render-queue ids for group commands and recycles released ones, newest first.
class GroupCommandManager : public Ref {
public:
    explicit GroupCommandManager(Renderer* renderer);

    int getGroupID();
    void releaseGroupID(int groupID);

private:
    Renderer* renderer_;  // weak: the renderer owns this manager
    std::unordered_map<int, bool> groupMapping_;
    std::vector<int> unusedIDs_;
};

// Opens a nested render queue: the owner pushes the queue id while its children are visited.
class GroupCommand : public RenderCommand {
public:
    GroupCommand();
    ~GroupCommand() override;

    void init(float globalZOrder);
    int getRenderQueueID() const { return renderQueueID_; }

private:
    int renderQueueID_ = -1;
};

}  // namespace engine

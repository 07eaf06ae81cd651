/*
 * Pairs group commands with render-queue ids. The manager reuses released ids newest first and
 * asks the renderer for a new queue only when none are free. A command takes an id in its
 * constructor or in init and gives it back on re-init or destruction. The manager is reached
 * through the render host's current renderer, so with no renderer a command keeps -1.
 */
#include "engine/renderer/GroupCommand.h"

#include "engine/renderer/RenderHost.h"
#include "engine/renderer/Renderer.h"

namespace engine {

GroupCommandManager::GroupCommandManager(Renderer* renderer) : renderer_(renderer) {}

int GroupCommandManager::getGroupID()
{
    int id;
    if (!unusedIDs_.empty()) {
        // Last in, first out: releasing 3 and then 5 hands out 5 next.
        id = unusedIDs_.back();
        unusedIDs_.pop_back();
    } else {
        id = renderer_->createRenderQueue();
    }
    groupMapping_[id] = true;
    return id;
}

void GroupCommandManager::releaseGroupID(int groupID)
{
    // The renderer's queue is not destroyed; the id is only marked unused, so that queue is handed
    // out again later.
    groupMapping_[groupID] = false;
    unusedIDs_.push_back(groupID);
}

namespace {

GroupCommandManager* currentManager()
{
    Renderer* renderer = renderHost().getRenderer();
    return renderer != nullptr ? renderer->getGroupCommandManager() : nullptr;
}

}  // namespace

GroupCommand::GroupCommand()
{
    type_ = Type::GROUP_COMMAND;
    if (GroupCommandManager* manager = currentManager()) {
        renderQueueID_ = manager->getGroupID();
    }
}

GroupCommand::~GroupCommand()
{
    GroupCommandManager* manager = currentManager();
    if (manager != nullptr && renderQueueID_ >= 0) {
        manager->releaseGroupID(renderQueueID_);
    }
}

void GroupCommand::init(float globalZOrder)
{
    globalOrder_ = globalZOrder;
    if (GroupCommandManager* manager = currentManager()) {
        // The id taken in the constructor is returned before a new one is taken, so calling init
        // repeatedly does not use up ids.
        if (renderQueueID_ >= 0) {
            manager->releaseGroupID(renderQueueID_);
        }
        renderQueueID_ = manager->getGroupID();
    }
}

}  // namespace engine

#pragma once

#include <functional>

#include "engine/renderer/RenderCommand.h"

namespace engine {

// Runs a callback at its place in the draw order (GL state changes, own drawing).
class CustomCommand : public RenderCommand {
public:
    CustomCommand();

    using RenderCommand::init;
    void init(float globalZOrder);
    void execute();

    std::function<void()> func;
};

}  // namespace engine

#include "engine/renderer/CustomCommand.h"

namespace engine {

CustomCommand::CustomCommand()
{
    type_ = Type::CUSTOM_COMMAND;
}

void CustomCommand::init(float globalZOrder)
{
    globalOrder_ = globalZOrder;
}

void CustomCommand::execute()
{
    if (func) {
        func();
    }
}

}  // namespace engine

#include "engine/renderer/CustomCommand.h"

#include "engine/foundation/CallbackGuards.h"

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
        callCopy(func);  // a copy: the function may set the command's next one
    }
}

}  // namespace engine

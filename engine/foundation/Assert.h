#pragma once

namespace engine {

// A broken caller contract never stops the program: the message is logged as
// "Assert failed: <message>" and the caller goes on with its documented fallback.
// A registered script engine is offered the failure first; none is in this program.
void assertFailed(const char* message);

}  // namespace engine

#pragma once

namespace engine {

// A broken caller contract never stops the program: the message is logged as
// "Assert failed: <message>" and the caller goes on with its documented fallback.
// No script engine is ever registered, so nothing else gets a say first.
void assertFailed(const char* message);

}  // namespace engine

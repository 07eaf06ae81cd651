#pragma once

namespace engine {

// Fills the renderer's extension table from EGL once a context is current. Returns whether
// every entry point was found.
bool loadGLExtensionsFromEGL();

}  // namespace engine

#pragma once

// The extension table is the renderer's; the platform fills it once a context exists.
#include "engine/renderer/GLExtensions.h"

#pragma once

// The platform fills the renderer's one table of extension entry points.
#include "engine/renderer/GLExtensions.h"

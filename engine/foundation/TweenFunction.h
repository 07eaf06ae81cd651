#pragma once

namespace engine {
namespace tweenfunc {

// (t - 1)^5 + 1: 0 at t = 0, 1 at t = 1, steep at the start and flat at the end.
float quintEaseOut(float t);

}  // namespace tweenfunc
}  // namespace engine

#pragma once

#include "engine/foundation/Ref.h"

namespace testsupport {

// A reference-counted object that sets a flag as it is deleted, so a test sees that what a
// callback, a request or a service held was let go of, and when.
class SaysWhenGone : public engine::Ref {
public:
    explicit SaysWhenGone(bool* gone) : gone_(gone) {}
    ~SaysWhenGone() override { *gone_ = true; }

private:
    bool* gone_;
};

}  // namespace testsupport

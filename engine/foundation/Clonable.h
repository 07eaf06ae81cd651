#pragma once

namespace engine {

// Secondary base of objects that can hand out an independent copy of themselves (actions,
// sprite frames, the legacy containers).
class Clonable {
public:
    // A new copy; its ownership follows the implementing class's create rules.
    virtual Clonable* clone() const = 0;
    virtual ~Clonable() = default;
};

}  // namespace engine

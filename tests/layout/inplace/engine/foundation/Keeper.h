#pragma once

// A class that forgets the rule: each kept callback is called in place.

#include <functional>

namespace engine {

class Ref;
using Handler = void (Ref::*)(int);

class Keeper {
public:
    struct Entry {
        std::function<bool()> isIdle;
    };
    using Step = std::function<void(float)>;

    void ask()
    {
        if (entry_.isIdle && entry_.isIdle()) {
            step_(0.0f);
        }
        (target_->*handler_)(1);
    }
    void askCopies();

private:
    Entry entry_;
    Step step_;
    Ref* target_ = nullptr;
    Handler handler_ = nullptr;
};

}  // namespace engine

#pragma once

#include <functional>
#include <memory>

// Lets a screen hand callbacks to services that may answer after the screen is gone: a guarded
// callback runs only while its screen still exists.
class ScreenLife {
public:
    ScreenLife() : token_(std::make_shared<char>(0)) {}
    ScreenLife(const ScreenLife&) = delete;
    ScreenLife& operator=(const ScreenLife&) = delete;

    template <class... Args>
    std::function<void(Args...)> guard(std::function<void(Args...)> callback) const
    {
        std::weak_ptr<char> alive = token_;
        return [alive, callback](Args... args) {
            if (!alive.expired() && callback) {
                callback(args...);
            }
        };
    }

private:
    std::shared_ptr<char> token_;  // owned; expires with the screen
};

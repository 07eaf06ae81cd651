#pragma once

namespace engine {

// Why the frame interval changes; the frame driver may treat the director's pause apart.
enum class SetIntervalReason : int {
    BY_GAME = 0,
    BY_ENGINE = 1,
    BY_DIRECTOR_PAUSE = 4,
};

// The program's application object: the game derives from it and the platform's frame driver
// runs it. Registers itself as the shared application while it lives.
class Application {
public:
    // Null before the application object is constructed and after it is destroyed.
    static Application* getInstance();

    // Seconds per frame for the frame driver.
    virtual void setAnimationInterval(float interval) = 0;
    // The reason is not needed by every driver; the default forwards the interval.
    virtual void setAnimationIntervalForReason(float interval, SetIntervalReason reason);

protected:
    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;
};

}  // namespace engine

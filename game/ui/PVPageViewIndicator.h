#pragma once

#include "engine/foundation/Rect.h"
#include "engine/widgets/PageViewIndicator.h"

#include <cstdint>
#include <functional>

namespace engine {
class Event;
class Touch;
}  // namespace engine

// Page dots that take taps: a tap on a dot jumps to its page; a tap elsewhere in the touch
// area pages left or right by the side of the anchor it lies on.
class PVPageViewIndicator : public engine::ui::PageViewIndicator {
public:
    static PVPageViewIndicator* create();

    bool init() override;

    // The touch area, in the parent's space; stored relative to the indicator's position.
    void setTouchRect(const engine::Rect& rect);
    const engine::Rect& getTouchRect() const { return touchRect_; }
    void setCurrentIndex(int64_t index);
    int64_t getCurrentIndex() const { return currentIndex_; }
    // Called with the new page index whenever a tap changes the page.
    void setPageCallback(std::function<void(int64_t)> callback) { pageCallback_ = std::move(callback); }

    void pageLeft();
    void pageRight();

    bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    void onTouchMoved(engine::Touch* touch, engine::Event* event);
    void onTouchEnded(engine::Touch* touch, engine::Event* event);
    void onTouchCancelled(engine::Touch* touch, engine::Event* event);

protected:
    PVPageViewIndicator() = default;
    ~PVPageViewIndicator() override = default;

private:
    void changePage(int64_t index);

    engine::Rect touchRect_;
    int64_t currentIndex_ = 0;
    std::function<void(int64_t)> pageCallback_;
};

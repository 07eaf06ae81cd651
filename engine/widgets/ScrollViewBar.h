#pragma once

#include "engine/foundation/Retained.h"
#include "engine/foundation/Vec2.h"
#include "engine/scene/ProtectedNode.h"

namespace engine {

class Sprite;

namespace ui {

class ScrollView;

// The thin rounded indicator of a widget scroll view on one axis: its length shows how much
// of the content is visible, its place where the view is; it shrinks quickly while the content
// is pulled past an edge and fades out shortly after scrolling stops.
class ScrollViewBar : public ProtectedNode {
public:
    static constexpr int kVertical = 1;
    static constexpr int kHorizontal = 2;
    static constexpr uint8_t kDefaultOpacity = 102;   // 0.4 of 255
    static constexpr float kDefaultMargin = 20.0f;    // points
    static constexpr float kDefaultAutoHideTime = 0.2f;  // seconds
    // A pull past the edge counts this many times into the length's divisor.
    static constexpr float kOutOfBoundaryShrink = 20.0f;
    static constexpr const char* kCapTextureKey = "/__halfCircleImage";
    static constexpr const char* kBodyTextureKey = "/__bodyImage";

    static ScrollViewBar* create(ScrollView* parent, int direction);

    bool init() override;
    void onEnter() override;
    void update(float deltaTime) override;

    // The stored opacity; what is shown is driven by auto-hide.
    uint8_t getOpacity() const override { return opacity_; }
    void setOpacity(uint8_t opacity) override { opacity_ = opacity; }

    void setPositionFromCorner(const Vec2& positionFromCorner);
    Vec2 getPositionFromCorner() const;
    void setWidth(float width);
    float getWidth() const;
    void setAutoHideEnabled(bool enabled);
    bool isAutoHideEnabled() const { return autoHideEnabled_; }
    void setAutoHideTime(float seconds) { autoHideTime_ = seconds; }
    float getAutoHideTime() const { return autoHideTime_; }

    virtual void onScrolled(const Vec2& outOfBoundary);
    void onTouchBegan();
    void onTouchEnded();

    // The body's length along the bar, in points.
    float getLength() const;
    // The opacity currently shown.
    uint8_t getShownOpacity() const { return ProtectedNode::getOpacity(); }

protected:
    // Tells the view of this bar, so that whichever of the two goes first clears the other.
    ScrollViewBar(ScrollView* parent, int direction);
    ~ScrollViewBar() override;

    void setLength(float length);
    void processAutoHide(float deltaTime);
    // The opacity that is shown, as opposed to the stored one.
    void showOpacity(uint8_t opacity) { ProtectedNode::setOpacity(opacity); }

    // weak: the view lists this bar and clears this as it goes, so a bar a caller keeps past
    // its view reads nothing of it
    ScrollView* scrollView_ = nullptr;
    int direction_ = kVertical;
    Retained<Sprite> upperHalfCircle_;  // retained: protected children
    Retained<Sprite> lowerHalfCircle_;
    Retained<Sprite> body_;
    uint8_t opacity_ = kDefaultOpacity;
    float marginFromBoundary_ = kDefaultMargin;
    float marginForLength_ = kDefaultMargin;
    bool touching_ = false;
    bool autoHideEnabled_ = true;
    float autoHideTime_ = kDefaultAutoHideTime;
    float autoHideRemainingTime_ = 0.0f;

private:
    friend class ScrollView;
};

}  // namespace ui
}  // namespace engine

#pragma once

#include "engine/foundation/Vec2.h"
#include "engine/scene/Component.h"

namespace engine {

class Node;

namespace ui {

// Keeps its owner's position and size tied to the owner's parent: pinned to an edge with a
// margin, centred, at a fraction of the parent, stretched between margins, or sized as a
// fraction. Nothing is recomputed while the owner has no parent.
class LayoutComponent : public Component {
public:
    enum class HorizontalEdge : int { None = 0, Left = 1, Right = 2, Center = 3 };
    enum class VerticalEdge : int { None = 0, Bottom = 1, Top = 2, Center = 3 };

    static constexpr const char* kComponentName = "__ui_layout";

    static LayoutComponent* create();
    // The owner's component of that name, or a new one added to it; null when none can be made.
    static LayoutComponent* bindLayoutComponent(Node* node);

    bool init() override;

    void setHorizontalEdge(HorizontalEdge edge) { horizontalEdge_ = edge; }
    HorizontalEdge getHorizontalEdge() const { return horizontalEdge_; }
    void setVerticalEdge(VerticalEdge edge) { verticalEdge_ = edge; }
    VerticalEdge getVerticalEdge() const { return verticalEdge_; }
    void setLeftMargin(float margin) { leftMargin_ = margin; }
    float getLeftMargin() const { return leftMargin_; }
    void setRightMargin(float margin) { rightMargin_ = margin; }
    float getRightMargin() const { return rightMargin_; }
    void setBottomMargin(float margin) { bottomMargin_ = margin; }
    float getBottomMargin() const { return bottomMargin_; }
    void setTopMargin(float margin) { topMargin_ = margin; }
    float getTopMargin() const { return topMargin_; }
    void setPositionPercentXEnabled(bool enabled) { usingPositionPercentX_ = enabled; }
    void setPositionPercentX(float percent) { positionPercentX_ = percent; }
    void setPositionPercentYEnabled(bool enabled) { usingPositionPercentY_ = enabled; }
    void setPositionPercentY(float percent) { positionPercentY_ = percent; }
    void setStretchWidthEnabled(bool enabled) { usingStretchWidth_ = enabled; }
    void setStretchHeightEnabled(bool enabled) { usingStretchHeight_ = enabled; }
    void setPercentWidthEnabled(bool enabled) { usingPercentWidth_ = enabled; }
    void setPercentHeightEnabled(bool enabled) { usingPercentHeight_ = enabled; }
    void setUsingPercentContentSize(bool enabled);
    void setPercentContentSize(const Vec2& percent);
    void setPercentWidth(float percent);
    float getPercentWidth() const { return percentWidth_; }
    void setPercentHeight(float percent);
    float getPercentHeight() const { return percentHeight_; }
    void setPercentOnlyEnabled(bool enabled) { isPercentOnly_ = enabled; }
    void setActiveEnabled(bool enabled) { actived_ = enabled; }

    void refreshLayout();

protected:
    LayoutComponent() = default;

    void refreshHorizontalMargin();
    void refreshVerticalMargin();

    HorizontalEdge horizontalEdge_ = HorizontalEdge::None;
    VerticalEdge verticalEdge_ = VerticalEdge::None;
    float leftMargin_ = 0.0f;  // points
    float rightMargin_ = 0.0f;
    float bottomMargin_ = 0.0f;
    float topMargin_ = 0.0f;
    bool usingPositionPercentX_ = false;
    float positionPercentX_ = 0.0f;
    bool usingPositionPercentY_ = false;
    float positionPercentY_ = 0.0f;
    bool usingStretchWidth_ = false;
    bool usingStretchHeight_ = false;
    float percentWidth_ = 0.0f;
    bool usingPercentWidth_ = false;
    float percentHeight_ = 0.0f;
    bool usingPercentHeight_ = false;
    bool actived_ = true;
    bool isPercentOnly_ = false;
};

// Refreshes the layout components of a node's children.
class LayoutUtils {
public:
    static void setActiveLayout(bool active) { activeLayout_ = active; }
    static void doLayout(Node* root);

private:
    static bool activeLayout_;
};

}  // namespace ui
}  // namespace engine

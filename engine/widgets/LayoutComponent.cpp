/*
 * Keeps a node's position and size in step with its parent's content size. The percent setters
 * write the owner at once and recompute its margins. refreshLayout works out each axis through
 * refreshAxis from the stored edge, margin, percent and stretch settings, and writes the owner. It
 * then cascades through LayoutUtils::doLayout to the owner's children, so descendants reached
 * through an unbroken chain of nodes carrying the component reflow depth first. Nothing is changed
 * for an owner without a parent, and the static activeLayout_ switch stops the cascade for every
 * node.
 */
#include "engine/widgets/LayoutComponent.h"

#include "engine/scene/Node.h"
#include "engine/widgets/Layout.h"
#include "engine/widgets/PageView.h"

#include <algorithm>
#include <new>
#include <typeinfo>

namespace engine {
namespace ui {

// A single switch shared by every node; LayoutUtils::doLayout does nothing while it is false.
bool LayoutUtils::activeLayout_ = true;

LayoutComponent* LayoutComponent::create()
{
    // nothrow new yields null on failure instead of throwing, which the check below handles.
    auto* component = new (std::nothrow) LayoutComponent();
    if (component != nullptr && component->init()) {
        component->autorelease();
        return component;
    }
    // Reached when allocation or init failed; deleting a null pointer does nothing.
    delete component;
    return nullptr;
}

bool LayoutComponent::init()
{
    if (!Component::init()) {
        return false;
    }
    // The fixed name is how bindLayoutComponent and LayoutUtils::doLayout find the component on a
    // node.
    setName(kComponentName);
    return true;
}

LayoutComponent* LayoutComponent::bindLayoutComponent(Node* node)
{
    if (node == nullptr) {
        return nullptr;
    }
    // If the node has a component of this name that is not a LayoutComponent, the cast gives null,
    // and a new one is created and offered to the node.
    if (auto* found = dynamic_cast<LayoutComponent*>(node->getComponent(kComponentName))) {
        return found;
    }
    LayoutComponent* component = create();
    // create() already autoreleased the component, so it is not deleted here when addComponent
    // refuses it.
    if (component == nullptr || !node->addComponent(component)) {
        return nullptr;
    }
    return component;
}

void LayoutComponent::setUsingPercentContentSize(bool enabled)
{
    // Only sets both flags; the owner is not resized until setPercentWidth, setPercentHeight or
    // refreshLayout runs.
    usingPercentWidth_ = enabled;
    usingPercentHeight_ = enabled;
}

void LayoutComponent::setPercentContentSize(const Vec2& percent)
{
    setPercentWidth(percent.x);
    setPercentHeight(percent.y);
}

void LayoutComponent::setPercentWidth(float percent)
{
    // The percent is stored even when it cannot be applied yet, so a later refreshLayout uses it
    // once the owner has a parent and the flag is on.
    percentWidth_ = percent;
    Node* owner = getOwner();
    if (!usingPercentWidth_ || owner == nullptr || owner->getParent() == nullptr) {
        return;
    }
    const Size parentSize = owner->getParent()->getContentSize();
    // A parent width of 400 and percent 0.25 give the owner a width of 100; its height is kept.
    owner->setContentSize(Size(parentSize.width * percent, owner->getContentSize().height));
    // The margins are recomputed from the new width, so later edge-pinned refreshes keep this
    // placement.
    refreshHorizontalMargin();
}

void LayoutComponent::setPercentHeight(float percent)
{
    percentHeight_ = percent;
    Node* owner = getOwner();
    if (!usingPercentHeight_ || owner == nullptr || owner->getParent() == nullptr) {
        return;
    }
    const Size parentSize = owner->getParent()->getContentSize();
    owner->setContentSize(Size(owner->getContentSize().width, parentSize.height * percent));
    refreshVerticalMargin();
}

void LayoutComponent::refreshHorizontalMargin()
{
    Node* owner = getOwner();
    if (owner == nullptr || owner->getParent() == nullptr) {
        return;
    }
    const float x = owner->getPosition().x;
    const float ax = owner->getAnchorPoint().x;
    const float w = owner->getContentSize().width;
    // With x 100, anchor 0.5, width 40 and parent width 300, the left edge is at 80. leftMargin_
    // becomes 80 and rightMargin_ becomes 300 - 120 = 180.
    leftMargin_ = x - ax * w;
    rightMargin_ = owner->getParent()->getContentSize().width - (x + (1.0f - ax) * w);
}

void LayoutComponent::refreshVerticalMargin()
{
    Node* owner = getOwner();
    if (owner == nullptr || owner->getParent() == nullptr) {
        return;
    }
    const float y = owner->getPosition().y;
    const float ay = owner->getAnchorPoint().y;
    const float h = owner->getContentSize().height;
    bottomMargin_ = y - ay * h;
    // The same as the horizontal case on y: the bottom margin is measured from the origin, the top
    // margin from the parent's height.
    topMargin_ = owner->getParent()->getContentSize().height - (y + (1.0f - ay) * h);
}

namespace {

// One axis of the refresh: the edge code (0 none, 1 near, 2 far, 3 centre), the parent's
// length, the anchor and the owner's length and position on that axis.
struct Axis {
    // Edge codes follow the header enums: None 0, Left or Bottom 1, Right or Top 2, Center 3.
    int edge;
    float parent;
    float anchor;
    // length and position are read in and written back; refreshLayout copies them to the owner.
    float length;
    float position;
    // nearMargin is the left or bottom margin, farMargin the right or top one.
    float nearMargin;
    float farMargin;
    bool usingPositionPercent;
    float positionPercent;
    bool stretch;
    bool usingPercent;
    float percent;
};

// When percentOnly is set, only the None edge changes anything, and then only through position
// percent and size percent. Pinned and centred edges leave the axis as it was.
void refreshAxis(Axis& a, bool percentOnly)
{
    switch (a.edge) {
        case 0:
            if (a.stretch && !percentOnly) {
                // Stretch with no edge sizes by percent rather than between margins. Parent 200
                // and percent 0.5 give length 100, and with near margin 10 and anchor 0.5 the
                // position is 10 + 50 = 60.
                a.length = a.parent * a.percent;
                a.position = a.nearMargin + a.anchor * a.length;
            } else {
                if (a.usingPositionPercent) {
                    a.position = a.parent * a.positionPercent;
                }
                if (a.usingPercent) {
                    a.length = a.parent * a.percent;
                }
            }
            break;
        case 1:
            if (!percentOnly) {
                if (a.usingPercent || a.stretch) {
                    a.length = a.parent * a.percent;
                }
                // The near side sits at the margin: margin 10, anchor 0.5 and length 40 give
                // position 30.
                a.position = a.nearMargin + a.anchor * a.length;
            }
            break;
        case 2:
            if (!percentOnly) {
                if (a.usingPercent || a.stretch) {
                    a.length = a.parent * a.percent;
                }
                // The far side sits at the margin: parent 300, far margin 20, anchor 0.5 and
                // length 40 give 300 - (20 + 20) = 260.
                a.position = a.parent - (a.farMargin + (1.0f - a.anchor) * a.length);
            }
            break;
        case 3:
            if (!percentOnly) {
                if (a.stretch) {
                    // Length fills the space between both margins and is clamped at 0: parent 100
                    // with margins 30 and 80 gives 0, not -10.
                    a.length = std::max(a.parent - a.nearMargin - a.farMargin, 0.0f);
                    a.position = a.nearMargin + a.anchor * a.length;
                } else {
                    if (a.usingPercent) {
                        a.length = a.parent * a.percent;
                    }
                    // positionPercent is used here whether or not usingPositionPercent is set: 0.5
                    // of a 300 parent gives 150.
                    a.position = a.parent * a.positionPercent;
                }
            }
            break;
        default:
            break;
    }
}

}  // namespace

void LayoutComponent::refreshLayout()
{
    Node* owner = getOwner();
    // A deactivated component, or an owner without a parent, leaves the owner untouched and does
    // not cascade to its children.
    if (!actived_ || owner == nullptr || owner->getParent() == nullptr) {
        return;
    }
    const Size parentSize = owner->getParent()->getContentSize();
    const Vec2 anchor = owner->getAnchorPoint();
    Size size = owner->getContentSize();
    Vec2 position = owner->getPosition();

    Axis h{static_cast<int>(horizontalEdge_), parentSize.width, anchor.x, size.width, position.x,
           leftMargin_, rightMargin_, usingPositionPercentX_, positionPercentX_,
           usingStretchWidth_, usingPercentWidth_, percentWidth_};
    Axis v{static_cast<int>(verticalEdge_), parentSize.height, anchor.y, size.height, position.y,
           bottomMargin_, topMargin_, usingPositionPercentY_, positionPercentY_,
           usingStretchHeight_, usingPercentHeight_, percentHeight_};
    refreshAxis(h, isPercentOnly_);
    refreshAxis(v, isPercentOnly_);

    // Position and size are both written back even when refreshAxis changed neither.
    owner->setPosition(Vec2(h.position, v.position));
    owner->setContentSize(Size(h.length, v.length));

    // Only a page view itself, not a subclass, lays its pages out at once.
    if (typeid(*owner) == typeid(PageView)) {
        auto* pageView = static_cast<PageView*>(owner);
        // The page view's own layout runs first, then the components of each page's children are
        // refreshed. The pages' own components are not refreshed on this path.
        pageView->forceDoLayout();
        for (Widget* item : pageView->getItems()) {
            LayoutUtils::doLayout(item);
        }
    } else {
        // Recurses: each child's refreshLayout comes back here for that child's children.
        LayoutUtils::doLayout(owner);
    }
}

void LayoutUtils::doLayout(Node* root)
{
    // Only this entry checks activeLayout_; calling refreshLayout on a component directly still
    // applies it.
    if (!activeLayout_ || root == nullptr) {
        return;
    }
    for (Node* child : root->getChildren()) {
        auto* component = dynamic_cast<LayoutComponent*>(child->getComponent(
            LayoutComponent::kComponentName));
        if (component != nullptr && child->getParent() != nullptr) {
            component->refreshLayout();
        }
    }
}

}  // namespace ui
}  // namespace engine

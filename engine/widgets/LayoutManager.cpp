/*
 * Three layout managers place a container's widget children from each child's layout parameter,
 * reading the container only through LayoutProtocol's content size and element list. The vertical
 * manager stacks children down from the top edge and the horizontal one rightward from the left
 * edge. Each moves a running edge past the child it has just placed. The relative manager places
 * each child against the container or a named sibling, repeating passes so that a child whose
 * sibling is not yet placed waits for a later pass. Coordinates have their origin at the
 * container's bottom-left, and each child's anchor is allowed for.
 */
#include "engine/widgets/LayoutManager.h"

#include "engine/foundation/Vector.h"
#include "engine/widgets/Layout.h"
#include "engine/widgets/LayoutParameter.h"
#include "engine/widgets/Widget.h"

#include <new>
#include <vector>

namespace engine {
namespace ui {

namespace {

// Passes a null from a failed nothrow new straight through, so create() returns null rather than
// calling autorelease on it.
template <typename T>
T* autoreleased(T* manager)
{
    if (manager != nullptr) {
        manager->autorelease();
    }
    return manager;
}

using Gravity = LinearLayoutParameter::LinearGravity;
using Align = RelativeLayoutParameter::RelativeAlign;

// The widget's linear parameter, or null when it has another kind or none.
LinearLayoutParameter* linearParameterOf(Node* node, Widget** widget)
{
    *widget = dynamic_cast<Widget*>(node);
    // *widget is written before any return, so callers see the cast result even when the parameter
    // is null.
    if (*widget == nullptr) {
        return nullptr;
    }
    return dynamic_cast<LinearLayoutParameter*>((*widget)->getLayoutParameter());
}

// A child widget paired with its relative parameter, collected once per doLayout so the passes
// need not cast again.
struct Placed {
    Widget* widget;
    RelativeLayoutParameter* parameter;
};

// Where a relative widget goes before margins; false when its sibling is not placed yet.
bool relativePosition(const Placed& item, const std::vector<Placed>& all, const Size& layoutSize,
                      Vec2* position)
{
    Widget* widget = item.widget;
    const Vec2 anchor = widget->getAnchorPoint();
    const Size size = widget->getBoundingBox().size;
    const float w = size.width;
    const float h = size.height;
    const float W = layoutSize.width;
    const float H = layoutSize.height;
    const Align align = item.parameter->getAlign();
    const int code = static_cast<int>(align);

    const Placed* relative = nullptr;
    // This range test takes the LOCATION_ aligns as contiguous in the enum from ABOVE_LEFTALIGN to
    // BELOW_RIGHTALIGN; only those aligns look up a sibling.
    if (code >= static_cast<int>(Align::LOCATION_ABOVE_LEFTALIGN) &&
        code <= static_cast<int>(Align::LOCATION_BELOW_RIGHTALIGN)) {
        const std::string& name = item.parameter->getRelativeToWidgetName();
        for (const Placed& other : all) {
            // An empty name matches nothing, and when names repeat the first in child order wins.
            if (!name.empty() && other.parameter->getRelativeName() == name) {
                relative = &other;
                break;
            }
        }
        // With no such sibling the widget goes to the origin and counts as placed; the caller
        // still adds its margins.
        if (relative == nullptr) {
            *position = Vec2();
            return true;
        }
        // The caller retries this widget in its next pass.
        if (!relative->parameter->isPut()) {
            return false;
        }
    }
    float x = 0.0f;
    float y = 0.0f;
    float rl = 0.0f, rb = 0.0f, rr = 0.0f, rt = 0.0f, rw = 0.0f, rh = 0.0f;
    if (relative != nullptr) {
        rl = relative->widget->getLeftBoundary();
        rb = relative->widget->getBottomBoundary();
        rr = relative->widget->getRightBoundary();
        rt = relative->widget->getTopBoundary();
        rw = relative->widget->getBoundingBox().size.width;
        rh = relative->widget->getBoundingBox().size.height;
    }
    // Parent-aligned spots for the anchor: with W 200, width 40 and anchor x 0.5, left is 20,
    // right 180 and centre 100.
    const float left = anchor.x * w;
    const float right = W - (1.0f - anchor.x) * w;
    const float centerX = W / 2.0f - (0.5f - anchor.x) * w;
    const float top = H - (1.0f - anchor.y) * h;
    const float bottom = anchor.y * h;
    const float centerY = H / 2.0f - (0.5f - anchor.y) * h;
    switch (align) {
        case Align::NONE:
        // NONE falls through to top-left.
        case Align::PARENT_TOP_LEFT: x = left; y = top; break;
        case Align::PARENT_TOP_CENTER_HORIZONTAL: x = centerX; y = top; break;
        case Align::PARENT_TOP_RIGHT: x = right; y = top; break;
        case Align::PARENT_LEFT_CENTER_VERTICAL: x = left; y = centerY; break;
        case Align::CENTER_IN_PARENT: x = centerX; y = centerY; break;
        case Align::PARENT_RIGHT_CENTER_VERTICAL: x = right; y = centerY; break;
        case Align::PARENT_LEFT_BOTTOM: x = left; y = bottom; break;
        case Align::PARENT_BOTTOM_CENTER_HORIZONTAL: x = centerX; y = bottom; break;
        case Align::PARENT_RIGHT_BOTTOM: x = right; y = bottom; break;
        case Align::LOCATION_ABOVE_LEFTALIGN:
            // The widget's bottom edge meets the sibling's top: rt 100, height 20 and anchor y 0.5
            // give y 110.
            x = rl + anchor.x * w; y = rt + anchor.y * h; break;
        case Align::LOCATION_ABOVE_CENTER:
            // Centred on the sibling's horizontal middle whatever the anchor.
            x = rl + rw / 2.0f + anchor.x * w - w / 2.0f; y = rt + anchor.y * h; break;
        case Align::LOCATION_ABOVE_RIGHTALIGN:
            x = rr - (1.0f - anchor.x) * w; y = rt + anchor.y * h; break;
        case Align::LOCATION_LEFT_OF_TOPALIGN:
            x = rl - (1.0f - anchor.x) * w; y = rt - (1.0f - anchor.y) * h; break;
        case Align::LOCATION_LEFT_OF_CENTER:
            x = rl - (1.0f - anchor.x) * w; y = rb + rh / 2.0f + anchor.y * h - h / 2.0f; break;
        case Align::LOCATION_LEFT_OF_BOTTOMALIGN:
            x = rl - (1.0f - anchor.x) * w; y = rb + anchor.y * h; break;
        case Align::LOCATION_RIGHT_OF_TOPALIGN:
            x = rr + anchor.x * w; y = rt - (1.0f - anchor.y) * h; break;
        case Align::LOCATION_RIGHT_OF_CENTER:
            x = rr + anchor.x * w; y = rb + rh / 2.0f + anchor.y * h - h / 2.0f; break;
        case Align::LOCATION_RIGHT_OF_BOTTOMALIGN:
            x = rr + anchor.x * w; y = rb + anchor.y * h; break;
        case Align::LOCATION_BELOW_LEFTALIGN:
            x = rl + anchor.x * w; y = rb - (1.0f - anchor.y) * h; break;
        case Align::LOCATION_BELOW_CENTER:
            x = rl + rw / 2.0f + anchor.x * w - w / 2.0f; y = rb - (1.0f - anchor.y) * h; break;
        case Align::LOCATION_BELOW_RIGHTALIGN:
            x = rr - (1.0f - anchor.x) * w; y = rb - (1.0f - anchor.y) * h; break;
        // Any other align stays at (0, 0).
        default: break;
    }
    *position = Vec2(x, y);
    return true;
}

// Which margins move the widget: +1 adds, -1 subtracts, 0 leaves that side alone.
struct MarginUse {
    int left;    // x += left
    int right;   // x -= right
    int top;     // y -= top
    int bottom;  // y += bottom
};

// Only the sides a widget is pinned to take margins. A centred axis takes none, so
// CENTER_IN_PARENT ignores all four.
MarginUse marginUseOf(Align align)
{
    switch (align) {
        case Align::NONE:
        case Align::PARENT_TOP_LEFT: return {1, 0, 1, 0};
        case Align::PARENT_TOP_CENTER_HORIZONTAL: return {0, 0, 1, 0};
        case Align::PARENT_TOP_RIGHT: return {0, 1, 1, 0};
        case Align::PARENT_LEFT_CENTER_VERTICAL: return {1, 0, 0, 0};
        case Align::CENTER_IN_PARENT: return {0, 0, 0, 0};
        case Align::PARENT_RIGHT_CENTER_VERTICAL: return {0, 1, 0, 0};
        case Align::PARENT_LEFT_BOTTOM: return {1, 0, 0, 1};
        case Align::PARENT_BOTTOM_CENTER_HORIZONTAL: return {0, 0, 0, 1};
        case Align::PARENT_RIGHT_BOTTOM: return {0, 1, 0, 1};
        // Above a sibling, the bottom margin is the gap to it, and left or right follows the
        // alignment side.
        case Align::LOCATION_ABOVE_LEFTALIGN: return {1, 0, 0, 1};
        case Align::LOCATION_ABOVE_CENTER: return {0, 0, 0, 1};
        case Align::LOCATION_ABOVE_RIGHTALIGN: return {0, 1, 0, 1};
        case Align::LOCATION_LEFT_OF_TOPALIGN: return {0, 1, 1, 0};
        case Align::LOCATION_LEFT_OF_CENTER: return {0, 1, 0, 0};
        case Align::LOCATION_LEFT_OF_BOTTOMALIGN: return {0, 1, 0, 1};
        case Align::LOCATION_RIGHT_OF_TOPALIGN: return {1, 0, 1, 0};
        case Align::LOCATION_RIGHT_OF_CENTER: return {1, 0, 0, 0};
        case Align::LOCATION_RIGHT_OF_BOTTOMALIGN: return {1, 0, 0, 1};
        case Align::LOCATION_BELOW_LEFTALIGN: return {1, 0, 1, 0};
        case Align::LOCATION_BELOW_CENTER: return {0, 0, 1, 0};
        case Align::LOCATION_BELOW_RIGHTALIGN: return {0, 1, 1, 0};
        default: return {0, 0, 0, 0};
    }
}

}  // namespace

LinearVerticalLayoutManager* LinearVerticalLayoutManager::create()
{
    return autoreleased(new (std::nothrow) LinearVerticalLayoutManager());
}

LinearHorizontalLayoutManager* LinearHorizontalLayoutManager::create()
{
    return autoreleased(new (std::nothrow) LinearHorizontalLayoutManager());
}

RelativeLayoutManager* RelativeLayoutManager::create()
{
    return autoreleased(new (std::nothrow) RelativeLayoutManager());
}

// A running top edge starts at the layout's height and drops past each placed child and its bottom
// margin.
void LinearVerticalLayoutManager::doLayout(LayoutProtocol* layout)
{
    const Size layoutSize = layout->getLayoutContentSize();
    const Vector<Node*> elements = layout->getLayoutElements();  // retained copy
    float top = layoutSize.height;
    for (Node* node : elements) {
        Widget* child = nullptr;
        LinearLayoutParameter* parameter = linearParameterOf(node, &child);
        if (parameter == nullptr) {
            // Non-widgets and widgets without a linear parameter are skipped and do not move the
            // running edge.
            continue;
        }
        const Vec2 anchor = child->getAnchorPoint();
        const Size size = child->getBoundingBox().size;
        // LEFT, and any gravity other than RIGHT or CENTER_HORIZONTAL, hugs the left edge.
        float x = anchor.x * size.width;
        const Gravity gravity = parameter->getGravity();
        if (gravity == Gravity::RIGHT) {
            x = layoutSize.width - (1.0f - anchor.x) * size.width;
        } else if (gravity == Gravity::CENTER_HORIZONTAL) {
            x = layoutSize.width / 2.0f - size.width * (0.5f - anchor.x);
        }
        // Top 300, height 40 and anchor y 0.5 give y 280. A top margin of 10 moves it to 270, and
        // a bottom margin of 5 leaves the next top at 270 - 20 - 5 = 245.
        float y = top - (1.0f - anchor.y) * size.height;
        const Margin& margin = parameter->getMargin();
        // margin.right is not read by this manager, and margin.bottom only spaces the next child.
        x += margin.left;
        y -= margin.top;
        child->setPosition(Vec2(x, y));
        top = y - anchor.y * child->getBoundingBox().size.height - margin.bottom;
    }
}

void LinearHorizontalLayoutManager::doLayout(LayoutProtocol* layout)
{
    const Size layoutSize = layout->getLayoutContentSize();
    const Vector<Node*> elements = layout->getLayoutElements();  // retained copy
    // A running left edge starts at 0 and moves right past each placed child.
    float left = 0.0f;
    for (Node* node : elements) {
        Widget* child = nullptr;
        LinearLayoutParameter* parameter = linearParameterOf(node, &child);
        if (parameter == nullptr) {
            continue;
        }
        const Vec2 anchor = child->getAnchorPoint();
        const Size size = child->getBoundingBox().size;
        float x = left + anchor.x * size.width;
        // TOP, and any gravity other than BOTTOM or CENTER_VERTICAL, hugs the top edge.
        float y = layoutSize.height - (1.0f - anchor.y) * size.height;
        const Gravity gravity = parameter->getGravity();
        if (gravity == Gravity::BOTTOM) {
            y = anchor.y * size.height;
        } else if (gravity == Gravity::CENTER_VERTICAL) {
            y = layoutSize.height / 2.0f - size.height * (0.5f - anchor.y);
        }
        const Margin& margin = parameter->getMargin();
        x += margin.left;
        y -= margin.top;
        child->setPosition(Vec2(x, y));
        // The next child starts after this one's right boundary plus its right margin, then adds
        // its own left margin. A child ending at 120 with right margin 5, followed by one with
        // left margin 10, puts that one's left edge at 135.
        left = child->getRightBoundary() + margin.right;
    }
}

void RelativeLayoutManager::doLayout(LayoutProtocol* layout)
{
    const Size layoutSize = layout->getLayoutContentSize();
    const Vector<Node*> elements = layout->getLayoutElements();  // retained copy
    std::vector<Placed> widgets;
    for (Node* node : elements) {
        auto* widget = dynamic_cast<Widget*>(node);
        if (widget == nullptr) {
            continue;
        }
        auto* parameter = dynamic_cast<RelativeLayoutParameter*>(widget->getLayoutParameter());
        if (parameter == nullptr) {
            continue;
        }
        // Put flags are cleared on every run, so marks left by an earlier layout do not cause
        // widgets to be skipped now.
        parameter->setPut(false);
        widgets.push_back({widget, parameter});
    }
    // Each pass places every widget whose sibling is already placed, so n passes cover a chain of
    // n widgets. Widgets in a cycle of references are not placed in this run and keep their old
    // positions.
    for (size_t pass = 0; pass < widgets.size(); ++pass) {
        // A widget placed earlier in the same pass already counts as put for the widgets after it.
        for (const Placed& item : widgets) {
            if (item.parameter->isPut()) {
                continue;
            }
            Vec2 position;
            if (!relativePosition(item, widgets, layoutSize, &position)) {
                continue;
            }
            const Align align = item.parameter->getAlign();
            // Aligns numbered above LOCATION_BELOW_RIGHTALIGN get no margins.
            if (static_cast<int>(align) <= static_cast<int>(Align::LOCATION_BELOW_RIGHTALIGN)) {
                const Margin& margin = item.parameter->getMargin();
                const MarginUse use = marginUseOf(align);
                // PARENT_TOP_RIGHT with right margin 10 and top margin 5 moves the widget 10 left
                // and 5 down.
                position.x += use.left * margin.left - use.right * margin.right;
                position.y += use.bottom * margin.bottom - use.top * margin.top;
            }
            item.widget->setPosition(position);
            item.parameter->setPut(true);
        }
    }
}

}  // namespace ui
}  // namespace engine

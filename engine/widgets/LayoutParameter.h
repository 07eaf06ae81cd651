/*
 * Declares the per-widget placement data that layout managers read: a Margin plus a type tag, with
 * linear and relative subclasses adding a gravity or an alignment and sibling names. Constructors
 * are protected, so objects come from create() or clone(). Each subclass constructor sets the type
 * tag, which callers can read through getLayoutType instead of casting. The relative parameter
 * also carries a put_ flag for the relative manager's passes.
 */
#pragma once

#include "engine/foundation/Ref.h"

#include <string>

namespace engine {
namespace ui {

// Space around a widget in its container, in points.
struct Margin {
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;

    Margin() = default;
    Margin(float l, float t, float r, float b) : left(l), top(t), right(r), bottom(b) {}
    // Exact float comparison with no tolerance, so values that differ only by rounding count as
    // different.
    bool equals(const Margin& other) const
    {
        return left == other.left && top == other.top && right == other.right &&
               bottom == other.bottom;
    }
};

// Per-widget placement data for one layout type.
class LayoutParameter : public Ref {
public:
    // Matches the object's class: NONE for a plain parameter, while LINEAR and RELATIVE are set by
    // those subclass constructors.
    enum class Type : int { NONE = 0, LINEAR = 1, RELATIVE = 2 };

    static LayoutParameter* create();

    void setMargin(const Margin& margin) { margin_ = margin; }
    const Margin& getMargin() const { return margin_; }
    Type getLayoutType() const { return layoutParameterType_; }
    // A new parameter of the same class with this one's properties (autoreleased).
    LayoutParameter* clone();

protected:
    LayoutParameter() = default;
    virtual LayoutParameter* createCloneInstance();
    virtual void copyProperties(LayoutParameter* model);

    Margin margin_;
    // Not copied by copyProperties; a clone gets it from its own constructor.
    Type layoutParameterType_ = Type::NONE;
};

// Placement in a vertical or horizontal row: a margin and a gravity across the row.
class LinearLayoutParameter : public LayoutParameter {
public:
    // ListView sets LEFT, RIGHT or CENTER_HORIZONTAL for vertical rows and TOP, BOTTOM or
    // CENTER_VERTICAL for horizontal rows.
    enum class LinearGravity : int {
        NONE = 0,
        LEFT = 1,
        TOP = 2,
        RIGHT = 3,
        BOTTOM = 4,
        CENTER_VERTICAL = 5,
        CENTER_HORIZONTAL = 6,
    };

    static LinearLayoutParameter* create();

    void setGravity(LinearGravity gravity) { linearGravity_ = gravity; }
    LinearGravity getGravity() const { return linearGravity_; }

protected:
    LinearLayoutParameter() { layoutParameterType_ = Type::LINEAR; }
    LayoutParameter* createCloneInstance() override;
    void copyProperties(LayoutParameter* model) override;

    LinearGravity linearGravity_ = LinearGravity::NONE;
};

// Placement against the layout or against a named sibling.
class RelativeLayoutParameter : public LayoutParameter {
public:
    // The PARENT_ values align with the layout's own edges and centre; the LOCATION_ values place
    // the widget above, beside or below the sibling named by the relative widget name.
    enum class RelativeAlign : int {
        NONE = 0,
        PARENT_TOP_LEFT = 1,
        PARENT_TOP_CENTER_HORIZONTAL = 2,
        PARENT_TOP_RIGHT = 3,
        PARENT_LEFT_CENTER_VERTICAL = 4,
        CENTER_IN_PARENT = 5,
        PARENT_RIGHT_CENTER_VERTICAL = 6,
        PARENT_LEFT_BOTTOM = 7,
        PARENT_BOTTOM_CENTER_HORIZONTAL = 8,
        PARENT_RIGHT_BOTTOM = 9,
        LOCATION_ABOVE_LEFTALIGN = 10,
        LOCATION_ABOVE_CENTER = 11,
        LOCATION_ABOVE_RIGHTALIGN = 12,
        LOCATION_LEFT_OF_TOPALIGN = 13,
        LOCATION_LEFT_OF_CENTER = 14,
        LOCATION_LEFT_OF_BOTTOMALIGN = 15,
        LOCATION_RIGHT_OF_TOPALIGN = 16,
        LOCATION_RIGHT_OF_CENTER = 17,
        LOCATION_RIGHT_OF_BOTTOMALIGN = 18,
        LOCATION_BELOW_LEFTALIGN = 19,
        LOCATION_BELOW_CENTER = 20,
        LOCATION_BELOW_RIGHTALIGN = 21,
    };

    static RelativeLayoutParameter* create();

    void setAlign(RelativeAlign align) { relativeAlign_ = align; }
    RelativeAlign getAlign() const { return relativeAlign_; }
    void setRelativeToWidgetName(const std::string& name) { relativeWidgetName_ = name; }
    const std::string& getRelativeToWidgetName() const { return relativeWidgetName_; }
    void setRelativeName(const std::string& name) { relativeLayoutName_ = name; }
    const std::string& getRelativeName() const { return relativeLayoutName_; }
    // Set by the relative manager once the widget is placed in the current pass.
    void setPut(bool put) { put_ = put; }
    bool isPut() const { return put_; }

protected:
    RelativeLayoutParameter() { layoutParameterType_ = Type::RELATIVE; }
    LayoutParameter* createCloneInstance() override;
    void copyProperties(LayoutParameter* model) override;

    RelativeAlign relativeAlign_ = RelativeAlign::NONE;
    std::string relativeWidgetName_;
    std::string relativeLayoutName_;
    // Starts false in every new or cloned parameter, since copyProperties does not copy it.
    bool put_ = false;
};

}  // namespace ui
}  // namespace engine

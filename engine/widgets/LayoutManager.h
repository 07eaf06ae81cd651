#pragma once

#include "engine/foundation/Ref.h"

namespace engine {
namespace ui {

class LayoutProtocol;

// Places the elements of a layout; one is made for each layout pass.
class LayoutManager : public Ref {
public:
    virtual void doLayout(LayoutProtocol* layout) = 0;
};

// Top to bottom, each element under the previous one's bottom margin.
class LinearVerticalLayoutManager : public LayoutManager {
public:
    static LinearVerticalLayoutManager* create();
    void doLayout(LayoutProtocol* layout) override;
};

// Left to right, each element after the previous one's right margin.
class LinearHorizontalLayoutManager : public LayoutManager {
public:
    static LinearHorizontalLayoutManager* create();
    void doLayout(LayoutProtocol* layout) override;
};

// Against the layout's edges or a named sibling; widgets placed against a sibling that is not
// yet placed wait for a later pass.
class RelativeLayoutManager : public LayoutManager {
public:
    static RelativeLayoutManager* create();
    void doLayout(LayoutProtocol* layout) override;
};

}  // namespace ui
}  // namespace engine

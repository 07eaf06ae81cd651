#pragma once

#include <vector>

namespace tools {

struct PackRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// Maximal-rectangles bin packing (no rotation) into one fixed page.
class MaxRectsPacker {
public:
    enum class Rule {
        BestShortSideFit,  // the free spot the box fills most snugly
        BottomLeft,        // the top-most free spot (then left-most): keeps the used height low
    };

    MaxRectsPacker(int width, int height, Rule rule = Rule::BestShortSideFit);

    // Places a box of the given size; false when it does not fit anywhere.
    bool insert(int width, int height, PackRect* placed);

private:
    void splitFreeRects(const PackRect& used);
    void pruneFreeRects();

    Rule rule_;
    std::vector<PackRect> free_;
};

}  // namespace tools

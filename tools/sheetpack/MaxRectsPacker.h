#pragma once

#include <vector>

namespace tools {

struct PackRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// Maximal-rectangles bin packing (best short side fit, no rotation) into one fixed page.
class MaxRectsPacker {
public:
    MaxRectsPacker(int width, int height);

    // Places a box of the given size; false when it does not fit anywhere.
    bool insert(int width, int height, PackRect* placed);

private:
    void splitFreeRects(const PackRect& used);
    void pruneFreeRects();

    std::vector<PackRect> free_;
};

}  // namespace tools

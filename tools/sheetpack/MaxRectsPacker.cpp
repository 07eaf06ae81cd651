/*
 * Packs boxes into one page by keeping a list of maximal free rectangles, which may overlap one
 * another. insert scores every free rectangle the box fits in under the chosen rule and places the
 * box at the best one's top-left corner. splitFreeRects then carves the placed box out of every
 * free rectangle it touches, and pruneFreeRects drops any free rectangle lying inside another,
 * keeping the list short. The list starts as the whole page.
 */
#include "tools/sheetpack/MaxRectsPacker.h"

#include <algorithm>
#include <climits>

namespace tools {

namespace {

// Edges count as inside, so a rectangle contains itself.
bool contains(const PackRect& outer, const PackRect& inner)
{
    return inner.x >= outer.x && inner.y >= outer.y &&
           inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
}

// The comparisons are strict, so rectangles that only share an edge do not intersect.
bool intersects(const PackRect& a, const PackRect& b)
{
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
}

}  // namespace

MaxRectsPacker::MaxRectsPacker(int width, int height, Rule rule) : rule_(rule)
{
    free_.push_back({0, 0, width, height});
}

bool MaxRectsPacker::insert(int width, int height, PackRect* placed)
{
    // Lower scores are better: the first decides, the second breaks its ties.
    int bestFirst = INT_MAX;
    int bestSecond = INT_MAX;
    const PackRect* best = nullptr;
    for (const PackRect& f : free_) {
        if (f.width < width || f.height < height) {
            continue;
        }
        int first;
        int second;
        // BottomLeft scores a spot by the box's bottom edge there, then by its left x. Best short
        // side fit scores by the smaller leftover side, then by the larger. For example, a 10x4
        // box in a 12x9 free spot leaves 2 and 5, so it scores 2 then 5.
        if (rule_ == Rule::BottomLeft) {
            first = f.y + height;
            second = f.x;
        } else {
            const int leftX = f.width - width;
            const int leftY = f.height - height;
            first = std::min(leftX, leftY);
            second = std::max(leftX, leftY);
        }
        // Ties go to the top-most, then left-most spot, which keeps the layout reproducible.
        if (first < bestFirst || (first == bestFirst && second < bestSecond) ||
            (first == bestFirst && second == bestSecond && best != nullptr &&
             (f.y < best->y || (f.y == best->y && f.x < best->x)))) {
            bestFirst = first;
            bestSecond = second;
            best = &f;
        }
    }
    if (best == nullptr) {
        return false;
    }
    *placed = {best->x, best->y, width, height};
    // Splitting must come before pruning, because the new pieces can lie inside other free
    // rectangles and only pruning removes those.
    splitFreeRects(*placed);
    pruneFreeRects();
    return true;
}

// Each free rectangle the box overlaps is replaced by up to four pieces: the strips left of, right
// of, above and below the box, each spanning the free rectangle's full other side, so the pieces
// overlap. For example, a 10x10 free rectangle at 0,0 with a 4x4 box at 0,0 yields the 6x10 strip
// at 4,0 and the 10x6 strip at 0,4.
void MaxRectsPacker::splitFreeRects(const PackRect& used)
{
    std::vector<PackRect> next;
    for (const PackRect& f : free_) {
        if (!intersects(f, used)) {
            next.push_back(f);
            continue;
        }
        if (used.x > f.x) {
            next.push_back({f.x, f.y, used.x - f.x, f.height});
        }
        if (used.x + used.width < f.x + f.width) {
            next.push_back({used.x + used.width, f.y, f.x + f.width - used.x - used.width, f.height});
        }
        if (used.y > f.y) {
            next.push_back({f.x, f.y, f.width, used.y - f.y});
        }
        if (used.y + used.height < f.y + f.height) {
            next.push_back(
                {f.x, used.y + used.height, f.width, f.y + f.height - used.y - used.height});
        }
    }
    free_.swap(next);
}

// This is quadratic in the number of free rectangles. A rectangle inside a strictly larger one is
// dropped; of identical ones only the earliest survives, since the j < i test marks every later
// copy redundant.
void MaxRectsPacker::pruneFreeRects()
{
    std::vector<PackRect> kept;
    for (std::size_t i = 0; i < free_.size(); ++i) {
        bool redundant = false;
        for (std::size_t j = 0; j < free_.size() && !redundant; ++j) {
            if (i == j || !contains(free_[j], free_[i])) {
                continue;
            }
            // Of two equal rectangles keep the first one only.
            const bool equal = contains(free_[i], free_[j]);
            redundant = !equal || j < i;
        }
        if (!redundant) {
            kept.push_back(free_[i]);
        }
    }
    free_.swap(kept);
}

}  // namespace tools

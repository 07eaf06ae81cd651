/*
 * Measures where text ends up in world space, so tests can check that labels do not overlap.
 * inkBox uses the letter sprites for font-file labels and otherwise renders the string again and
 * scans its alpha for ink. worldBox and worldRect turn local boxes into axis-aligned world
 * rectangles, overlaps tests two rectangles, and childLabel finds a direct child label by its
 * text.
 */
#include "tests/support/TextInk.h"

#include "engine/foundation/Director.h"
#include "engine/platform/FontDefinition.h"
#include "engine/renderer/Texture2D.h"
#include "engine/scene/Label.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"

#include <algorithm>

using namespace engine;

namespace testsupport {

namespace {

// A pixel counts as ink from this coverage on: anti-aliased fringes of a quarter and less are
// not what a player reads as a letter touching another.
constexpr unsigned char kInkAlpha = 64;

// All four corners are transformed, so a rotated or flipped node still gets the world box that
// encloses it.
Rect worldRect(Node* node, float left, float bottom, float right, float top)
{
    const Vec2 corners[] = {node->convertToWorldSpace(Vec2(left, bottom)),
                            node->convertToWorldSpace(Vec2(right, bottom)),
                            node->convertToWorldSpace(Vec2(left, top)),
                            node->convertToWorldSpace(Vec2(right, top))};
    float minX = corners[0].x;
    float maxX = corners[0].x;
    float minY = corners[0].y;
    float maxY = corners[0].y;
    for (const Vec2& corner : corners) {
        minX = std::min(minX, corner.x);
        maxX = std::max(maxX, corner.x);
        minY = std::min(minY, corner.y);
        maxY = std::max(maxY, corner.y);
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

}  // namespace

Rect inkBox(Label* label)
{
    if (label == nullptr || label->getString().empty()) {
        return Rect();
    }
    // The label is brought up to date first, so its layout, letters and atlas match its current
    // string.
    label->updateContent();
    if (label->getFontAtlas() != nullptr) {
        // A font-file label draws one quad per glyph, each cut tight around the glyph's bitmap.
        Rect ink;
        for (int i = 0; i < label->getLayout().lengthOfString; ++i) {
            Sprite* letter = label->getLetter(i);
            // Letters without a sprite or with zero width add nothing to the box.
            if (letter == nullptr || letter->getContentSize().width <= 0) {
                continue;
            }
            const Rect box = worldBox(letter);
            // A width of zero or less means no box has been taken yet, so the first letter's box
            // starts the union.
            if (ink.size.width <= 0) {
                ink = box;
                continue;
            }
            const float left = std::min(ink.getMinX(), box.getMinX());
            const float bottom = std::min(ink.getMinY(), box.getMinY());
            ink = Rect(left, bottom, std::max(ink.getMaxX(), box.getMaxX()) - left,
                       std::max(ink.getMaxY(), box.getMaxY()) - bottom);
        }
        return ink;
    }
    const float scale = Director::getInstance()->getContentScaleFactor();
    // The same pixels the label's texture is made from.
    int width = 0;
    int height = 0;
    bool premultiplied = false;
    // Renders the string again with the label's font definition, producing the same pixels as its
    // texture.
    Data data = Texture2D::renderString(label->getString().c_str(), label->getFontDefinition(),
                                        &width, &height, &premultiplied);
    if (data.isNull() || width <= 0 || height <= 0) {
        return Rect();
    }
    const unsigned char* bytes = data.getBytes();
    int left = width;
    int right = -1;
    int top = height;
    int bottom = -1;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Byte 3 of each RGBA pixel is alpha; only coverage of at least kInkAlpha counts as
            // ink.
            if (bytes[(static_cast<size_t>(y) * width + x) * 4 + 3] >= kInkAlpha) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    // right is still -1 only if no pixel reached the threshold.
    if (right < 0) {
        return Rect();
    }
    // Rows run top to bottom; the label's texture fills its content box from the bottom left.
    const float boxHeight = static_cast<float>(height) / scale;
    // Pixels are divided by the content scale to get points, and y is flipped. With height 40,
    // scale 2 and ink rows 4 to 11, boxHeight is 20, the bottom edge is 20 - 12/2 = 14 and the top
    // edge is 20 - 4/2 = 18.
    return worldRect(label, static_cast<float>(left) / scale,
                     boxHeight - static_cast<float>(bottom + 1) / scale,
                     static_cast<float>(right + 1) / scale,
                     boxHeight - static_cast<float>(top) / scale);
}

Rect worldBox(Node* node)
{
    const Size size = node->getContentSize();
    return worldRect(node, 0, 0, size.width, size.height);
}

bool overlaps(const Rect& a, const Rect& b)
{
    // The comparisons are strict, so boxes that only share an edge do not count as overlapping.
    return a.getMinX() < b.getMaxX() && b.getMinX() < a.getMaxX() && a.getMinY() < b.getMaxY() &&
           b.getMinY() < a.getMaxY();
}

Label* childLabel(Node* parent, const std::string& text)
{
    // Only direct children are searched, and the first one whose text matches exactly is returned.
    for (Node* child : parent->getChildren()) {
        auto* label = dynamic_cast<Label*>(child);
        if (label != nullptr && label->getString() == text) {
            return label;
        }
    }
    return nullptr;
}

}  // namespace testsupport

/*
 * Keeps one dot sprite per page, laid out along one axis and centred on the indicator's origin. A
 * single marker sprite sits over the current page's dot and hides it. Reset grows or shrinks the
 * dots to the page count and lays them out again. Indicate moves the marker, and changes to
 * spacing, scale or direction all re-run the layout. Adding or removing a dot first uncovers the
 * hidden one, so the next indicate places the marker afresh.
 */
#include "engine/widgets/PageViewIndicator.h"

#include <new>

#include "engine/builtin/BuiltinImages.h"
#include "engine/foundation/Log.h"
#include "engine/scene/SpriteUtils.h"

namespace engine {
namespace ui {

PageViewIndicator* PageViewIndicator::create()
{
    auto* indicator = new (std::nothrow) PageViewIndicator();
    if (indicator != nullptr && indicator->init()) {
        indicator->autorelease();
        return indicator;
    }
    delete indicator;
    return nullptr;
}

bool PageViewIndicator::init()
{
    if (!ProtectedNode::init()) {
        return false;
    }
    // The marker's image comes from the built-in dot image through the texture cache under
    // kMarkerTextureKey. It stays hidden until reset has at least one dot to mark.
    currentIndexNode_ =
        utils::createSpriteFromBase64Cached(kPageDotImage.base64, kMarkerTextureKey);
    if (currentIndexNode_ == nullptr) {
        log("PageViewIndicator::init: cannot decode the built-in dot image");
        return false;
    }
    currentIndexNode_->setVisible(false);
    addProtectedChild(currentIndexNode_, kMarkerZOrder);
    return true;
}

void PageViewIndicator::setDirection(int direction)
{
    direction_ = direction;
    rearrangeIndexNodes();
}

void PageViewIndicator::reset(long numberOfTotalPages)
{
    while (indexNodes_.size() < numberOfTotalPages) {
        const std::ptrdiff_t before = indexNodes_.size();
        addIndexNode();
        // Stops when a dot could not be made, since the size would otherwise never grow and the
        // loop would not end.
        if (indexNodes_.size() == before) {
            break;  // the dot's image could not be made; logged where it failed
        }
    }
    // Extra dots are removed from the front. The layout below repositions the rest, so which ones
    // go does not matter.
    while (indexNodes_.size() > numberOfTotalPages) {
        removeIndexNode();
    }
    rearrangeIndexNodes();
    currentIndexNode_->setVisible(!indexNodes_.empty());
}

void PageViewIndicator::indicate(long index)
{
    if (index < 0 || index >= indexNodes_.size()) {
        return;
    }
    Sprite* dot = indexNodes_.at(index);
    if (dot == currentOverlappingIndexNode_) {
        return;
    }
    if (currentOverlappingIndexNode_ != nullptr) {
        currentOverlappingIndexNode_->setVisible(true);
    }
    currentOverlappingIndexNode_ = dot;
    // The dot under the marker is hidden so that only the marker shows at that spot; the dot
    // covered before was shown again above.
    dot->setVisible(false);
    currentIndexNode_->setPosition(dot->getPosition());
}

void PageViewIndicator::setSpaceBetweenIndexNodes(float space)
{
    if (spaceBetweenIndexNodes_ == space) {
        return;
    }
    spaceBetweenIndexNodes_ = space;
    rearrangeIndexNodes();
}

void PageViewIndicator::setIndexNodesScale(float scale)
{
    if (indexNodesScale_ == scale) {
        return;
    }
    indexNodesScale_ = scale;
    currentIndexNode_->setScale(scale);
    for (Sprite* dot : indexNodes_) {
        dot->setScale(scale);
    }
    rearrangeIndexNodes();
}

void PageViewIndicator::rearrangeIndexNodes()
{
    if (indexNodes_.empty()) {
        return;
    }
    // Spacing follows the dots' unscaled size.
    const Size& dotSize = indexNodes_.at(0)->getContentSize();
    const bool horizontal = direction_ == kHorizontal;
    const float side = horizontal ? dotSize.width : dotSize.height;
    const auto count = static_cast<float>(indexNodes_.size());
    const float total = side * count + spaceBetweenIndexNodes_ * (count - 1.0f);
    // Positions are centred on zero. Example: three dots 10 wide with spacing 23 give a total of
    // 76, so p starts at -33 and the dots sit at -33, 0 and 33.
    float p = side / 2.0f - total / 2.0f;
    for (Sprite* dot : indexNodes_) {
        dot->setPosition(horizontal ? Vec2(p, dotSize.height / 2.0f)
                                    : Vec2(dotSize.width / 2.0f, -p));
        p += side + spaceBetweenIndexNodes_;
    }
}

void PageViewIndicator::uncoverIndexNode()
{
    if (currentOverlappingIndexNode_ != nullptr) {
        currentOverlappingIndexNode_->setVisible(true);
        currentOverlappingIndexNode_ = nullptr;
    }
}

void PageViewIndicator::addIndexNode()
{
    // After uncovering, the next indicate cannot match the old covered dot and return early. So it
    // moves the marker to the dot's new position after the re-layout.
    uncoverIndexNode();
    Sprite* dot = nullptr;
    if (useDefaultTexture_) {
        dot = utils::createSpriteFromBase64(kPageDotImage.base64);
    } else if (indexNodesTexType_ == kPlistTexture) {
        dot = Sprite::createWithSpriteFrameName(indexNodesTextureFile_);
    } else {
        dot = Sprite::create(indexNodesTextureFile_);
    }
    if (dot == nullptr) {
        log("PageViewIndicator::addIndexNode: cannot make a dot from %s",
            useDefaultTexture_ ? "the built-in image" : indexNodesTextureFile_.c_str());
        return;
    }
    dot->setColor(indexNodesColor_);
    dot->setScale(indexNodesScale_);
    dot->setOpacity(indexNodesOpacity_);
    addProtectedChild(dot);
    indexNodes_.pushBack(dot);
}

void PageViewIndicator::removeIndexNode()
{
    uncoverIndexNode();
    if (indexNodes_.empty()) {
        return;
    }
    Sprite* dot = indexNodes_.at(0);
    removeProtectedChild(dot, true);
    indexNodes_.erase(0);
}

}  // namespace ui
}  // namespace engine

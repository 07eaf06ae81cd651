/*
 * Arranges a container widget's children, clips what it draws and moves keyboard focus among its
 * children. Adding, removing or retyping children, and size changes, only set doLayoutDirty_;
 * visit() runs doLayout() just before drawing, so the layout manager works once per frame at most.
 * Clipping is done with either a stencil mask or a GL scissor box. Both queue render commands
 * around the children, and those commands run later at render time. Focus moves step along a
 * linear layout's axis, or hand the search to a child layout or to the parent layout;
 * onPassFocusToChild picks which child gets the focus first.
 */
#include "engine/widgets/Layout.h"

#include "engine/foundation/CallbackGuards.h"
#include "engine/foundation/Director.h"
#include "engine/foundation/ObjectFactory.h"
#include "engine/platform/GLView.h"
#include "engine/renderer/GLApi.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/StencilStateManager.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/LayerColor.h"
#include "engine/widgets/LayoutManager.h"
#include "engine/widgets/LayoutParameter.h"
#include "engine/widgets/Scale9Sprite.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <new>

namespace engine {
namespace ui {

namespace {

// Factory hook that lets the ObjectFactory build a Layout from the type name registered below.
Ref* createLayout()
{
    return Layout::create();
}
const ObjectFactory::TInfo kLayoutType("Layout", &createLayout);

// The stencil shape's colour; only its coverage matters.
const Color4F kStencilColor(0.0f, 1.0f, 0.0f, 1.0f);

}  // namespace

// Two-phase construction: a failed init() deletes the object and returns nullptr. Otherwise the
// result is autoreleased, so the caller must retain it or add it to the tree.
Layout* Layout::create()
{
    auto* layout = new (std::nothrow) Layout();
    if (layout != nullptr && layout->init()) {
        layout->autorelease();
        return layout;
    }
    delete layout;
    return nullptr;
}

// The stencil state manager lives as long as the layout, because the stencil render commands
// capture its raw pointer.
Layout::Layout() : stencilStateManager_(std::make_unique<StencilStateManager>()) {}

Layout::~Layout() = default;

// By default the content size is used as set rather than taken from renderers, the size is zero
// and the anchor is the bottom left. The focus callback gives the focus to the child nearest the
// widget that had it.
bool Layout::init()
{
    if (!Widget::init()) {
        return false;
    }
    ignoreContentAdaptWithSize(false);
    setContentSize(Size());
    setAnchorPoint(Vec2());
    onPassFocusToChild = [this](FocusDirection, Widget* current) {
        return static_cast<int>(findChildWidgetIndex(current, false));
    };
    return true;
}

// ---- children

void Layout::supplyLayoutParameter(Widget* child)
{
    // Gives the child a parameter that suits the layout type, but only when it has none or one of
    // the wrong kind, so parameters a caller set are kept. Other layout types leave the parameter
    // untouched.
    if (child == nullptr) {
        return;
    }
    LayoutParameter* current = child->getLayoutParameter();
    switch (layoutType_) {
        case Type::VERTICAL:
        case Type::HORIZONTAL:
            if (dynamic_cast<LinearLayoutParameter*>(current) == nullptr) {
                child->setLayoutParameter(LinearLayoutParameter::create());
            }
            break;
        case Type::RELATIVE:
            if (dynamic_cast<RelativeLayoutParameter*>(current) == nullptr) {
                child->setLayoutParameter(RelativeLayoutParameter::create());
            }
            break;
        default:
            break;
    }
}

// Uses the child's own z-order and tag.
void Layout::addChild(Node* child)
{
    if (child != nullptr) {
        addChild(child, child->getLocalZOrder(), child->getTag());
    }
}

void Layout::addChild(Node* child, int localZOrder)
{
    if (child != nullptr) {
        addChild(child, localZOrder, child->getTag());
    }
}

// The child takes this layout's global z-order, so it sorts with the layout in the renderer. The
// next visit re-lays out the children.
void Layout::addChild(Node* child, int localZOrder, int tag)
{
    if (child == nullptr) {
        return;
    }
    supplyLayoutParameter(dynamic_cast<Widget*>(child));
    child->setGlobalZOrder(getGlobalZOrder());
    Widget::addChild(child, localZOrder, tag);
    doLayoutDirty_ = true;
}

void Layout::addChild(Node* child, int localZOrder, const std::string& name)
{
    if (child == nullptr) {
        return;
    }
    supplyLayoutParameter(dynamic_cast<Widget*>(child));
    child->setGlobalZOrder(getGlobalZOrder());
    Widget::addChild(child, localZOrder, name);
    doLayoutDirty_ = true;
}

// Children that are removed, like those that are added, only mark the layout dirty; positions
// change at the next visit.
void Layout::removeChild(Node* child, bool cleanup)
{
    Widget::removeChild(child, cleanup);
    doLayoutDirty_ = true;
}

void Layout::removeAllChildren()
{
    Widget::removeAllChildren();
    doLayoutDirty_ = true;
}

void Layout::removeAllChildrenWithCleanup(bool cleanup)
{
    Widget::removeAllChildrenWithCleanup(cleanup);
    doLayoutDirty_ = true;
}

// ---- layout

void Layout::setLayoutType(Type type)
{
    // Every direct child gets a parameter suited to the new type before the next layout.
    layoutType_ = type;
    for (Node* child : getChildren()) {
        supplyLayoutParameter(dynamic_cast<Widget*>(child));
    }
    doLayoutDirty_ = true;
}

void Layout::requestDoLayout()
{
    doLayoutDirty_ = true;
}

// Sets the dirty flag first, because doLayout() does nothing without it.
void Layout::forceDoLayout()
{
    requestDoLayout();
    doLayout();
}

// Makes a new manager on each call. Types other than vertical, horizontal and relative get none,
// which leaves the children where they are.
LayoutManager* Layout::createLayoutManager()
{
    switch (layoutType_) {
        case Type::VERTICAL: return LinearVerticalLayoutManager::create();
        case Type::HORIZONTAL: return LinearHorizontalLayoutManager::create();
        case Type::RELATIVE: return RelativeLayoutManager::create();
        default: return nullptr;
    }
}

void Layout::doLayout()
{
    // Children are sorted first, so the manager sees them in z-order. The flag is cleared even
    // when no manager exists.
    if (!doLayoutDirty_) {
        return;
    }
    sortAllChildren();
    LayoutManager* manager = createLayoutManager();
    if (manager != nullptr) {
        manager->doLayout(this);
    }
    doLayoutDirty_ = false;
}

// ---- drawing and clipping

void Layout::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    // An invisible layout neither lays out nor draws.
    if (!visible_) {
        return;
    }
    // Laying out may tell listeners of a moved container (a list view), and one may take this
    // layout out of the tree: it then draws nothing, and lives until its visit is over.
    RefHold hold(this);
    // Kept so the code can tell if laying out moved this layout under another parent or took it
    // out of the tree.
    const Node* const parent = parent_;
    // Renderers are adapted before layout, so the manager works with their current sizes.
    adaptRenderers();
    doLayout();
    if (parent_ != parent) {
        return;
    }
    if (!clippingEnabled_) {
        Widget::visit(renderer, parentTransform, parentFlags);
    } else if (clippingType_ == ClippingType::STENCIL) {
        stencilClippingVisit(renderer, parentTransform, parentFlags);
    } else {
        scissorClippingVisit(renderer, parentTransform, parentFlags);
    }
}

void Layout::stencilClippingVisit(Renderer* renderer, const Mat4& parentTransform,
                                  uint32_t parentFlags)
{
    // Render commands are queued in this order: group, stencil setup, stencil shape, switch to the
    // children's test, children, stencil restore. The group keeps them in that order whatever the
    // children's z-orders are. The modelview push and pop bracket the visits.
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    director_->pushMatrix(MatrixStackType::MATRIX_STACK_MODELVIEW, modelViewTransform_);

    groupCommand_.init(getGlobalZOrder());
    renderer->addCommand(&groupCommand_);
    renderer->pushGroup(groupCommand_.getRenderQueueID());

    StencilStateManager* stencil = stencilStateManager_.get();
    beforeVisitCmdStencil_.init(getGlobalZOrder());
    // Each command captures the manager rather than this layout. The func is set again on each
    // visit, so the command runs in this frame's order.
    beforeVisitCmdStencil_.func = [stencil]() { stencil->onBeforeVisit(); };
    renderer->addCommand(&beforeVisitCmdStencil_);
    // With no stencil node, the mask is set up but nothing is drawn into it.
    if (clippingStencil_ != nullptr) {
        clippingStencil_->visit(renderer, modelViewTransform_, flags);
    }
    afterDrawStencilCmd_.init(getGlobalZOrder());
    afterDrawStencilCmd_.func = [stencil]() { stencil->onAfterDrawStencil(); };
    renderer->addCommand(&afterDrawStencilCmd_);

    // A scroll view's getChildren() lists its inner container's children, which the container
    // draws: walking that list here would draw them a second time, unscrolled.
    visitChildrenAndSelf(renderer, flags);

    afterVisitCmdStencil_.init(getGlobalZOrder());
    afterVisitCmdStencil_.func = [stencil]() { stencil->onAfterVisit(); };
    renderer->addCommand(&afterVisitCmdStencil_);

    renderer->popGroup();
    director_->popMatrix(MatrixStackType::MATRIX_STACK_MODELVIEW);
}

void Layout::scissorClippingVisit(Renderer* renderer, const Mat4& parentTransform,
                                  uint32_t parentFlags)
{
    // A dirty parent transform may have moved this layout on screen, so the cached clipping rect
    // is measured again.
    if ((parentFlags & FLAGS_DIRTY_MASK) != 0) {
        clippingRectDirty_ = true;
    }
    beforeVisitCmdScissor_.init(getGlobalZOrder());
    // The before and after commands run at render time, around the commands the children queue.
    // They keep their saved state in members, so each before must be followed by its own after.
    beforeVisitCmdScissor_.func = [this]() { onBeforeVisitScissor(); };
    renderer->addCommand(&beforeVisitCmdScissor_);
    // ProtectedNode's visit is called directly rather than Widget's.
    ProtectedNode::visit(renderer, parentTransform, parentFlags);
    afterVisitCmdScissor_.init(getGlobalZOrder());
    afterVisitCmdScissor_.func = [this]() { onAfterVisitScissor(); };
    renderer->addCommand(&afterVisitCmdScissor_);
}

void Layout::onBeforeVisitScissor()
{
    GLView* glView = director_->getOpenGLView();
    if (glView == nullptr) {
        return;
    }
    // Saved for onAfterVisitScissor, which restores or disables the scissor.
    scissorOldState_ = glView->isScissorEnabled();
    Rect box = getClippingRect();
    if (scissorOldState_) {
        // Whatever clips around this layout (also a clipping node that is no layout) stays in
        // force: the box never reaches outside the scissor already set.
        clippingOldRect_ = glView->getScissorRect();
        // Intersection with the scissor already set. For example, box (10,10,100,100) and old
        // scissor (50,0,200,80) give left 50, bottom 10, right 110, top 80, so the box becomes
        // (50,10,60,70). Boxes that do not overlap get a width or height of 0.
        const float left = std::max(box.getMinX(), clippingOldRect_.getMinX());
        const float bottom = std::max(box.getMinY(), clippingOldRect_.getMinY());
        const float right = std::min(box.getMaxX(), clippingOldRect_.getMaxX());
        const float top = std::min(box.getMaxY(), clippingOldRect_.getMaxY());
        box = Rect(left, bottom, std::max(0.0f, right - left), std::max(0.0f, top - bottom));
    } else {
        gl().enable(GL_SCISSOR_TEST);
    }
    if (box.size.width <= 0.0f || box.size.height <= 0.0f) {
        // An empty box at a fractional origin would still round to one pixel.
        glView->setScissorInPoints(0.0f, 0.0f, 0.0f, 0.0f);
        // Marked as changed so the old rect is put back afterwards.
        scissorChanged_ = true;
        return;
    }
    // A box equal to the scissor already in force is not set again, and then nothing needs
    // restoring.
    scissorChanged_ = !(scissorOldState_ && clippingOldRect_.equals(box));
    if (scissorChanged_) {
        glView->setScissorInPoints(box.origin.x, box.origin.y, box.size.width, box.size.height);
    }
}

void Layout::onAfterVisitScissor()
{
    GLView* glView = director_->getOpenGLView();
    if (glView == nullptr) {
        return;
    }
    // The old rect is restored only when this layout changed it. When no scissor was on before,
    // the test is turned off again.
    if (scissorOldState_) {
        if (scissorChanged_) {
            glView->setScissorInPoints(clippingOldRect_.origin.x, clippingOldRect_.origin.y,
                                       clippingOldRect_.size.width, clippingOldRect_.size.height);
        }
    } else {
        gl().disable(GL_SCISSOR_TEST);
    }
}

const Rect& Layout::getClippingRect()
{
    // The rect is cached until something sets clippingRectDirty_: a size change, onEnter, or a
    // dirty parent transform during a scissor visit.
    if (!clippingRectDirty_) {
        return clippingRect_;
    }
    const Vec2 world = convertToWorldSpace(Vec2());
    const AffineTransform t = getNodeToWorldAffineTransform();
    // Only the scale parts a and d of the world transform are used, so the rect is axis-aligned.
    const float sw = contentSize_.width * t.a;
    const float sh = contentSize_.height * t.d;
    // Found afresh each time, so a layout moved under another parent never measures against
    // its old one; every ancestor counts, also those above plain nodes.
    Layout* clippingParent = nullptr;
    for (Node* node = parent_; node != nullptr; node = node->getParent()) {
        auto* layout = dynamic_cast<Layout*>(node);
        if (layout != nullptr && layout->isClippingEnabled()) {
            clippingParent = layout;
            break;
        }
    }
    float x = world.x - sw * anchorPoint_.x;
    float y = world.y - sh * anchorPoint_.y;
    float width = sw;
    float height = sh;
    if (clippingParent != nullptr) {
        // The nearest clipping ancestor's rect is fetched recursively and may come from its cache.
        // For example, x = -20 and width 100 inside a parent spanning 0 to 50 first become x = 0
        // and width 80, then width 50.
        const Rect parentRect = clippingParent->getClippingRect();
        if (x < parentRect.getMinX()) {
            width -= parentRect.getMinX() - x;
            x = parentRect.getMinX();
        }
        if (x + width > parentRect.getMaxX()) {
            width = parentRect.getMaxX() - x;
        }
        if (y < parentRect.getMinY()) {
            height -= parentRect.getMinY() - y;
            y = parentRect.getMinY();
        }
        if (y + height > parentRect.getMaxY()) {
            height = parentRect.getMaxY() - y;
        }
        // A rect wholly outside the parent ends up with a width or height of 0 instead of a
        // negative one.
        width = std::max(0.0f, width);
        height = std::max(0.0f, height);
    }
    clippingRect_ = Rect(x, y, width, height);
    clippingRectDirty_ = false;
    return clippingRect_;
}

void Layout::setClippingEnabled(bool enabled)
{
    if (enabled == clippingEnabled_) {
        return;
    }
    clippingEnabled_ = enabled;
    // Only the stencil type needs a node. The scissor type uses only the flag.
    if (clippingType_ != ClippingType::STENCIL) {
        return;
    }
    if (enabled) {
        // The stencil node is not a child. It is kept outside the children, so the layout forwards
        // enter and exit, z-order and camera mask to it.
        clippingStencil_ = DrawNode::create(kStencilLineWidth);
        if (clippingStencil_ == nullptr) {
            return;
        }
        clippingStencil_->setGlobalZOrder(getGlobalZOrder());
        if (running_) {
            enterUnlessRunning(clippingStencil_);
        }
        // The new node gets the layout's current shape at once.
        setStencilClippingSize();
    } else if (clippingStencil_ != nullptr) {
        exitIfRunning(clippingStencil_);
        clippingStencil_ = nullptr;
    }
}

void Layout::setClippingType(ClippingType type)
{
    if (type == clippingType_) {
        return;
    }
    // Turning clipping off and on again drops the old type's stencil node and makes one for the
    // new type if it needs it.
    const bool enabled = clippingEnabled_;
    setClippingEnabled(false);
    clippingType_ = type;
    setClippingEnabled(enabled);
}

void Layout::setStencilClippingSize()
{
    if (!clippingEnabled_ || clippingType_ != ClippingType::STENCIL ||
        clippingStencil_ == nullptr) {
        return;
    }
    // The shape is the layout's content rectangle in its own coordinates, filled and without a
    // border, so the mask covers exactly the content.
    const Vec2 rect[] = {Vec2(0.0f, 0.0f), Vec2(contentSize_.width, 0.0f),
                         Vec2(contentSize_.width, contentSize_.height),
                         Vec2(0.0f, contentSize_.height)};
    clippingStencil_->clear();
    clippingStencil_->drawPolygon(rect, 4, kStencilColor, 0.0f, kStencilColor);
}

void Layout::onSizeChanged()
{
    // A new size changes the stencil shape, the layout, the clipping rect, the centred background
    // image and the colour layers' sizes.
    Widget::onSizeChanged();
    setStencilClippingSize();
    doLayoutDirty_ = true;
    clippingRectDirty_ = true;
    if (backGroundImage_ != nullptr) {
        backGroundImage_->setPosition(
            Vec2(contentSize_.width / 2.0f, contentSize_.height / 2.0f));
        updateBackGroundImageSize();
    }
    if (colorRender_ != nullptr) {
        colorRender_->setContentSize(contentSize_);
    }
    if (gradientRender_ != nullptr) {
        gradientRender_->setContentSize(contentSize_);
    }
}

void Layout::setGlobalZOrder(float globalZOrder)
{
    Widget::setGlobalZOrder(globalZOrder);
    if (clippingStencil_ != nullptr) {
        clippingStencil_->setGlobalZOrder(globalZOrder);
    }
    // Only direct children are set here. Children that are themselves layouts pass the value on
    // through this same override.
    for (Node* child : getChildren()) {
        child->setGlobalZOrder(globalZOrder);
    }
}

void Layout::setCameraMask(unsigned short mask, bool applyChildren)
{
    Widget::setCameraMask(mask, applyChildren);
    if (clippingStencil_ != nullptr) {
        clippingStencil_->setCameraMask(mask, applyChildren);
    }
}

// The stencil enters after the layout's own children.
void Layout::onEnter()
{
    Widget::onEnter();
    // The stencil runs with the layout. A child's hook may have made or dropped one while the
    // layout's enter or exit went on, so it hears only what it has not heard yet.
    if (clippingStencil_ != nullptr) {
        enterUnlessRunning(clippingStencil_);
    }
    // Re-entering the tree may mean a new parent, so layout and clipping rect are worked out
    // again.
    doLayoutDirty_ = true;
    clippingRectDirty_ = true;
}

void Layout::onExit()
{
    Widget::onExit();
    if (clippingStencil_ != nullptr) {
        exitIfRunning(clippingStencil_);
    }
}

// ---- background

void Layout::setBackGroundColorType(BackGroundColorType type)
{
    if (type == colorType_) {
        return;
    }
    // The old solid layer goes when the type leaves SOLID or becomes NONE, and the old gradient
    // goes when the type leaves GRADIENT or becomes NONE. For example, SOLID to GRADIENT removes
    // the solid layer and then makes a gradient.
    if (colorType_ == BackGroundColorType::SOLID || type == BackGroundColorType::NONE) {
        if (colorRender_ != nullptr) {
            removeProtectedChild(colorRender_, true);
            colorRender_ = nullptr;
        }
    }
    if (colorType_ == BackGroundColorType::GRADIENT || type == BackGroundColorType::NONE) {
        if (gradientRender_ != nullptr) {
            removeProtectedChild(gradientRender_, true);
            gradientRender_ = nullptr;
        }
    }
    colorType_ = type;
    // A new layer takes the colours, opacity and vector stored before, so setters called earlier
    // still apply.
    if (type == BackGroundColorType::SOLID) {
        colorRender_ = LayerColor::create();
        if (colorRender_ != nullptr) {
            colorRender_->setContentSize(contentSize_);
            colorRender_->setOpacity(cOpacity_);
            colorRender_->setColor(cColor_);
            addProtectedChild(colorRender_, kBackGroundColorZOrder, -1);
        }
    } else if (type == BackGroundColorType::GRADIENT) {
        gradientRender_ = LayerGradient::create();
        if (gradientRender_ != nullptr) {
            gradientRender_->setContentSize(contentSize_);
            gradientRender_->setOpacity(cOpacity_);
            gradientRender_->setStartColor(gStartColor_);
            gradientRender_->setEndColor(gEndColor_);
            gradientRender_->setVector(alongVector_);
            addProtectedChild(gradientRender_, kBackGroundColorZOrder, -1);
        }
    }
}

void Layout::setBackGroundColor(const Color3B& color)
{
    // The colour is stored even without a solid layer, for one made later.
    cColor_ = color;
    if (colorRender_ != nullptr) {
        colorRender_->setColor(color);
    }
}

void Layout::setBackGroundColor(const Color3B& startColor, const Color3B& endColor)
{
    gStartColor_ = startColor;
    gEndColor_ = endColor;
    if (gradientRender_ != nullptr) {
        gradientRender_->setStartColor(startColor);
        gradientRender_->setEndColor(endColor);
    }
}

// One opacity serves both kinds of background.
void Layout::setBackGroundColorOpacity(uint8_t opacity)
{
    cOpacity_ = opacity;
    if (colorRender_ != nullptr) {
        colorRender_->setOpacity(opacity);
    }
    if (gradientRender_ != nullptr) {
        gradientRender_->setOpacity(opacity);
    }
}

void Layout::setBackGroundColorVector(const Vec2& vector)
{
    alongVector_ = vector;
    if (gradientRender_ != nullptr) {
        gradientRender_->setVector(vector);
    }
}

void Layout::addBackGroundImage()
{
    // Made without nine-slicing and centred in the layout; the image file is set by
    // setBackGroundImage.
    backGroundImage_ = Scale9Sprite::create();
    if (backGroundImage_ == nullptr) {
        return;
    }
    backGroundImage_->setScale9Enabled(false);
    addProtectedChild(backGroundImage_, kBackGroundImageZOrder, -1);
    backGroundImage_->setPosition(Vec2(contentSize_.width / 2.0f, contentSize_.height / 2.0f));
}

void Layout::removeBackGroundImage()
{
    if (backGroundImage_ == nullptr) {
        return;
    }
    removeProtectedChild(backGroundImage_, true);
    backGroundImage_ = nullptr;
    // Clearing the name and texture size means a later scale-9 toggle does not reload the old
    // image.
    backGroundImageFileName_.clear();
    backGroundImageTextureSize_ = Size();
}

void Layout::updateBackGroundImageSize()
{
    if (backGroundImage_ == nullptr) {
        return;
    }
    // A nine-sliced image stretches to the layout's size. Otherwise it keeps the texture's size.
    backGroundImage_->setPreferredSize(backGroundScale9Enabled_ ? contentSize_
                                                                : backGroundImageTextureSize_);
}

void Layout::setBackGroundImage(const std::string& fileName, TextureResType texType)
{
    // An empty name leaves the image as it is.
    if (fileName.empty()) {
        return;
    }
    if (backGroundImage_ == nullptr) {
        addBackGroundImage();
        if (backGroundImage_ == nullptr) {
            return;
        }
    }
    backGroundImageFileName_ = fileName;
    bgImageTexType_ = texType;
    if (texType == TextureResType::LOCAL) {
        backGroundImage_->initWithFile(fileName);
    } else {
        backGroundImage_->initWithSpriteFrameName(fileName);
    }
    // The natural texture size is recorded before any stretching, for updateBackGroundImageSize.
    backGroundImageTextureSize_ = backGroundImage_->getContentSize();
    backGroundImage_->setPosition(Vec2(contentSize_.width / 2.0f, contentSize_.height / 2.0f));
    updateBackGroundImageSize();
    backGroundImage_->setColor(backGroundImageColor_);
    backGroundImage_->setOpacity(backGroundImageOpacity_);
}

void Layout::setBackGroundImageScale9Enabled(bool enabled)
{
    if (backGroundScale9Enabled_ == enabled) {
        return;
    }
    if (backGroundImage_ == nullptr) {
        addBackGroundImage();
        if (backGroundImage_ == nullptr) {
            return;
        }
        // The stored name is cleared and then passed back in, so the new sprite loads the same
        // image. With no name stored, setBackGroundImage returns and the sprite stays empty.
        const std::string name = backGroundImageFileName_;
        backGroundImageFileName_.clear();
        setBackGroundImage(name, bgImageTexType_);
    }
    backGroundScale9Enabled_ = enabled;
    backGroundImage_->setScale9Enabled(enabled);
    updateBackGroundImageSize();
    // Cap insets only reach the sprite while nine-slicing is on, so they are applied again now.
    setBackGroundImageCapInsets(backGroundImageCapInsets_);
}

void Layout::setBackGroundImageCapInsets(const Rect& capInsets)
{
    backGroundImageCapInsets_ = capInsets;
    if (backGroundScale9Enabled_ && backGroundImage_ != nullptr) {
        backGroundImage_->setCapInsets(capInsets);
    }
}

// ---- cloning

Widget* Layout::createCloneInstance()
{
    return Layout::create();
}

void Layout::copySpecialProperties(Widget* model)
{
    auto* layout = dynamic_cast<Layout*>(model);
    if (layout == nullptr) {
        return;
    }
    // Scale 9 is set before the image is loaded, so the image gets the right preferred size. The
    // layout type comes after the background and re-supplies child parameters. setClippingType
    // runs after setClippingEnabled, so the stencil node matches the final type.
    setBackGroundImageScale9Enabled(layout->backGroundScale9Enabled_);
    setBackGroundImage(layout->backGroundImageFileName_, layout->bgImageTexType_);
    setBackGroundImageCapInsets(layout->backGroundImageCapInsets_);
    setBackGroundColorType(layout->colorType_);
    setBackGroundColor(layout->cColor_);
    setBackGroundColor(layout->gStartColor_, layout->gEndColor_);
    setBackGroundColorOpacity(layout->cOpacity_);
    setBackGroundColorVector(layout->alongVector_);
    setLayoutType(layout->layoutType_);
    setClippingEnabled(layout->clippingEnabled_);
    setClippingType(layout->clippingType_);
    loopFocus_ = layout->loopFocus_;
    passFocusToChild_ = layout->passFocusToChild_;
    isInterceptTouch_ = layout->isInterceptTouch_;
}

// ---- focus

bool Layout::checkFocusEnabledChild() const
{
    // Only direct children are checked; focusable widgets deeper down do not count.
    for (Node* node : getChildren()) {
        auto* widget = dynamic_cast<Widget*>(node);
        if (widget != nullptr && widget->isFocusEnabled()) {
            return true;
        }
    }
    return false;
}

Widget* Layout::widgetLevelAnswer(FocusDirection direction, Widget* current)
{
    // A null current starts the search from this layout.
    return Widget::findNextFocusedWidget(direction, current == nullptr ? this : current);
}

Size Layout::getLayoutAccumulatedSize() const
{
    // Adds up content sizes plus half of each child's margins, and for nested layouts their own
    // accumulated size. Only widgets that are not layouts count in widgetCount.
    Size size;
    int widgetCount = 0;
    for (Node* node : getChildren()) {
        if (auto* layout = dynamic_cast<Layout*>(node)) {
            size = size + layout->getLayoutAccumulatedSize();
        } else if (auto* widget = dynamic_cast<Widget*>(node)) {
            ++widgetCount;
            Margin margin;
            if (LayoutParameter* parameter = widget->getLayoutParameter()) {
                margin = parameter->getMargin();
            }
            const Size content = widget->getContentSize();
            size = size + Size(content.width + (margin.left + margin.right) * 0.5f,
                               content.height + (margin.top + margin.bottom) * 0.5f);
        }
    }
    if (widgetCount > 0) {
        // The axis across the layout becomes an average. For example, a vertical layout with
        // widths 30, 60 and 90 sums to 180; share is 2/3, so the width becomes 60, while the
        // heights stay summed.
        const float share = static_cast<float>(widgetCount - 1) / widgetCount;
        if (layoutType_ == Type::VERTICAL) {
            size.width -= size.width * share;
        } else if (layoutType_ == Type::HORIZONTAL) {
            size.height -= size.height * share;
        }
    }
    return size;
}

Vec2 Layout::getWorldCenterPoint(Widget* widget) const
{
    auto* layout = dynamic_cast<Layout*>(widget);
    // A nested layout is measured by what it holds, not by its content size.
    const Size size = layout != nullptr ? layout->getLayoutAccumulatedSize()
                                        : widget->getContentSize();
    return widget->convertToWorldSpace(Vec2(size.width / 2.0f, size.height / 2.0f));
}

float Layout::calculateDistance(Widget* baseWidget, bool farthest) const
{
    // With nothing measured, the result stays at -FLT_MAX or FLT_MAX.
    float distance = farthest ? -FLT_MAX : FLT_MAX;
    const Vec2 base = getWorldCenterPoint(baseWidget);
    for (Node* node : getChildren()) {
        float length = 0.0f;
        if (auto* layout = dynamic_cast<Layout*>(node)) {
            // Nested layouts are searched whether or not they can take the focus themselves, and
            // their distance is truncated to a whole number.
            length = std::trunc(layout->calculateDistance(baseWidget, farthest));
        } else if (auto* widget = dynamic_cast<Widget*>(node)) {
            if (!widget->isFocusEnabled()) {
                continue;
            }
            length = (getWorldCenterPoint(widget) - base).length();
        } else {
            continue;
        }
        distance = farthest ? std::max(distance, length) : std::min(distance, length);
    }
    return distance;
}

std::ptrdiff_t Layout::findChildWidgetIndex(Widget* baseWidget, bool farthest) const
{
    const Vector<Node*>& children = getChildren();
    // With no real base widget, the first focusable child wins, or 0 if none is focusable.
    if (baseWidget == nullptr || baseWidget == this) {
        for (std::ptrdiff_t i = 0; i < children.size(); ++i) {
            auto* widget = dynamic_cast<Widget*>(children.at(i));
            if (widget != nullptr && widget->isFocusEnabled()) {
                return i;
            }
        }
        return 0;
    }
    std::ptrdiff_t found = 0;
    float best = farthest ? -FLT_MAX : FLT_MAX;
    const Vec2 base = getWorldCenterPoint(baseWidget);
    for (std::ptrdiff_t i = 0; i < children.size(); ++i) {
        auto* widget = dynamic_cast<Widget*>(children.at(i));
        if (widget == nullptr || !widget->isFocusEnabled()) {
            continue;
        }
        float length = 0.0f;
        // Here a nested layout must be focusable itself before it is measured through its
        // children.
        if (auto* layout = dynamic_cast<Layout*>(widget)) {
            length = std::trunc(layout->calculateDistance(baseWidget, farthest));
        } else {
            length = (getWorldCenterPoint(widget) - base).length();
        }
        // The first of equals wins.
        if (farthest ? length > best : length < best) {
            best = length;
            found = i;
        }
    }
    // Index 0 when no child is focusable.
    return found;
}

Widget* Layout::findFirstNonLayoutWidget() const
{
    // Depth first: a nested layout's widgets come before later siblings.
    for (Node* node : getChildren()) {
        if (auto* layout = dynamic_cast<Layout*>(node)) {
            if (Widget* found = layout->findFirstNonLayoutWidget()) {
                return found;
            }
        } else if (auto* widget = dynamic_cast<Widget*>(node)) {
            return widget;
        }
    }
    return nullptr;
}

void Layout::findProperSearchingFunctor(FocusDirection direction, Widget* baseWidget)
{
    // The base widget's centre is compared with the first widget that is not a layout. That
    // decides whether the child nearest to the base or the one farthest from it gets the focus.
    Widget* first = findFirstNonLayoutWidget();
    if (baseWidget == nullptr || first == nullptr) {
        return;
    }
    const Vec2 widgetPosition = getWorldCenterPoint(baseWidget);
    const Vec2 layoutPosition = getWorldCenterPoint(first);
    bool nearest = false;
    switch (direction) {
        case FocusDirection::LEFT: nearest = widgetPosition.x > layoutPosition.x; break;
        // Unlike LEFT, equal x positions count as nearest here.
        case FocusDirection::RIGHT: nearest = !(widgetPosition.x > layoutPosition.x); break;
        case FocusDirection::UP: nearest = widgetPosition.y < layoutPosition.y; break;
        case FocusDirection::DOWN: nearest = widgetPosition.y > layoutPosition.y; break;
    }
    if (nearest) {
        // Any callback set before is replaced each time a direction is found.
        onPassFocusToChild = [this](FocusDirection, Widget* w) {
            return static_cast<int>(findChildWidgetIndex(w, false));
        };
    } else {
        onPassFocusToChild = [this](FocusDirection, Widget* w) {
            return static_cast<int>(findChildWidgetIndex(w, true));
        };
    }
}

Widget* Layout::passFocusToChildWidget(FocusDirection direction, Widget* current)
{
    // With no focusable child, the layout itself is the answer, which findNextFocusedWidget takes
    // as a reason to ask the parent.
    if (!checkFocusEnabledChild()) {
        return this;
    }
    Widget* focused = getCurrentFocusedWidget();
    findProperSearchingFunctor(direction, focused);
    const std::ptrdiff_t index =
        onPassFocusToChild ? callCopy(onPassFocusToChild, direction, focused) : 0;
    const Vector<Node*>& children = getChildren();
    // A bad index from the callback is treated like finding nothing.
    if (index < 0 || index >= children.size()) {
        return this;
    }
    auto* widget = dynamic_cast<Widget*>(children.at(index));
    if (widget == nullptr) {
        return this;
    }
    if (auto* layout = dynamic_cast<Layout*>(widget)) {
        // A child layout is searched in turn, starting with its own children.
        return askFocusSearch(layout, direction, layout, &layout->isFocusPassing_);
    }
    if (!mayFocusInSearch(widget)) {
        return this;
    }
    dispatchFocusEvent(current, widget);
    return widget;
}

bool Layout::isLastWidgetInContainer(Widget* widget, FocusDirection direction) const
{
    // A widget directly under something that is not a layout is the last in its container.
    auto* parent = dynamic_cast<Layout*>(widget->getParent());
    if (parent == nullptr) {
        return true;
    }
    const Vector<Node*>& container = parent->getChildren();
    const std::ptrdiff_t index = container.getIndex(widget);
    const bool first = index == 0;
    const bool last = index == container.size() - 1;
    // In a horizontal parent, moving left from any child but the first, or right from any but the
    // last, stays inside. Otherwise the parent is asked about its own container, up the tree.
    if (parent->getLayoutType() == Type::HORIZONTAL) {
        if ((direction == FocusDirection::LEFT && !first) ||
            (direction == FocusDirection::RIGHT && !last)) {
            return false;
        }
        return isLastWidgetInContainer(parent, direction);
    }
    if (parent->getLayoutType() == Type::VERTICAL) {
        if ((direction == FocusDirection::UP && !first) ||
            (direction == FocusDirection::DOWN && !last)) {
            return false;
        }
        return isLastWidgetInContainer(parent, direction);
    }
    // Relative and other parent types never count as the end.
    return false;
}

bool Layout::isWidgetAncestorSupportLoopFocus(Widget* widget, FocusDirection direction) const
{
    auto* parent = dynamic_cast<Layout*>(widget->getParent());
    if (parent == nullptr) {
        return false;
    }
    // True at the first ancestor that loops the focus along the axis of the move.
    if (parent->isLoopFocus()) {
        const bool horizontal =
            direction == FocusDirection::LEFT || direction == FocusDirection::RIGHT;
        if ((horizontal && parent->getLayoutType() == Type::HORIZONTAL) ||
            (!horizontal && parent->getLayoutType() == Type::VERTICAL)) {
            return true;
        }
    }
    return isWidgetAncestorSupportLoopFocus(parent, direction);
}

Widget* Layout::findFocusEnabledChildWidgetByIndex(std::ptrdiff_t index) const
{
    const Vector<Node*>& children = getChildren();
    // Takes the first widget at or after index, or else the nearest one before it. Focusability is
    // not checked here.
    for (std::ptrdiff_t i = index; i < children.size(); ++i) {
        if (auto* widget = dynamic_cast<Widget*>(children.at(i))) {
            return widget;
        }
    }
    for (std::ptrdiff_t i = std::min(index, children.size()) - 1; i >= 0; --i) {
        if (auto* widget = dynamic_cast<Widget*>(children.at(i))) {
            return widget;
        }
    }
    return nullptr;
}

Widget* Layout::focusOnChild(FocusDirection direction, Widget* current, Widget* child, int step)
{
    if (child == nullptr) {
        return current;
    }
    // A child that cannot take the focus is stepped over in the same direction.
    if (!child->isFocusEnabled()) {
        return stepFocusedWidget(direction, child, step);
    }
    if (auto* layout = dynamic_cast<Layout*>(child)) {
        return askFocusSearch(layout, direction, layout, &layout->isFocusPassing_);
    }
    if (!mayFocusInSearch(child)) {
        return current;
    }
    dispatchFocusEvent(current, child);
    return child;
}

Widget* Layout::stepFocusedWidget(FocusDirection direction, Widget* current, int step)
{
    const Vector<Node*>& children = getChildren();
    // For example, with three children, current at index 2 and step +1, index 3 is out of range,
    // so a looping layout restarts at index 0.
    const std::ptrdiff_t index = children.getIndex(current) + step;
    if (index >= 0 && index < children.size()) {
        Widget* child = findFocusEnabledChildWidgetByIndex(index);
        // With no widget on the step's side, the widget found is behind it. One that cannot
        // take the focus would be stepped over back to where this step began, without end:
        // the step has run past the last widget instead.
        const bool behind = child != nullptr && (children.getIndex(child) - index) * step < 0;
        if (!behind || child->isFocusEnabled()) {
            return focusOnChild(direction, current, child, step);
        }
    }
    if (loopFocus_) {
        if (checkFocusEnabledChild()) {
            // Moving backwards restarts at the last child; moving forwards restarts at the first.
            const std::ptrdiff_t restart = step < 0 ? children.size() - 1 : 0;
            return focusOnChild(direction, current, findFocusEnabledChildWidgetByIndex(restart),
                                step);
        }
        // A layout keeps its current widget; otherwise the widget that has the focus now is kept.
        return isLayout(current) ? current : getCurrentFocusedWidget();
    }
    if (isLastWidgetInContainer(current, direction)) {
        // At the end of the container the move goes on only if some ancestor loops along this
        // axis.
        if (isWidgetAncestorSupportLoopFocus(this, direction)) {
            return widgetLevelAnswer(direction, this);
        }
        return isLayout(current) ? current : getCurrentFocusedWidget();
    }
    return widgetLevelAnswer(direction, this);
}

Widget* Layout::findNextFocusedWidget(FocusDirection direction, Widget* current)
{
    // The focus callbacks this search runs may take this layout, or its parent, out of the
    // tree: the parent is looked up once they have run.
    RefHold hold(this);
    const FocusSearchScope scope(this);
    // Reached when a parent handed the search down, or when the layout itself is focused. The
    // passing flag is used once and then cleared.
    if (isFocusPassing_ || isFocused()) {
        isFocusPassing_ = false;
        if (passFocusToChild_) {
            Widget* widget = passFocusToChildWidget(direction, current);
            auto* parentLayout = dynamic_cast<Layout*>(parent_);
            // A layout as the answer means no child took the focus, so the parent carries on the
            // search from this layout.
            if (isLayout(widget) && parentLayout != nullptr) {
                return askFocusSearch(parentLayout, direction, this,
                                      &parentLayout->isFocusPassing_);
            }
            return widget;
        }
        auto* parentLayout = dynamic_cast<Layout*>(parent_);
        if (parentLayout == nullptr) {
            return this;
        }
        return askFocusSearch(parentLayout, direction, this, &parentLayout->isFocusPassing_);
    }
    // Only a focused widget or a layout can start a move.
    if (current == nullptr || !(current->isFocused() || isLayout(current))) {
        return current;
    }
    const bool horizontalMove =
        direction == FocusDirection::LEFT || direction == FocusDirection::RIGHT;
    const bool backwards = direction == FocusDirection::LEFT || direction == FocusDirection::UP;
    // A move along the layout's axis steps through the children; LEFT and UP step back.
    if ((layoutType_ == Type::HORIZONTAL && horizontalMove) ||
        (layoutType_ == Type::VERTICAL && !horizontalMove)) {
        return stepFocusedWidget(direction, current, backwards ? -1 : 1);
    }
    // A move across a linear layout's axis leaves it through the widget-level search. It does so
    // only when this layout is not at its container's end or an ancestor loops; otherwise the
    // focus stays.
    if (layoutType_ == Type::HORIZONTAL || layoutType_ == Type::VERTICAL) {
        if (!isLastWidgetInContainer(this, direction) ||
            isWidgetAncestorSupportLoopFocus(current, direction)) {
            return widgetLevelAnswer(direction, this);
        }
        return current;
    }
    return current;
}

}  // namespace ui
}  // namespace engine

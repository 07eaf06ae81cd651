/*
 * Declares LayoutProtocol, the four calls a layout manager makes on a container, and Layout, the
 * widget container that implements it by reporting its own content size and its direct children.
 * Layout keeps the settings for its layout type, its clipping and its background colour or image.
 * It also keeps the render commands and scissor state its visit uses, and the focus helpers that
 * walk its children. The background renderers and the clipping stencil are held through Retained
 * handles, and the stencil state manager through a unique_ptr.
 */
#pragma once

#include "engine/foundation/Color.h"
#include "engine/foundation/Rect.h"
#include "engine/foundation/Retained.h"
#include "engine/foundation/Vector.h"
#include "engine/renderer/CustomCommand.h"
#include "engine/renderer/GroupCommand.h"
#include "engine/widgets/Widget.h"

#include <functional>
#include <memory>
#include <string>

namespace engine {

class DrawNode;
class LayerColor;
class LayerGradient;
class StencilStateManager;

namespace ui {

class LayoutManager;
class Scale9Sprite;

// What a layout manager needs of the container it places children in.
class LayoutProtocol {
public:
    // Virtual, so deleting a container through a LayoutProtocol pointer runs the derived
    // destructor.
    virtual ~LayoutProtocol() = default;
    // The managers in LayoutManager.cpp come back from their create() already autoreleased, or
    // null when allocation fails.
    virtual LayoutManager* createLayoutManager() = 0;
    virtual Size getLayoutContentSize() const = 0;
    // Layout returns its live children list by reference; the managers in LayoutManager.cpp copy
    // it before placing anything.
    virtual const Vector<Node*>& getLayoutElements() const = 0;
    virtual void doLayout() = 0;
};

// The widget container: places its child widgets by a layout type, clips by stencil or
// scissor, draws a background and passes focus among its children. Children are placed
// lazily on the next draw after anything that can move them. Main thread only.
class Layout : public Widget, public LayoutProtocol {
public:
    // Each enum here gives its values explicitly, so adding or reordering enumerators does not
    // change the number an existing value converts to.
    enum class Type : int { ABSOLUTE = 0, VERTICAL = 1, HORIZONTAL = 2, RELATIVE = 3 };
    enum class ClippingType : int { STENCIL = 0, SCISSOR = 1 };
    enum class BackGroundColorType : int { NONE = 0, SOLID = 1, GRADIENT = 2 };

    // Both are negative, so the colour layer at -2 sorts under the image at -1, and both sort
    // under children with a non-negative local z-order.
    static constexpr int kBackGroundImageZOrder = -1;
    static constexpr int kBackGroundColorZOrder = -2;
    static constexpr float kStencilLineWidth = 2.0f;

    // The constructor is protected, so outside code gets instances through create() or from a
    // subclass.
    static Layout* create();

    std::string getDescription() const override { return "Layout"; }

    // ---- children: each added widget gets the parameter its container's type needs.
    void addChild(Node* child) override;
    void addChild(Node* child, int localZOrder) override;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildren() override;
    void removeAllChildrenWithCleanup(bool cleanup) override;

    // ---- layout
    virtual void setLayoutType(Type type);
    virtual Type getLayoutType() const { return layoutType_; }
    virtual void forceDoLayout();
    virtual void requestDoLayout();
    void doLayout() override;
    LayoutManager* createLayoutManager() override;
    // Managers place children within the content size, so edges and anchor offsets are measured
    // from the layout's own origin rather than from its bounding box.
    Size getLayoutContentSize() const override { return getContentSize(); }
    const Vector<Node*>& getLayoutElements() const override { return getChildren(); }

    // ---- clipping
    virtual void setClippingEnabled(bool enabled);
    virtual bool isClippingEnabled() const { return clippingEnabled_; }
    void setClippingType(ClippingType type);
    ClippingType getClippingType() const { return clippingType_; }
    // In world space, within every clipping layout above; recomputed when dirty.
    const Rect& getClippingRect();
    DrawNode* getClippingStencil() const { return clippingStencil_; }

    // ---- background
    void setBackGroundColorType(BackGroundColorType type);
    BackGroundColorType getBackGroundColorType() const { return colorType_; }
    void setBackGroundColor(const Color3B& color);
    // Returns the solid colour only; the gradient's two colours are kept apart in gStartColor_ and
    // gEndColor_ and have no getter here.
    const Color3B& getBackGroundColor() const { return cColor_; }
    void setBackGroundColor(const Color3B& startColor, const Color3B& endColor);
    void setBackGroundColorOpacity(uint8_t opacity);
    // Ranges over 0 to 255 as a uint8_t; cOpacity_ starts at 255.
    uint8_t getBackGroundColorOpacity() const { return cOpacity_; }
    void setBackGroundColorVector(const Vec2& vector);
    void setBackGroundImage(const std::string& fileName,
                            TextureResType texType = TextureResType::LOCAL);
    void setBackGroundImageScale9Enabled(bool enabled);
    bool isBackGroundImageScale9Enabled() const { return backGroundScale9Enabled_; }
    void setBackGroundImageCapInsets(const Rect& capInsets);
    const Rect& getBackGroundImageCapInsets() const { return backGroundImageCapInsets_; }
    const Size& getBackGroundImageTextureSize() const { return backGroundImageTextureSize_; }
    Scale9Sprite* getBackGroundImage() const { return backGroundImage_; }
    LayerColor* getBackGroundColorRender() const { return colorRender_; }
    LayerGradient* getBackGroundGradientRender() const { return gradientRender_; }

    // ---- focus
    void setLoopFocus(bool loop) { loopFocus_ = loop; }
    bool isLoopFocus() const { return loopFocus_; }
    void setPassFocusToChild(bool pass) { passFocusToChild_ = pass; }
    bool isPassFocusToChild() const { return passFocusToChild_; }
    Widget* findNextFocusedWidget(FocusDirection direction, Widget* current) override;
    // Empty until a caller assigns it; invoking an empty std::function throws
    // std::bad_function_call.
    std::function<int(FocusDirection, Widget*)> onPassFocusToChild;

    void setGlobalZOrder(float globalZOrder) override;
    void setCameraMask(unsigned short mask, bool applyChildren = true) override;
    void onEnter() override;
    void onExit() override;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    using Node::visit;
    bool init() override;

protected:
    Layout();
    // Declared but not defined here, because unique_ptr can only destroy the forward-declared
    // StencilStateManager where that type is complete. Defining the destructor inline in this
    // header would not compile.
    ~Layout() override;

    void onSizeChanged() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;

    // Gives a widget child the parameter kind this layout's type needs.
    void supplyLayoutParameter(Widget* child);
    void stencilClippingVisit(Renderer* renderer, const Mat4& parentTransform,
                              uint32_t parentFlags);
    void scissorClippingVisit(Renderer* renderer, const Mat4& parentTransform,
                              uint32_t parentFlags);
    void onBeforeVisitScissor();
    void onAfterVisitScissor();
    void setStencilClippingSize();
    void setClippingRectDirty() { clippingRectDirty_ = true; }
    void addBackGroundImage();
    void removeBackGroundImage();
    void updateBackGroundImageSize();

    // ---- focus helpers
    Widget* passFocusToChildWidget(FocusDirection direction, Widget* current);
    // The neighbour step back (-1) or forth (+1) from current among the children.
    Widget* stepFocusedWidget(FocusDirection direction, Widget* current, int step);
    Widget* focusOnChild(FocusDirection direction, Widget* current, Widget* child, int step);
    Widget* findFocusEnabledChildWidgetByIndex(std::ptrdiff_t index) const;
    // The focus-enabled child nearest to (or farthest from) the base widget's centre.
    std::ptrdiff_t findChildWidgetIndex(Widget* baseWidget, bool farthest) const;
    float calculateDistance(Widget* baseWidget, bool farthest) const;
    void findProperSearchingFunctor(FocusDirection direction, Widget* baseWidget);
    Widget* findFirstNonLayoutWidget() const;
    Vec2 getWorldCenterPoint(Widget* widget) const;
    Size getLayoutAccumulatedSize() const;
    bool isLastWidgetInContainer(Widget* widget, FocusDirection direction) const;
    bool isWidgetAncestorSupportLoopFocus(Widget* widget, FocusDirection direction) const;
    bool checkFocusEnabledChild() const;
    Widget* widgetLevelAnswer(FocusDirection direction, Widget* current);

    bool backGroundScale9Enabled_ = false;
    Retained<Scale9Sprite> backGroundImage_;  // retained: a protected child
    std::string backGroundImageFileName_;
    Rect backGroundImageCapInsets_;
    BackGroundColorType colorType_ = BackGroundColorType::NONE;
    TextureResType bgImageTexType_ = TextureResType::LOCAL;
    Size backGroundImageTextureSize_;
    Color3B backGroundImageColor_ = Color3B::WHITE;
    uint8_t backGroundImageOpacity_ = 255;
    Retained<LayerColor> colorRender_;        // retained: a protected child
    Retained<LayerGradient> gradientRender_;  // retained: a protected child
    Color3B cColor_ = Color3B::WHITE;
    Color3B gStartColor_ = Color3B::WHITE;
    Color3B gEndColor_ = Color3B::WHITE;
    // Starts at (0, -1), pointing down the y axis.
    Vec2 alongVector_{0.0f, -1.0f};
    uint8_t cOpacity_ = 255;
    // Clipping starts off, and clippingType_ starts as STENCIL.
    bool clippingEnabled_ = false;
    Type layoutType_ = Type::ABSOLUTE;
    ClippingType clippingType_ = ClippingType::STENCIL;
    Retained<DrawNode> clippingStencil_;  // retained, drawn by the layout outside any list
    bool scissorOldState_ = false;
    Rect clippingOldRect_;
    Rect clippingRect_;
    bool scissorChanged_ = false;  // this layout set the scissor box in the current visit
    // Starts true, so the first getClippingRect call computes the rectangle rather than returning
    // clippingRect_ as constructed.
    bool clippingRectDirty_ = true;
    std::unique_ptr<StencilStateManager> stencilStateManager_;  // owned
    GroupCommand groupCommand_;
    // One member per step, so the same command objects are reused on every visit rather than made
    // anew.
    CustomCommand beforeVisitCmdStencil_;
    CustomCommand afterDrawStencilCmd_;
    CustomCommand afterVisitCmdStencil_;
    CustomCommand beforeVisitCmdScissor_;
    CustomCommand afterVisitCmdScissor_;
    // Starts true, so a new layout places its children on its first draw even before anything has
    // changed.
    bool doLayoutDirty_ = true;
    bool isInterceptTouch_ = false;
    bool loopFocus_ = false;
    // Focus passing to children starts on; loopFocus_ starts off.
    bool passFocusToChild_ = true;
    bool isFocusPassing_ = false;
};

}  // namespace ui
}  // namespace engine

#pragma once

#include "engine/scene/Node.h"

namespace engine {

// A node with a second child list for its own parts (backgrounds, bars, indicators): user
// code that adds, finds or removes ordinary children never sees them, while drawing,
// lifecycle, colour and camera settings still reach them.
class ProtectedNode : public Node {
public:
    static ProtectedNode* create();

    // With the child's own z-order and tag.
    virtual void addProtectedChild(Node* child);
    virtual void addProtectedChild(Node* child, int localZOrder);
    virtual void addProtectedChild(Node* child, int localZOrder, int tag);
    virtual Node* getProtectedChildByTag(int tag);
    virtual void removeProtectedChild(Node* child, bool cleanup = true);
    virtual void removeProtectedChildByTag(int tag, bool cleanup = true);
    virtual void removeAllProtectedChildren();
    virtual void removeAllProtectedChildrenWithCleanup(bool cleanup);
    virtual void reorderProtectedChild(Node* child, int localZOrder);
    virtual void sortAllProtectedChildren();
    const Vector<Node*>& getProtectedChildren() const { return protectedChildren_; }

    void setGlobalZOrder(float globalZOrder) override;
    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;
    void onExitTransitionDidStart() override;
    void cleanup() override;
    // Ordinary negative, protected negative, the node itself, protected others, ordinary
    // others.
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    // Protected children always follow the displayed colour and opacity.
    void updateDisplayedOpacity(uint8_t parentOpacity) override;
    void updateDisplayedColor(const Color3B& parentColor) override;
    void setCameraMask(unsigned short mask, bool applyChildren = true) override;

protected:
    ProtectedNode();
    ~ProtectedNode() override;

    void disableCascadeOpacity() override;
    void disableCascadeColor() override;

    // The drawing order of visit() under an already pushed model-view matrix. It walks the
    // node's own children, not getChildren(), which a subclass may forward to a part that
    // draws them itself.
    void visitChildrenAndSelf(Renderer* renderer, uint32_t flags);

private:
    // True when a script hook took the event.
    bool scriptTookEvent(int action);

    Vector<Node*> protectedChildren_;
    bool reorderProtectedChildDirty_ = false;
};

}  // namespace engine

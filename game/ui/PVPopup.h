#pragma once

#include "engine/foundation/Rect.h"
#include "engine/foundation/Vec2.h"
#include "game/ui/PVLayer.h"

namespace engine {
class Node;
}

// Hears a popup's taps and its dismissal.
class PVPopupDelegate {
public:
    virtual void popupOnTap(int tag, int result) = 0;
    // The panel starts to slide out.
    virtual void popupWillDismiss(int tag, int result) = 0;
    // The popup is gone. Its parent's input is the delegate's to restore.
    virtual void popupDidDismiss(int tag, int result) = 0;

protected:
    ~PVPopupDelegate() = default;
};

// Where a popup's panel comes from and leaves to (no value means "in place").
enum PopupSide : int {
    kPopupSideTop = 0,     // above the top edge
    kPopupSideBottom = 1,  // below the bottom edge
    kPopupSideLeft = 2,    // left of the screen
    kPopupSideRight = 3,   // right of the screen
};

// A light overlay: a panel that slides in, swallows every touch while shown and takes a tap
// anywhere (once the panel has arrived) as the signal to go on.
class PVPopup : public PVLayer {
public:
    static constexpr int kPopupTag = 0xF0001;
    static constexpr float kSlideSeconds = 0.4f;
    static constexpr int kDimOpacity = 200;

    // The engine layer's init, node tag kPopupTag, modal, the touch listener, the panel's rest
    // and slide positions at home, the optional dimming layer and a full-screen tap area.
    virtual bool init(const engine::Vec2& home, bool dimBackground);
    // Modal: the parent is made inactive and the popup takes input; not modal: the parent takes
    // input again and the popup ignores setActive.
    virtual void setModal(bool modal);
    // Reports the tap and dismisses; MessagePopup turns pages instead.
    virtual void onTap();

    // Attaches the popup to the parent (node tag = tag) and slides the panel in; a home in the
    // upper half is lowered once by half the safe-area top inset. A second show is ignored.
    void show(PVLayer* parent, PVPopupDelegate* delegate, int tag, int zOrder);
    // Slides out (popupWillDismiss), then popupDidDismiss and removal; taps are ignored from now.
    void dismiss();

    void setShowFromSide(int side);
    void setDismissToSide(int side);
    engine::Vec2 positionForSide(int side) const;

    void setActive(bool active) override;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;

    void setContent(engine::Node* content) { content_ = content; }
    engine::Node* getContent() const { return content_; }
    void setTouchRect(const engine::Rect& rect) { touchRect_ = rect; }
    const engine::Rect& getTouchRect() const { return touchRect_; }
    bool isModal() const { return modal_; }
    bool isReady() const { return ready_; }
    int getResult() const { return result_; }
    int getPopupTag() const { return tag_; }
    const engine::Vec2& getHome() const { return home_; }
    const engine::Vec2& getShowFrom() const { return showFrom_; }
    const engine::Vec2& getDismissTo() const { return dismissTo_; }

    using engine::Layer::init;

protected:
    PVPopup() = default;
    ~PVPopup() override = default;

    // Whether the touch lies on the panel or in the tap area.
    bool hits(engine::Touch* touch) const;

    PVPopupDelegate* delegate_ = nullptr;  // weak: the delegate outlives the popup
    int tag_ = 0;
    int result_ = -1;
    engine::Node* content_ = nullptr;  // weak: a child
    engine::Rect touchRect_;           // in the popup's space
    bool modal_ = true;
    bool ready_ = false;
    engine::Vec2 home_;
    engine::Vec2 showFrom_;
    engine::Vec2 dismissTo_;

private:
    void finish();

    bool shown_ = false;
    bool dismissing_ = false;
    bool insetApplied_ = false;
};

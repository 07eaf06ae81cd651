#pragma once

#include "engine/foundation/Vec2.h"
#include "game/ui/PVLayer.h"

#include <string>

namespace engine {
class LayerColor;
class Menu;
class Node;
}  // namespace engine

// Hears what a dialog's buttons chose. The tag tells apart several dialogs of one delegate.
class PVDialogDelegate {
public:
    // A button was pressed while the dialog is still shown (the concrete dialogs call this).
    virtual void dialogDidSelect(int tag, int result);
    // The dialog is gone: its panel has left and its parent takes input again.
    virtual void dialogDidDismiss(int tag, int result) = 0;
    // A secondary notification of some dialogs.
    virtual void dialogNotify(int tag, int value);

protected:
    ~PVDialogDelegate() = default;
};

// Where a dialog's panel comes from and leaves to, relative to the screen.
enum DialogSide : int {
    kDialogSideHome = 0,    // no movement
    kDialogSideTop = 1,     // above the top edge
    kDialogSideBottom = 2,  // below the bottom edge
    kDialogSideLeft = 3,    // left of the screen
    kDialogSideRight = 4,   // right of the screen
};

// A modal dialog: show adds it to a parent layer and switches the parent's input off, its panel
// slides in from a side; dismiss slides it out, gives the parent its input back (once no other
// dialog of the parent is left), reports tag and result to the delegate and removes the dialog.
// A dismissing dialog ignores further dismiss calls and its buttons, so a double tap reports once.
class PVDialog : public PVLayer {
public:
    // The node tag of a dialog, reported when show is given tag -1.
    static constexpr int kDialogTag = 0xF0000;
    // Seconds of the panel's slide in and out.
    static constexpr float kSlideSeconds = 0.4f;
    // Opacity of the dimming layer behind the panel.
    static constexpr int kDimOpacity = 200;

    // The engine layer's init, the optional dimming layer, the panel's rest and slide positions at
    // the screen centre, node tag kDialogTag and the back key.
    virtual bool init(bool dimBackground);
    // Attaches the dialog to the parent at zOrder and makes the parent inactive; the last
    // argument has no effect. A second show of a shown dialog is ignored.
    virtual void show(PVLayer* parent, PVDialogDelegate* delegate, int tag, int zOrder,
                      bool flag = false);
    // Slides the panel out (when it has somewhere to go), then finishes: see the class comment.
    virtual void dismiss();
    // The dialog's name for the log.
    virtual std::string getDialogName() const;

    // Positions of the DialogSide table, from the current sizes.
    void setShowFromSide(int side);
    void setDismissToSide(int side);
    engine::Vec2 positionForSide(int side) const;

    // The panel that slides (a child of the dialog).
    void setContent(engine::Node* content);
    engine::Node* getContent() const { return content_; }
    // The concrete dialog's buttons: they work while the panel slides in, and are disabled once
    // the dialog is dismissing.
    void setButtonMenu(engine::Menu* menu) { buttonMenu_ = menu; }
    engine::Menu* getButtonMenu() const { return buttonMenu_; }

    void setResult(int result) { result_ = result; }
    int getResult() const { return result_; }
    int getDialogTag() const { return tag_; }
    PVDialogDelegate* getDelegate() const { return delegate_; }
    bool isShown() const { return shown_; }
    bool isDismissing() const { return dismissing_; }
    engine::LayerColor* getDimLayer() const { return dimLayer_; }
    const engine::Vec2& getHome() const { return home_; }
    void setHome(const engine::Vec2& home) { home_ = home; }
    const engine::Vec2& getShowFrom() const { return showFrom_; }
    const engine::Vec2& getDismissTo() const { return dismissTo_; }

    using engine::Layer::init;

protected:
    PVDialog() = default;
    ~PVDialog() override = default;

    PVDialogDelegate* delegate_ = nullptr;   // weak: the delegate outlives the dialog
    int tag_ = -1;
    int result_ = -1;
    engine::Node* content_ = nullptr;        // weak: a child
    engine::Menu* buttonMenu_ = nullptr;     // weak: a child of the panel or the dialog
    engine::LayerColor* dimLayer_ = nullptr; // weak: a child
    engine::Vec2 home_;
    engine::Vec2 showFrom_;
    engine::Vec2 dismissTo_;

private:
    void slideInDone();
    void finish();
    void setButtonsEnabled(bool enabled);

    bool shown_ = false;
    bool dismissing_ = false;
    bool finishing_ = false;  // reporting its dismissal, about to leave the parent
};

#pragma once

#include "game/ui/PVTableView.h"

class ArrowTableView;

// Hears when the user starts and stops dragging an ArrowTableView.
class ArrowTableViewDelegate {
public:
    virtual ~ArrowTableViewDelegate() = default;
    virtual void arrowTableViewDidBeginDrag(ArrowTableView* table) = 0;
    virtual void arrowTableViewDidEndDrag(ArrowTableView* table) = 0;
};

// A table view that reports the start (once per drag) and the end of every drag.
class ArrowTableView : public PVTableView {
public:
    static ArrowTableView* create(engine::extension::TableViewDataSource* source,
                                  const engine::Size& viewSize, engine::Node* container = nullptr);

    void setArrowDelegate(ArrowTableViewDelegate* delegate) { arrowDelegate_ = delegate; }
    ArrowTableViewDelegate* getArrowDelegate() const { return arrowDelegate_; }
    // True from the first move of a touch until it ends.
    bool isUserDragging() const { return userDragging_; }

    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
    void onTouchCancelled(engine::Touch* touch, engine::Event* event) override;

protected:
    friend class PVTableView;
    ArrowTableView() = default;
    ~ArrowTableView() override = default;

private:
    void endDrag();

    bool userDragging_ = false;
    ArrowTableViewDelegate* arrowDelegate_ = nullptr;  // weak: the screen that owns the table
};

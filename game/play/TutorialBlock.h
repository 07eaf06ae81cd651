#pragma once

#include "game/play/Block.h"

namespace engine {
class Node;
}

class IngameTutorial;

// A block of the tutorial's lesson boards: its finished drags go to the lesson instead of the
// move statistics. Its node tag is its BlockValue.
class TutorialBlock : public Block {
public:
    // Tag of the pointing hand in the puzzle node (above every BlockValue).
    static constexpr int kTouchGuideTag = 4096;

    static TutorialBlock* create(IngameTutorial* owner, int blockValue, int blockSet);

    virtual bool initWithOwner(IngameTutorial* owner, int blockValue, int blockSet);

    void didDrag() override;
    void didMove() override;
    void didNotMove() override;
    void updateOverlay() override;
    void countMove() override;

    // The hand that shows how to drag this block in the direction (1 left, 2 right, 4 up,
    // 8 down), added to parent; nothing when the art is missing.
    void showTouchGuide(engine::Node* parent, int zOrder, int tag, int direction);
    // Whether the block stands on the target cell of its guided move.
    bool isOnTarget() const;

    IngameTutorial* getTutorial() const { return tutorial_; }

protected:
    TutorialBlock() = default;
    ~TutorialBlock() override = default;

private:
    IngameTutorial* tutorial_ = nullptr;  // weak: the tutorial layer outlives its blocks
};

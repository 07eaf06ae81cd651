/*
 * Implements the tutorial's block, which reports the outcome of each drag to the tutorial puzzle
 * instead of counting moves. Starting a drag clears the guide marks. A move that leaves the
 * puzzle's current step block on its hint cell locks that block and advances the lesson; any other
 * outcome redraws the guide for this block. showTouchGuide adds a looping hand animation that
 * demonstrates the drag.
 */
#include "game/play/TutorialBlock.h"

#include "engine/foundation/ActionInstant.h"
#include "engine/foundation/ActionInterval.h"
#include "engine/foundation/Log.h"
#include "engine/scene/FadeTo.h"
#include "engine/scene/MoveBy.h"
#include "game/play/IngameTutorial.h"
#include "game/play/TutorialPuzzle.h"
#include "game/puzzle/BoardCodes.h"

#include <new>

using namespace engine;

TutorialBlock* TutorialBlock::create(IngameTutorial* owner, int blockValue, int blockSet)
{
    auto* block = new (std::nothrow) TutorialBlock();
    if (block != nullptr && block->initWithOwner(owner, blockValue, blockSet)) {
        block->autorelease();
        return block;
    }
    delete block;
    return nullptr;
}

// The owner is stored only after the base init succeeds.
bool TutorialBlock::initWithOwner(IngameTutorial* owner, int blockValue, int blockSet)
{
    if (!initWithBlock(owner, blockValue, blockSet)) {
        return false;
    }
    tutorial_ = owner;
    return true;
}

void TutorialBlock::didDrag()
{
    // Without a tutorial or a tutorial puzzle, starting a drag changes nothing.
    if (TutorialPuzzle* puzzle = tutorial_ != nullptr ? tutorial_->getTutorialPuzzle() : nullptr) {
        puzzle->clearGuideMarks();
    }
}

bool TutorialBlock::isOnTarget() const
{
    // True only when both the column and the row equal the block's hint cell.
    return column_ == hintColumn_ && row_ == hintRow_;
}

void TutorialBlock::didMove()
{
    TutorialPuzzle* puzzle = tutorial_ != nullptr ? tutorial_->getTutorialPuzzle() : nullptr;
    // Any move that is not the guided one (another block, or this block stopping short of or past
    // the target) falls back to redrawing the guide.
    if (puzzle == nullptr || puzzle->getStepBlock() != this || !isOnTarget()) {
        didNotMove();
        return;
    }
    log("Done");
    // Locked before the next step runs, which may unlock the next block at once.
    removeAllChildrenWithCleanup(true);
    setLocked(true);
    puzzle->scheduleNextStep();
}

void TutorialBlock::didNotMove()
{
    if (TutorialPuzzle* puzzle = tutorial_ != nullptr ? tutorial_->getTutorialPuzzle() : nullptr) {
        puzzle->showGuideForBlock(this);
    }
}

void TutorialBlock::updateOverlay()
{
    layoutOverlays();
}

// Empty, so tutorial moves add nothing to the move count.
void TutorialBlock::countMove() {}

// Starts the hand slightly inside the block, on the side it is pushed from, and slides it along
// the drag. Example: a 100-wide block moving left starts 45 right of the cell centre and travels
// 60 left, ending 15 left of centre. Vertical moves travel 0.7 of the height instead.
void TutorialBlock::showTouchGuide(Node* parent, int zOrder, int tag, int direction)
{
    Sprite* hand = Sprite::createWithSpriteFrameName("touch");
    if (hand == nullptr || parent == nullptr) {
        log("Can't load %s", "touch");
        return;
    }
    const Vec2 cell = getCellPosition();
    const Vec2 block = getPosition();
    // block and screen are computed only for the log line.
    const Vec2 screen = parent->convertToWorldSpace(block);
    log("boardPos [%f,%f] blockdPos [%f,%f] scrPos [%f,%f]", cell.x, cell.y, block.x, block.y,
        screen.x, screen.y);
    const float w = getContentSize().width;
    const float h = getContentSize().height;
    Vec2 start = cell;
    Vec2 travel;
    switch (direction) {
    case boardcodes::kMoveLeft:
        start.x += 0.45f * w;
        travel = Vec2(-0.6f * w, 0.0f);
        break;
    case boardcodes::kMoveRight:
        start.x -= 0.4f * w;
        travel = Vec2(0.6f * w, 0.0f);
        break;
    case boardcodes::kMoveUp:
        start.y -= 0.35f * h;
        travel = Vec2(0.0f, 0.7f * h);
        break;
    // Down and any unrecognised direction share this case.
    default:
        start.y += 0.45f * h;
        travel = Vec2(0.0f, -0.7f * h);
        break;
    }
    hand->setAnchorPoint(Vec2(0.3f, 1.0f));
    hand->setScale(0.8f);
    // Starts invisible so that each cycle fades it in.
    hand->setOpacity(0);
    hand->setPosition(start);
    parent->addChild(hand, zOrder, tag);
    // One cycle waits 1 s, fades in over 1 s, slides over 1 s, holds 0.5 s, fades out over 1 s,
    // waits 1 s and then jumps back to the start: 5.5 s in all, repeated until the hand is removed
    // by its tag.
    hand->runAction(RepeatForever::create(Sequence::create(
        CallFunc::create([]() { log("TutorialBlock::repositionGuide"); }), DelayTime::create(1.0f),
        FadeIn::create(1.0f), MoveBy::create(1.0f, travel), DelayTime::create(0.5f),
        FadeOut::create(1.0f), DelayTime::create(1.0f), MoveTo::create(0.0f, start))));
}

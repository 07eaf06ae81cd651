/*
 * A sprite for one puzzle block. It is created from an encoded block value, placed on the board by
 * column and row, and dragged by touch along its axis within the range the board allows. On
 * release it snaps to the nearest cell, tells the board, and records an undo entry, a hint trace,
 * the move count and statistics. A goal block dragged onto the exit marks the puzzle solved and
 * slides out before the owner's onPuzzleSolved runs. It also draws the hint arrow, and touches
 * reach it only after setTouchEnabled(true).
 */
#include "game/play/Block.h"

#include "engine/foundation/ActionInstant.h"
#include "engine/foundation/ActionInterval.h"
#include "engine/foundation/Director.h"
#include "engine/foundation/EventDispatcher.h"
#include "engine/foundation/EventListenerTouch.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/Touch.h"
#include "engine/scene/FadeTo.h"
#include "engine/scene/MoveBy.h"
#include "game/data/AppGlobals.h"
#include "game/data/Statistics.h"
#include "game/play/Achievements.h"
#include "game/play/GameBase.h"
#include "game/play/Puzzle.h"
#include "game/puzzle/BoardCodes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

using namespace engine;

namespace {

constexpr float kSnapSeconds = 0.08f;     // the ease onto the nearest cell after a release
constexpr float kExitSnapSeconds = 0.08f;  // the goal block's jump onto the exit cell
constexpr float kSlideOutSeconds = 0.1f;  // the goal block leaving through the exit
constexpr float kArrowFadeSeconds = 1.0f;
constexpr float kArrowTravelSeconds = 1.0f;
constexpr float kArrowRestSeconds = 0.5f;
constexpr float kArrowPauseSeconds = 1.0f;
constexpr float kOverlayLift = 3.0f;  // points above the block's centre
constexpr float kArrowLift = 2.0f;    // points above the block's centre
constexpr int kDaily = 3;             // play mode that shows no exit mark
// The ring the goal block's art carries at its centre: 11.5 points of radius and a 3-point
// stroke. The hint arrow starts clear of it, so the player still sees which block is the goal.
constexpr float kGoalRingRadius = 13.0f;
const char* const kTouchedSound = "touched.wav";

// The unit step of a hint direction on the screen (y up); zero for an unknown direction.
Vec2 directionStep(int direction)
{
    switch (direction) {
    case boardcodes::kMoveLeft:
        return Vec2(-1, 0);
    case boardcodes::kMoveRight:
        return Vec2(1, 0);
    case boardcodes::kMoveUp:
        return Vec2(0, 1);
    case boardcodes::kMoveDown:
        return Vec2(0, -1);
    default:
        return Vec2();
    }
}

// Exit on the left for these daily transforms, on the right for every other type.
bool exitsLeft(int puzzleType)
{
    return puzzleType == 4 || puzzleType == 5;
}

// The transforms that show a block in the other orientation than the one it moves in.
bool showsOtherAxis(int puzzleType)
{
    return puzzleType == 2 || puzzleType == 3 || puzzleType == 6 || puzzleType == 7;
}

int oppositeDirection(int direction)
{
    switch (direction) {
    case boardcodes::kMoveLeft:
        return boardcodes::kMoveRight;
    case boardcodes::kMoveRight:
        return boardcodes::kMoveLeft;
    case boardcodes::kMoveUp:
        return boardcodes::kMoveDown;
    case boardcodes::kMoveDown:
        return boardcodes::kMoveUp;
    default:
        // An unknown direction comes back unchanged.
        return direction;
    }
}

}  // namespace

Block* Block::create(GameBase* owner, int blockValue, int blockSet)
{
    // When init fails the half-built block is deleted, so callers get either an initialised block
    // or nullptr.
    auto* block = new (std::nothrow) Block();
    if (block != nullptr && block->initWithBlock(owner, blockValue, blockSet)) {
        block->autorelease();
        return block;
    }
    delete block;
    return nullptr;
}

Block::~Block() = default;

bool Block::initWithBlock(GameBase* owner, int blockValue, int blockSet)
{
    if (owner == nullptr || owner->getBoard() == nullptr) {
        log("Block::initWithBlock: no play layer");
        return false;
    }
    const boardcodes::BlockSpec spec = boardcodes::blockSpecFromValue(blockValue);
    fixed_ = false;
    horizontal_ = spec.horizontal;
    goal_ = spec.goal;
    length_ = spec.length;
    Puzzle* puzzle = owner->getPuzzle();
    puzzleType_ = puzzle != nullptr ? puzzle->getPuzzleType() : 0;
    // Expects horizontal_ to be 0 or 1; the shown axis flips for the transforms in showsOtherAxis.
    shownHorizontal_ = showsOtherAxis(puzzleType_) ? 1 - horizontal_ : horizontal_;

    char frame[32];
    // Example: set 2 with a length-3 non-goal block shown horizontal gives "b23010".
    std::snprintf(frame, sizeof frame, "b%d%d%d%d0", blockSet, length_, goal_, shownHorizontal_);
    if (!initWithSpriteFrameName(frame)) {
        log("Block::initWithBlock: no frame %s", frame);
        return false;
    }

    owner_ = owner;
    board_ = owner->getBoard();
    dragging_ = false;
    board_->setDragging(false);

    column_ = static_cast<float>(spec.column);
    row_ = static_cast<float>(spec.row);
    setPosition(getCellPosition());
    startColumn_ = column_;
    startRow_ = row_;
    // Length-1 blocks never move, because containsTouch and onTouchBegan reject them.
    fixed_ = length_ == 1;

    // For types 1 to 7 the transformed cell replaces the spec's, and the start cell follows it, so
    // resetToStart returns to the shown cell.
    if (puzzleType_ >= 1 && puzzleType_ <= 7) {
        const boardcodes::BlockSpec shown = boardcodes::transformBlock(spec, puzzleType_);
        column_ = static_cast<float>(shown.column);
        row_ = static_cast<float>(shown.row);
        setPosition(getCellPosition());
        startColumn_ = column_;
        startRow_ = row_;
    }

    if (goal_ != 0 && puzzle != nullptr && AppGlobals::getInstance()->getCurrentMode() != kDaily) {
        // Exit marks are placed from the start cell, after any transform.
        puzzle->addExitMarks(startColumn_, startRow_);
    }

    touchEnabled_ = false;
    locked_ = false;
    const Size& size = getContentSize();
    // Centred on the anchor, to match convertTouchToNodeSpaceAR in containsTouch.
    touchRect_ = Rect(-size.width / 2, -size.height / 2, size.width, size.height);
    return true;
}

void Block::onEnter()
{
    Node::onEnter();
}

void Block::onExit()
{
    Node::onExit();
}

void Block::setTouchEnabled(bool on)
{
    // Returning early keeps a second listener from being added for the same block.
    if (on == touchEnabled_) {
        return;
    }
    touchEnabled_ = on;
    dragging_ = false;
    if (board_ != nullptr) {
        board_->setDragging(false);
    }
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    if (on) {
        auto* listener = EventListenerTouchOneByOne::create();
        listener->setSwallowTouches(true);
        listener->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
        listener->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
        listener->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
        listener->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
        dispatcher->addEventListenerWithSceneGraphPriority(listener, this);
    } else {
        dispatcher->removeEventListenersForTarget(this);
    }
}

bool Block::containsTouch(Touch* touch) const
{
    if (fixed_) {
        return false;
    }
    return touchRect_.containsPoint(convertTouchToNodeSpaceAR(touch));
}

bool Block::onTouchBegan(Touch* touch, Event* /*event*/)
{
    // Only one touch drags a block at a time; another touch during a drag is refused.
    if (!isVisible() || locked_ || dragging_ || fixed_ || !containsTouch(touch)) {
        return false;
    }
    dragging_ = true;
    board_->setDragging(true);
    touchStart_ = Director::getInstance()->convertToGL(touch->getLocationInView());
    // The offset keeps the block where the finger first caught it, so its centre does not jump to
    // the finger.
    dragOffset_ = getPosition() - touchStart_;
    return true;
}

void Block::onTouchMoved(Touch* touch, Event* /*event*/)
{
    if (!dragging_) {
        log("Assert failed: %s", "Block - Unexpected touch state!");
    }
    Puzzle* puzzle = owner_->getPuzzle();
    if (puzzle != nullptr && puzzle->isSolved()) {
        return;
    }
    Vec2 p = Director::getInstance()->convertToGL(touch->getLocationInView());
    // first is how far the block may go left or up (toward row 0), and second how far right or
    // down. Example: range (40, 80), touch start x 100 and finger at 30: 70 exceeds 40, so x is
    // clamped to 60.
    const std::pair<float, float> range = board_->getMoveRange(*this);
    const float before = range.first;
    const float after = range.second;
    if (horizontal_ != 0) {
        if (touchStart_.x - p.x > before) {
            p.x = touchStart_.x - before;
        }
        if (p.x - touchStart_.x > after) {
            p.x = touchStart_.x + after;
        }
        setPosition(Vec2(p.x + dragOffset_.x, getPositionY()));
    } else {
        // Upward on the screen is toward row 0.
        if (p.y - touchStart_.y > before) {
            p.y = touchStart_.y + before;
        }
        if (touchStart_.y - p.y > after) {
            p.y = touchStart_.y - after;
        }
        setPosition(Vec2(getPositionX(), p.y + dragOffset_.y));
    }

    if (horizontal_ != 0 && goal_ != 0 && puzzle != nullptr) {
        // Same rounding as nearestCell. Example: board width 6, length 2, cell 50: half is 50; at
        // x 230 the cell is floor(3.6 + 0.5) = 4, and 4 + 2 reaches 6, so the block snaps to x 250
        // and the puzzle is solved.
        const int cw = static_cast<int>(board_->getCellWidth());
        const int half = length_ * cw / 2;
        const int cell =
            static_cast<int>(std::floor((getPositionX() - half) / static_cast<float>(cw) + 0.5f));
        // Only types 0 and 1 exit right and only the types in exitsLeft exit left; the other types
        // never solve here.
        const bool rightExit = puzzleType_ == 0 || puzzleType_ == 1;
        if (rightExit && cell + length_ >= board_->getWidth()) {
            stopAllActions();
            const float x = static_cast<float>((board_->getWidth() - length_) * cw + half);
            runAction(MoveTo::create(kExitSnapSeconds, Vec2(x, getPositionY())));
            puzzle->setSolved(true);
        } else if (exitsLeft(puzzleType_) && cell <= 0) {
            stopAllActions();
            runAction(MoveTo::create(kExitSnapSeconds, Vec2(static_cast<float>(half), getPositionY())));
            puzzle->setSolved(true);
        }
    }
    // Runs on every move event, clamped ones included.
    didDrag();
}

void Block::onTouchEnded(Touch* /*touch*/, Event* /*event*/)
{
    if (!dragging_) {
        log("Assert failed: %s", "Block - Unexpected touch state!");
    }
    // Runs before dragging_ is cleared, while the board still reports a drag.
    onMoveFinished();
    dragging_ = false;
    board_->setDragging(false);
}

void Block::onTouchCancelled(Touch* touch, Event* event)
{
    // A cancelled touch settles like a release, so the block never stays between cells.
    onTouchEnded(touch, event);
}

int Block::nearestCell() const
{
    if (horizontal_ != 0) {
        const int cw = static_cast<int>(board_->getCellWidth());
        const int half = length_ * cw / 2;
        // Rounds the block's left edge to the nearest column: half a cell or more goes on to the
        // next one.
        return static_cast<int>(std::floor((getPositionX() - half) / static_cast<float>(cw) + 0.5f));
    }
    const int ch = static_cast<int>(board_->getCellHeight());
    // Rows grow downward while y grows upward, so the top edge is measured from the board's top.
    // Example: cell height 50, board height 300, length 2, y 180: floor((300 - 180 - 50) / 50 +
    // 0.5) = 1.
    const int height = static_cast<int>(board_->getContentSize().height);
    const int half = length_ * ch / 2;
    return static_cast<int>(
        std::floor((height - getPositionY() - half) / static_cast<float>(ch) + 0.5f));
}

void Block::onMoveFinished()
{
    Puzzle* puzzle = owner_->getPuzzle();
    const int cell = nearestCell();
    const int current = static_cast<int>(horizontal_ != 0 ? column_ : row_);
    // Dropping back on its own cell counts as no move, so there is no undo entry, move count or
    // sound.
    if (cell == current) {
        didNotMove();
    } else {
        const int oldColumn = static_cast<int>(column_);
        const int oldRow = static_cast<int>(row_);
        if (horizontal_ != 0) {
            board_->moveBlock(*this, cell, oldRow);
        } else {
            board_->moveBlock(*this, oldColumn, cell);
        }
        if (puzzle != nullptr) {
            // The undo entry holds the cell before the move together with the block's tag.
            puzzle->addUndoEntry(boardcodes::makeUndoEntry(oldColumn, oldRow, getTag()));
            if (puzzle->isHintActive()) {
                // While a hint runs, the trace gets the tag when the hinted block moved and "-1"
                // when another block did.
                if (getTag() == puzzle->getHintTag()) {
                    checkHint();
                    puzzle->addHintTrace(std::to_string(getTag()));
                } else {
                    puzzle->addHintTrace("-1");
                }
            }
        }
        owner_->setMoves(owner_->getMoves() + 1);
        owner_->updateMovesLabel();
        AppGlobals::getInstance()->playSoundEffect(kTouchedSound);
        countMove();
        didMove();
    }
    // Cancels any snap or exit jump still running before the final action starts.
    stopAllActions();

    if (puzzle != nullptr && puzzle->isSolved()) {
        owner_->stopTimer();
        owner_->setPlayEnabled(false);
        const float cw = static_cast<float>(static_cast<int>(board_->getCellWidth()));
        // The slide covers the length plus half a cell, e.g. 125 points for length 2 and cell
        // width 50, toward the side its exit is on.
        const float distance = (static_cast<float>(length_) + 0.5f) * cw;
        const Vec2 delta(exitsLeft(puzzleType_) ? -distance : distance, 0.0f);
        GameBase* owner = owner_;
        runAction(Sequence::create(MoveBy::create(kSlideOutSeconds, delta),
                                   CallFunc::create([this]() { setVisible(false); }),
                                   CallFunc::create([owner]() { owner->onPuzzleSolved(); })));
        return;
    }
    // Eases from wherever the drag left it onto the cell's exact position.
    runAction(MoveTo::create(kSnapSeconds, getCellPosition()));
}

void Block::countMove()
{
    Statistics* statistics = AppGlobals::getInstance()->statistics;
    if (statistics == nullptr) {
        return;
    }
    statistics->increment(Statistics::kMoves);
    // Reported once: the config row remembers it, so later moves stay quiet.
    if (statistics->getValue(Statistics::kMoves) >= kMoveTheWorldMoves &&
        !achievements::isEarned(achievements::kMoveTheWorld)) {
        achievements::update(achievements::identifier(achievements::kMoveTheWorld));
    }
}

void Block::resetToStart()
{
    // A block already on its start cell keeps its position and running actions, but it is always
    // placed on the board again.
    if (column_ != startColumn_ || row_ != startRow_) {
        column_ = startColumn_;
        row_ = startRow_;
        stopAllActions();
        setPosition(getCellPosition());
    }
    board_->placeBlock(*this);
}

void Block::moveToCell(int column, int row)
{
    if (static_cast<float>(column) != column_ || static_cast<float>(row) != row_) {
        // The board moves it before the node is repositioned; the hint check follows whether or
        // not the cell changed.
        board_->moveBlock(*this, column, row);
        stopAllActions();
        setPosition(getCellPosition());
    }
    Puzzle* puzzle = owner_->getPuzzle();
    if (puzzle != nullptr && puzzle->isHintActive() && getTag() == puzzle->getHintTag()) {
        checkHint();
    }
}

void Block::checkHint()
{
    Puzzle* puzzle = owner_->getPuzzle();
    // On the hint's target cell the arrows are removed and the puzzle goes on to the next hint
    // step.
    if (column_ == hintColumn_ && row_ == hintRow_) {
        removeAllChildrenWithCleanup(true);
        if (puzzle != nullptr) {
            puzzle->nextHintMove();
        }
        return;
    }
    bool overshot = false;
    // Overshoot means past the target in the hint's direction, e.g. a left hint to column 1 with
    // the block now at column 0.
    switch (hintDirection_) {
    case boardcodes::kMoveLeft:
        overshot = column_ < hintColumn_;
        break;
    case boardcodes::kMoveRight:
        overshot = column_ > hintColumn_;
        break;
    case boardcodes::kMoveUp:
        overshot = row_ < hintRow_;
        break;
    case boardcodes::kMoveDown:
        overshot = row_ > hintRow_;
        break;
    default:
        break;
    }
    if (overshot) {
        removeAllChildrenWithCleanup(true);
        // The new arrow points back the other way.
        showHintGuide(oppositeDirection(hintDirection_));
    }
}

void Block::showHintGuide(int direction)
{
    const char* frame = nullptr;
    switch (direction) {
    case boardcodes::kMoveLeft:
        frame = "hintguide_left";
        break;
    case boardcodes::kMoveRight:
        frame = "hintguide_right";
        break;
    case boardcodes::kMoveUp:
        frame = "hintguide_up";
        break;
    case boardcodes::kMoveDown:
        frame = "hintguide_down";
        break;
    default:
        return;
    }
    Sprite* arrow = Sprite::createWithSpriteFrameName(frame);
    if (arrow == nullptr) {
        log("Block::showHintGuide: no frame %s", frame);
        return;
    }
    // From its start to the block's end along the way to go, the arrow's far edge on the end.
    const Size& block = getContentSize();
    const Size& size = arrow->getContentSize();
    const Vec2 step = directionStep(direction);
    // Half the slack between block and arrow on the hint's axis. Example: block 150 wide, arrow
    // 40: reach 55, so a plain block's arrow travels 55, and a goal block's with lead 33 travels
    // 22; travel never goes negative.
    const float reach = step.x != 0 ? (block.width - size.width) / 2 : (block.height - size.height) / 2;
    const float lead = hintArrowLead(direction, size);
    const Vec2 travel = step * std::max(0.0f, reach - lead);
    hintDirection_ = direction;
    arrow->setOpacity(0);
    // Tagged by direction, so each direction's arrow can be told apart.
    arrow->setTag(kHintArrowTag + direction);
    arrow->setPosition(Vec2(block.width / 2, block.height / 2 + kArrowLift) + step * lead);
    addChild(arrow);
    // Each cycle starts with updateOverlay, which, while the hint is active, puts the arrow back
    // at its start and clear; without it the MoveBy would push the arrow further on every loop.
    arrow->runAction(RepeatForever::create(Sequence::create(
        CallFunc::create([this]() { updateOverlay(); }), FadeIn::create(kArrowFadeSeconds),
        MoveBy::create(kArrowTravelSeconds, travel), DelayTime::create(kArrowRestSeconds),
        FadeOut::create(kArrowFadeSeconds), DelayTime::create(kArrowPauseSeconds))));

    Puzzle* puzzle = owner_->getPuzzle();
    if (puzzle != nullptr) {
        puzzle->showHintMarks(this);
    }
}

void Block::layoutOverlays()
{
    const Size& size = getContentSize();
    for (Node* child : getChildren()) {
        // Every sprite child is treated as a hint arrow.
        if (dynamic_cast<Sprite*>(child) != nullptr) {
            child->setOpacity(0);
            const float lead = hintArrowLead(hintDirection_, child->getContentSize());
            // Lifted by kOverlayLift, whereas showHintGuide first placed it by kArrowLift.
            child->setPosition(Vec2(size.width / 2, size.height / 2 + kOverlayLift) +
                               directionStep(hintDirection_) * lead);
        }
    }
}

float Block::hintArrowLead(int direction, const Size& arrow) const
{
    if (!isGoal()) {
        return 0.0f;
    }
    const Vec2 step = directionStep(direction);
    // Puts the arrow's near edge just outside the goal ring: the ring radius plus half the arrow's
    // size along the axis, e.g. 13 + 40 / 2 = 33 for a 40-point arrow.
    return kGoalRingRadius + (step.x != 0 ? arrow.width : arrow.height) / 2;
}

void Block::updateOverlay()
{
    Puzzle* puzzle = owner_->getPuzzle();
    if (puzzle != nullptr && puzzle->isHintActive()) {
        layoutOverlays();
    }
}

Vec2 Block::positionForCell(float column, float row) const
{
    const int cw = static_cast<int>(board_->getCellWidth());
    const int ch = static_cast<int>(board_->getCellHeight());
    const int height = static_cast<int>(board_->getContentSize().height);
    // Fractional columns and rows truncate to whole cells.
    const int c = static_cast<int>(column);
    const int r = static_cast<int>(row);
    if (horizontal_ != 0) {
        // Returns the block's centre with y flipped. Example: horizontal length 3 at column 1, row
        // 2, cells of 50, board 300 high: (125, 175).
        return Vec2(static_cast<float>(c * cw + length_ * cw / 2),
                    static_cast<float>(height - (r * ch + ch / 2)));
    }
    return Vec2(static_cast<float>(c * cw + cw / 2),
                static_cast<float>(height - (r * ch + length_ * ch / 2)));
}

Vec2 Block::getCellPosition() const
{
    return positionForCell(column_, row_);
}

Vec2 Block::getHintTargetPosition() const
{
    // The centre the block would have on the hint's target cell.
    return positionForCell(hintColumn_, hintRow_);
}

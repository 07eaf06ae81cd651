/*
 * A node holding one puzzle's Block children, loaded from the puzzle database. It keeps the
 * owner's Board, its undo list and a step-by-step hint in step with those blocks. requestHint
 * describes the current board to a BasicSolver. The solver answers through the solverDidFinish
 * delegate call, and the answer is stepped through from its last element toward its first, with
 * hintIndex_ counting down. showHintMove and setHintMove lock every block except the hinted one
 * and show its guide. The hint and exit marks are owner children found by tag. GuidePuzzle also
 * clears its guide marks after each undo and after each new set of hint marks.
 */
#include "game/play/Puzzle.h"

#include "engine/foundation/ActionInstant.h"
#include "engine/foundation/ActionInterval.h"
#include "engine/foundation/Director.h"
#include "engine/foundation/Log.h"
#include "engine/scene/FadeTo.h"
#include "engine/scene/Sprite.h"
#include "game/data/AppGlobals.h"
#include "game/data/Config.h"
#include "game/data/LocalizeManager.h"
#include "game/data/PuzzleDatabase.h"
#include "game/data/ThemesManager.h"
#include "game/play/Block.h"
#include "game/play/GameBase.h"
#include "game/puzzle/Board.h"
#include "game/puzzle/BoardCodes.h"
#include "game/ui/MessagePopup.h"
#include "game/ui/PVDialog.h"
#include "game/ui/UiEnvironment.h"
#include "game/ui/WaitingDialog.h"

#include <new>

using namespace engine;

namespace {

constexpr int kDailyMode = 2;
constexpr int kNoExitMarkMode = 3;
constexpr float kMarkFadeOutSeconds = 0.3f;
constexpr float kMarkFadeInSeconds = 0.2f;
constexpr float kMarkRestSeconds = 1.0f;
constexpr uint8_t kMarkBright = 180;
constexpr uint8_t kMarkDim = 20;
constexpr int kMarkZOrder = 10;
constexpr float kExitFadeSeconds = 0.2f;
// The tutorial popup's home point is centred on the puzzle and sits this far above its origin.
constexpr float kHintPopupLift = 64.0f;  // points above the puzzle node's origin
constexpr int kHintPopupZOrder = 255;

// The cell a move code's block reaches.
void moveTarget(int moveCode, float* column, float* row)
{
    *column = static_cast<float>(boardcodes::moveCodeColumn(moveCode));
    *row = static_cast<float>(boardcodes::moveCodeRow(moveCode));
    const float distance = static_cast<float>(boardcodes::moveCodeDistance(moveCode));
    // The target is the start cell shifted by the distance along the direction. For example,
    // column 2, row 3, moving left by 2 gives column 0, row 3. An unknown direction leaves the
    // start cell.
    switch (boardcodes::moveCodeDirection(moveCode)) {
    case boardcodes::kMoveLeft:
        *column -= distance;
        break;
    case boardcodes::kMoveRight:
        *column += distance;
        break;
    case boardcodes::kMoveUp:
        *row -= distance;
        break;
    case boardcodes::kMoveDown:
        *row += distance;
        break;
    default:
        break;
    }
}

}  // namespace

Puzzle::~Puzzle()
{
    if (solver_ != nullptr) {
        // A running search may answer after we are gone; it must reach no one.
        solver_->setDelegate(nullptr);
        solver_->cancel();
        // Balances the retain in initWithOwner.
        solver_->release();
    }
}

bool Puzzle::initWithOwner(GameBase* owner)
{
    // A null owner fails, because every later step uses owner_ without checking it.
    if (owner == nullptr || !Node::init()) {
        return false;
    }
    owner_ = owner;
    database_ = AppGlobals::getInstance()->puzzlesDb;
    solver_ = BasicSolver::create();
    if (solver_ == nullptr) {
        return false;
    }
    // Retained so the solver lives as long as this puzzle; the destructor cancels and releases it.
    solver_->retain();
    solver_->setDelegate(this);
    hintActive_ = false;
    preview_ = false;
    puzzleType_ = 0;
    return true;
}

bool Puzzle::loadPuzzle(int puzzle, int pack, int blockSet, bool daily)
{
    // The undo list is emptied even when loading then fails.
    undoList_.clear();
    if (database_ == nullptr) {
        log("Assert failed: %s", "Error: failed to load a puzzle from pack.");
        return false;
    }
    puzzledatabase::PuzzleRow row;
    std::string error;
    const puzzledatabase::Result result =
        puzzledatabase::readPuzzle(database_, pack, puzzle, daily, &row, &error);
    // Only a statement that cannot be prepared returns here with its own message. A refusal is
    // logged and then fails below with any other result that is not kFound.
    if (result == puzzledatabase::Result::kCannotPrepare) {
        log("Puzzle::loadPuzzle: %s", error.c_str());
        return false;
    }
    if (result == puzzledatabase::Result::kRefused) {
        log("Puzzle::loadPuzzle: puzzle %d of pack %d refused: %s", puzzle, pack, error.c_str());
    }
    if (result != puzzledatabase::Result::kFound) {
        log("Assert failed: %s", "Error: failed to load a puzzle from pack.");
        return false;
    }
    puzzleType_ = row.puzzleType;
    blockCount_ = 0;
    // The board is cleared before the new blocks are placed on it.
    owner_->getBoard()->clear();
    for (const boardcodes::BlockSpec& spec : row.blocks) {
        Block* block = Block::create(owner_, boardcodes::makeBlockValue(spec), blockSet);
        if (block == nullptr) {
            continue;
        }
        // Tags count up from kFirstBlockTag over the blocks actually created, so they stay
        // consecutive. For example, three specs where the second fails give tags kFirstBlockTag
        // and kFirstBlockTag + 1.
        addChild(block, 0, kFirstBlockTag + blockCount_);
        owner_->getBoard()->placeBlock(*block);
        ++blockCount_;
    }
    solved_ = false;
    puzzleNumber_ = puzzle;
    packNumber_ = pack;
    return true;
}

bool Puzzle::loadPreviewPuzzle(int puzzle, int pack, int blockSet, bool preview, bool daily)
{
    // Set before loading, so the flag holds even if the load fails.
    preview_ = preview;
    return loadPuzzle(puzzle, pack, blockSet, daily);
}

void Puzzle::addBlock(Block* block)
{
    if (block == nullptr) {
        return;
    }
    // The block keeps whatever tag it already has and is placed on the owner's board.
    addChild(block);
    owner_->getBoard()->placeBlock(*block);
}

void Puzzle::setBlocksTouchEnabled(bool on)
{
    for (Node* child : getChildren()) {
        if (auto* block = dynamic_cast<Block*>(child)) {
            block->setTouchEnabled(on);
        }
    }
}

void Puzzle::resetBlocks()
{
    // The board and the undo history are dropped before each block returns to its start.
    owner_->getBoard()->clear();
    undoList_.clear();
    for (Node* child : getChildren()) {
        if (auto* block = dynamic_cast<Block*>(child)) {
            block->resetToStart();
        }
    }
}

std::string Puzzle::makeBoardString()
{
    std::vector<boardcodes::BlockSpec> blocks;
    for (Node* child : getChildren()) {
        const auto* block = dynamic_cast<Block*>(child);
        if (block == nullptr) {
            continue;
        }
        boardcodes::BlockSpec spec;
        spec.column = static_cast<int>(block->getColumn());
        spec.row = static_cast<int>(block->getRow());
        spec.horizontal = block->isHorizontal() ? 1 : 0;
        spec.goal = block->isGoal() ? 1 : 0;
        spec.length = block->getLength();
        blocks.push_back(spec);
        // As a side effect, the goal block's row sets exitCell_, which requestHint passes to the
        // solver. If there is no goal block, or exitCellForType fails, exitCell_ keeps its old
        // value.
        if (spec.goal != 0) {
            int column = 0;
            int row = 0;
            if (boardcodes::exitCellForType(puzzleType_, spec.row, &column, &row)) {
                exitCell_ = {static_cast<float>(column), static_cast<float>(row)};
            }
        }
    }
    return boardcodes::blocksToBoardString(blocks);
}

Block* Puzzle::blockWithTag(int tag) const
{
    return dynamic_cast<Block*>(getChildByTag(tag));
}

void Puzzle::undoMove()
{
    if (undoList_.empty()) {
        return;
    }
    int column = 0;
    int row = 0;
    int tag = 0;
    Block* block = nullptr;
    if (boardcodes::readUndoEntry(undoList_.back(), &column, &row, &tag)) {
        block = blockWithTag(tag);
    }
    if (block == nullptr) {
        // An entry that names no block can never be undone; keeping it would block undo.
        log("Puzzle::undoMove: no block for \"%s\"", undoList_.back().c_str());
        undoList_.pop_back();
        return;
    }
    // The entry holds the cell the block is moved back to and the tag of that block.
    block->moveToCell(column, row);
    undoList_.pop_back();
    // Each undone move takes one off the owner's move count and refreshes its label.
    owner_->setMoves(owner_->getMoves() - 1);
    owner_->updateMovesLabel();
    AppGlobals::getInstance()->playSoundEffect("touched.wav");

    if (hintActive_ && !hintTrace_.empty()) {
        // The last trace entry is read with atoi. A value of -1, or the tag of the block now
        // hinted, means the undone move did not finish a hint step, and only the entry is dropped.
        const int traced = std::atoi(hintTrace_.back().c_str());
        if (traced != -1 && traced != hintTag_) {
            // The undone move had completed a hint step: go back to that step.
            if (Block* hinted = blockWithTag(hintTag_)) {
                hinted->removeAllChildrenWithCleanup(true);
            }
            const std::vector<MoveCode>& result = solver_->getResult();
            // Steps the hint back toward the end of the solver's result. For example, with five
            // moves and hintIndex_ 2, the hint returns to result[3] and is aimed at the traced
            // block. At the last element it stays put.
            if (hintIndex_ < static_cast<int>(result.size()) - 1) {
                ++hintIndex_;
                hintMove_ = result[static_cast<size_t>(hintIndex_)];
                removeHintMarks();
                setHintMove(hintMove_, traced);
            }
        }
        hintTrace_.pop_back();
    }
}

void Puzzle::requestHint()
{
    solving_ = true;
    if (WaitingDialog* waiting = WaitingDialog::create(owner_, "Solving puzzle...")) {
        // dismissWaitingDialog looks this dialog up among the owner's children by this tag.
        waiting->setTag(kWaitingDialogTag);
    }
    // Must come before solvePuzzle, because it also refreshes exitCell_.
    const std::string board = makeBoardString();
    log("Puzzle string: %s", board.c_str());
    if (!solver_->solvePuzzle(board, exitCell_)) {
        if (solver_->isSolving()) {
            // The running search's answer comes as usual.
            log("Puzzle::requestHint: a search is already running");
        } else {
            // The search could not start and no answer will come: end the hint as one that
            // found no move, so the waiting dialog goes and nothing is paid.
            solverDidFinish(solver_);
        }
    }
}

void Puzzle::dismissWaitingDialog()
{
    if (auto* waiting = dynamic_cast<PVDialog*>(owner_->getChildByTag(kWaitingDialogTag))) {
        // The tag is cleared so that a second lookup during the dialog's dismissal does not find
        // it again.
        waiting->setTag(0);
        waiting->dismiss();
    }
}

void Puzzle::solverDidFinish(BasicSolver* solver)
{
    // The waiting dialog goes and solving_ is cleared in every case, even when the hint was turned
    // off while the search ran.
    dismissWaitingDialog();
    solving_ = false;
    if (!hintActive_) {
        return;
    }
    const std::vector<MoveCode>& result = solver->getResult();
    const int n = static_cast<int>(result.size());
    if (n == 0) {
        // Nothing to show (the goal is out already, no exit, or the search gave up).
        log("Puzzle::solverDidFinish: no solution from \"%s\"", solver->getStart().c_str());
        owner_->hintDidFinish(false);
        return;
    }
    // The answer is consumed from its last element, and nextHintMove counts the index down toward
    // 0.
    hintIndex_ = n - 1;
    hintTrace_.clear();
    log("Found solution in %d moves", n);
    hintMove_ = result[static_cast<size_t>(hintIndex_)];
    owner_->hintDidFinish(true);

    Config* config = AppGlobals::getInstance()->config;
    // The tutorial is shown only while tutorialHint is at least 1. It is then set to 0 and saved,
    // so it appears once. The move itself is shown when the popup is dismissed. If the popup
    // cannot be created, the move is shown at once and the flag is left unchanged.
    if (config != nullptr && config->tutorialHint >= 1) {
        LocalizeManager* text = LocalizeManager::getInstance();
        std::vector<std::string> pages = {
            text->getString("game_hint_tutorial1",
                            "When the hint is activated, you will be told which block you have "
                            "to move in which direction."),
            text->getString("game_hint_tutorial2",
                            "Determine on your own how far you need to move. The hint is limited "
                            "so use it wisely."),
            text->getString("game_hint_tutorial3",
                            "The hint will be increased when you earn 3 stars in a Challenge "
                            "Mode puzzle.")};
        const Vec2 home(getPositionX() + getContentSize().width / 2,
                        getPositionY() + kHintPopupLift);
        if (MessagePopup* popup = MessagePopup::create("", pages, home, true)) {
            popup->setShowFromSide(kPopupSideBottom);
            popup->setDismissToSide(kPopupSideBottom);
            popup->show(owner_, this, kHintPopupTag, kHintPopupZOrder);
            config->tutorialHint = 0;
            config->save();
            return;
        }
    }
    showHintMove(hintMove_);
}

// The hint guide appears only after the tutorial closes, and then the owner's input is turned back
// on.
void Puzzle::popupDidDismiss(int /*tag*/, int /*result*/)
{
    showHintMove(hintMove_);
    owner_->setActive(true);
}

void Puzzle::popupOnTap(int /*tag*/, int /*result*/) {}

void Puzzle::popupWillDismiss(int /*tag*/, int /*result*/)
{
    // The owner's input stays off while the popup animates away; popupDidDismiss turns it back on.
    owner_->setActive(false);
}

Block* Puzzle::aimHint(int moveCode, int tag)
{
    Block* hinted = nullptr;
    // Every block except the one with the tag is locked. If no block has the tag, for example -1,
    // every block is locked, null is returned and hintTag_ is left unchanged.
    for (Node* child : getChildren()) {
        auto* block = dynamic_cast<Block*>(child);
        if (block == nullptr) {
            continue;
        }
        if (block->getTag() != tag) {
            block->setLocked(true);
            continue;
        }
        block->setLocked(false);
        hintTag_ = tag;
        float column = 0.0f;
        float row = 0.0f;
        moveTarget(moveCode, &column, &row);
        block->setHintTarget(column, row);
        hinted = block;
    }
    return hinted;
}

void Puzzle::showHintMove(int moveCode)
{
    const float column = static_cast<float>(boardcodes::moveCodeColumn(moveCode));
    const float row = static_cast<float>(boardcodes::moveCodeRow(moveCode));
    int tag = -1;
    // Finds the block standing on the move's start cell. Blocks sit on whole cells, so the exact
    // float comparison matches them.
    for (Node* child : getChildren()) {
        const auto* block = dynamic_cast<Block*>(child);
        if (block != nullptr && block->getColumn() == column && block->getRow() == row) {
            tag = block->getTag();
            break;
        }
    }
    if (Block* block = aimHint(moveCode, tag)) {
        block->showHintGuide(boardcodes::moveCodeDirection(moveCode));
    }
}

void Puzzle::setHintMove(int moveCode, int tag)
{
    Block* block = aimHint(moveCode, tag);
    if (block == nullptr) {
        return;
    }
    // Point from where the block stands now toward the target.
    int direction = boardcodes::moveCodeDirection(moveCode);
    const float column = block->getColumn();
    const float row = block->getRow();
    switch (direction) {
    case boardcodes::kMoveLeft:
        if (block->getHintColumn() > column) {
            direction = boardcodes::kMoveRight;
        }
        break;
    case boardcodes::kMoveRight:
        if (block->getHintColumn() < column) {
            direction = boardcodes::kMoveLeft;
        }
        break;
    case boardcodes::kMoveUp:
        if (block->getHintRow() > row) {
            direction = boardcodes::kMoveDown;
        }
        break;
    case boardcodes::kMoveDown:
        if (block->getHintRow() < row) {
            direction = boardcodes::kMoveUp;
        }
        break;
    default:
        break;
    }
    block->showHintGuide(direction);
}

void Puzzle::nextHintMove()
{
    // Index 0 is the final step, so there is nothing after it.
    if (hintIndex_ < 1) {
        return;
    }
    --hintIndex_;
    hintMove_ = solver_->getResult()[static_cast<size_t>(hintIndex_)];
    showHintMove(hintMove_);
}

void Puzzle::clearHint()
{
    // Does nothing when no hint is running; otherwise every block is unlocked.
    if (!hintActive_) {
        return;
    }
    for (Node* child : getChildren()) {
        if (auto* block = dynamic_cast<Block*>(child)) {
            block->setLocked(false);
        }
    }
    // Removing the hinted block's children takes down its guide.
    if (Block* hinted = blockWithTag(hintTag_)) {
        hinted->removeAllChildrenWithCleanup(true);
    }
    removeHintMarks();
    hintActive_ = false;
}

void Puzzle::removeHintMarks()
{
    // Both marks are removed at once, without a fade.
    owner_->removeChildByTag(kHintMarkTag, true);
    owner_->removeChildByTag(kHintMarkTag + 1, true);
}

void Puzzle::showHintMarks(Block* block)
{
    Node* oldA = owner_->getChildByTag(kHintMarkTag);
    Node* oldB = owner_->getChildByTag(kHintMarkTag + 1);
    if (oldA != nullptr) {
        // The old marks lose their tags before fading out, so the new marks can take the same tags
        // and removeHintMarks will not touch the fading ones.
        oldA->setTag(0);
        oldA->runAction(Sequence::create(FadeOut::create(kMarkFadeOutSeconds),
                                         CallFuncN::create([](Node* n) {
                                             n->removeFromParentAndCleanup(true);
                                         })));
    }
    if (oldB != nullptr) {
        oldB->setTag(0);
        oldB->runAction(Sequence::create(FadeOut::create(kMarkFadeOutSeconds),
                                         CallFuncN::create([](Node* n) {
                                             n->removeFromParentAndCleanup(true);
                                         })));
    }

    const Vec2 target = getPosition() + block->getHintTargetPosition();
    const bool horizontal = block->isHorizontal();
    const std::string base = horizontal ? "hintguide_horz" : "hintguide_vert";
    // The daily mode, outside a preview, uses the plain guide frame instead of the theme's.
    const bool plain = AppGlobals::getInstance()->getCurrentMode() == kDailyMode && !preview_;
    auto* themes = Singleton<ThemesManager>::getInstance();
    const std::string frame =
        plain || themes == nullptr ? base : themes->getHintGuideImage(base);
    Sprite* markA = Sprite::createWithSpriteFrameName(frame);
    Sprite* markB = Sprite::createWithSpriteFrameName(frame);
    // If either frame is missing, the old marks still fade out but no new ones are added.
    if (markA == nullptr || markB == nullptr) {
        log("Puzzle::showHintMarks: no frame %s", frame.c_str());
        return;
    }
    const Size& blockSize = block->getContentSize();
    const Size& markSize = markA->getContentSize();
    if (horizontal) {
        // The marks sit at the two ends of the block's target footprint, the second one mirrored.
        // For example, a block 120 wide, a mark 20 wide and a target x of 200 give marks at x 150
        // and 250.
        markA->setPosition(Vec2(target.x - blockSize.width / 2 + markSize.width / 2, target.y));
        markB->setFlippedX(true);
        markB->setPosition(
            Vec2(markA->getPositionX() + blockSize.width - markSize.width, markA->getPositionY()));
    } else {
        markA->setPosition(Vec2(target.x, target.y + blockSize.height / 2 - markSize.height / 2));
        markB->setFlippedY(true);
        markB->setPosition(Vec2(markA->getPositionX(),
                                markA->getPositionY() - (blockSize.height - markSize.height)));
    }
    int tag = kHintMarkTag;
    for (Sprite* mark : {markA, markB}) {
        // Each mark starts invisible and then loops between bright and dim. The second mark takes
        // kHintMarkTag + 1.
        mark->setOpacity(0);
        owner_->addChild(mark, kMarkZOrder, tag++);
        mark->runAction(RepeatForever::create(Sequence::create(
            FadeTo::create(kMarkFadeInSeconds, kMarkBright), DelayTime::create(kMarkRestSeconds),
            FadeTo::create(kMarkFadeOutSeconds, kMarkDim))));
    }
}

void Puzzle::addExitMarks(float /*startColumn*/, float startRow)
{
    // Any earlier exit mark is removed first, so only one is ever shown.
    owner_->removeChildByTag(kExitMarkTag, true);
    bool left = false;
    const char* key = "right_n";
    // The puzzle type picks the theme key and the side: types 4 and 5 mark the left side, and
    // every other type marks the right.
    switch (puzzleType_) {
    case 1:
        key = "right_f";
        break;
    case 4:
        left = true;
        key = "left_f";
        break;
    case 5:
        left = true;
        key = "left_n";
        break;
    default:
        break;
    }
    auto* themes = Singleton<ThemesManager>::getInstance();
    // With no ThemesManager, or a theme id below 6, the built-in exit frame is used. On the left
    // side that frame is flipped.
    const bool builtIn = themes == nullptr || themes->getCurrentThemeId() < 6;
    const std::string frame = builtIn ? std::string("exit") : themes->getThemeString(key, "exit");
    Sprite* mark = Sprite::createWithSpriteFrameName(frame);
    if (mark == nullptr) {
        log("Puzzle::addExitMarks: no frame %s", frame.c_str());
        return;
    }
    const Size design = Director::getInstance()->getWinSize();
    float dx = 4.9f;
    float dy = 1.5f;
    if (uienv::isTablet()) {
        dy = 1.8f;
        // On tablets the side offset is 24.9 when height / width is at most 1.34, and 12.8
        // otherwise.
        dx = design.height / design.width <= 1.34f ? 24.9f : 12.8f;
    }
    const Size& size = mark->getContentSize();
    const Board* board = owner_->getBoard();
    float x = 0.0f;
    if (left) {
        mark->setAnchorPoint(Vec2(0.0f, 0.5f));
        // The mark is anchored on its side edge, so it sits half its width outside the window's
        // edge, moved dx points inward.
        x = dx - size.width / 2;
    } else {
        mark->setAnchorPoint(Vec2(1.0f, 0.5f));
        x = design.width + size.width / 2 - dx;
    }
    const int height = static_cast<int>(board->getContentSize().height);
    const int cellHeight = static_cast<int>(board->getCellHeight());
    const int cellWidth = static_cast<int>(board->getCellWidth());
    // Rows count down from the board's top, using integer cell sizes. For example, a board 300
    // high with 50-point cells, startRow 2, dy 1.5 and the puzzle at y 102 gives 300 - (100 + 25)
    // + 1.5 + 102 = 278.5.
    const float y = dy +
                    static_cast<float>(height - (static_cast<int>(startRow) * cellHeight +
                                                 cellWidth / 2)) +
                    getPositionY();
    mark->setPosition(Vec2(x, y));
    if (left && frame == "exit") {
        mark->setFlippedX(true);
    }
    mark->setOpacity(0);
    owner_->addChild(mark, 0, kExitMarkTag);
    mark->runAction(FadeIn::create(kExitFadeSeconds));
}

// Allocates without throwing. If initWithOwner fails, the object is deleted and null is returned.
GuidePuzzle* GuidePuzzle::create(GameBase* owner)
{
    auto* puzzle = new (std::nothrow) GuidePuzzle();
    if (puzzle != nullptr && puzzle->initWithOwner(owner)) {
        puzzle->autorelease();
        return puzzle;
    }
    delete puzzle;
    return nullptr;
}

void GuidePuzzle::removeGuideMarks()
{
    // The guide marks are owner children tagged kGuideMarkTag through kGuideMarkTag +
    // guideMarkCount_ - 1.
    for (int i = 0; i < guideMarkCount_; ++i) {
        owner_->removeChildByTag(kGuideMarkTag + i, true);
    }
}

void GuidePuzzle::undoMove()
{
    // Runs the base undo first, then clears the guide marks.
    Puzzle::undoMove();
    removeGuideMarks();
}

void GuidePuzzle::showHintMarks(Block* block)
{
    // The guide marks come down each time new hint marks go up.
    Puzzle::showHintMarks(block);
    removeGuideMarks();
}

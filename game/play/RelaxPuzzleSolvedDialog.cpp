/*
 * Shows the relax-mode "Puzzle Solved!" panel. init places a hidden stamp under the title and a
 * line of text clear of it. onEnter drops the stamp in with a random tilt and schedules
 * endDialogAnimate after kStayTime. endDialogAnimate flies the panel off the top, fades the dim
 * layer and asks the Game parent for the next puzzle, while dismiss (the back key) sets the same
 * puzzle up again instead. The leaving_ flag and isDismissing keep these two exits apart: once the
 * flight starts dismiss does nothing, and once dismissing starts the flight is skipped.
 */
#include "game/play/RelaxPuzzleSolvedDialog.h"

#include "engine/foundation/ActionInstant.h"
#include "engine/foundation/ActionInterval.h"
#include "engine/foundation/Director.h"
#include "engine/scene/FadeTo.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/MoveBy.h"
#include "engine/scene/ScaleTo.h"
#include "engine/scene/Sprite.h"
#include "game/play/Game.h"
#include "game/play/GameBase.h"
#include "game/ui/DialogText.h"
#include "game/ui/LocalizeLabel.h"
#include "game/ui/UiEnvironment.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

using namespace engine;

namespace {

constexpr float kStampBelowTitle = 75.0f;   // points
constexpr uint8_t kStampOpacity = 200;
constexpr int kStampZ = 10;
constexpr float kTextBelowTitle = 120.0f;
constexpr float kTextSize = 18.0f;
constexpr float kTextSizeTablet = 16.0f;
constexpr float kStampStartScale = 8.0f;
constexpr float kStampEndScale = 1.8f;
constexpr float kStampFallSeconds = 0.5f;
constexpr float kMostTiltDegrees = 10.0f;  // either way
constexpr float kStampGap = 2.0f;          // points between the stamp and the line under it
constexpr float kFlightSeconds = 1.0f;

float randomUnit()
{
    // For rand() values below 2^31 the result lies from -1 up to but not including 1; for example
    // 2^30 gives 0.
    return static_cast<float>(std::rand()) / 2147483648.0f * 2.0f - 1.0f;
}

}  // namespace

RelaxPuzzleSolvedDialog* RelaxPuzzleSolvedDialog::create()
{
    // A failed init deletes the half-built dialog; a good one goes to the autorelease pool and is
    // returned without being shown.
    auto* dialog = new (std::nothrow) RelaxPuzzleSolvedDialog();
    if (dialog != nullptr && dialog->init()) {
        dialog->autorelease();
        return dialog;
    }
    delete dialog;
    return nullptr;
}

bool RelaxPuzzleSolvedDialog::init()
{
    if (!initWithTitle(dialogtext::text("game_puzzle_solved", "Puzzle Solved!"))) {
        return false;
    }
    const Size panel = content_->getContentSize();
    // Falls back to an empty sprite when the "cleared" frame is missing, so stamp_ is never null
    // for the calls below and in onEnter.
    stamp_ = Sprite::createWithSpriteFrameName("cleared");
    if (stamp_ == nullptr) {
        stamp_ = Sprite::create();
    }
    stamp_->setPosition(Vec2(panel.width / 2, titleY_ - kStampBelowTitle));
    stamp_->setOpacity(kStampOpacity);
    stamp_->setVisible(false);
    content_->addChild(stamp_, kStampZ);

    LocalizeLabel* text = dialogtext::label(
        dialogtext::text("game_solved_the_puzzle", "You solved the puzzle!"), 0, 0,
        static_cast<int>(TextHAlignment::LEFT), static_cast<int>(TextVAlignment::TOP),
        uienv::isTablet() ? kTextSizeTablet : kTextSize);
    // The stamp lands at 1.8 times its size, tilted up to ten degrees: the line goes under its
    // lowest reach (lower than its usual place only where the stamp would cover it).
    const float stampY = titleY_ - kStampBelowTitle;
    const Size landed = stamp_->getContentSize() * kStampEndScale;
    const float tilt = kMostTiltDegrees * static_cast<float>(M_PI) / 180.0f;
    // Worked example: a 100 by 40 stamp lands 180 by 72, and at ten degrees reach is (180·0.174 +
    // 72·0.985)/2 ≈ 51. With a 20-point text the line then sits about 138 points below the title,
    // lower than the usual 120, and wins the std::min.
    const float reach = (landed.width * std::sin(tilt) + landed.height * std::cos(tilt)) / 2;
    const float underStamp = stampY - reach - kStampGap - text->getContentSize().height / 2;
    text->setPosition(Vec2(panel.width / 2, std::min(titleY_ - kTextBelowTitle, underStamp)));
    content_->addChild(text);
    return true;
}

void RelaxPuzzleSolvedDialog::onEnter()
{
    Node::onEnter();
    const float r1 = randomUnit();
    const float r2 = randomUnit();
    const float half = kMostTiltDegrees / 2;
    // r1 picks the side and r2 the size: half + half·r2 runs from 0 up to 10 degrees. For example
    // r2 = 0.5 gives 7.5, which becomes -7.5 when r1 is negative.
    stamp_->setRotation(r1 >= 0.0f ? half + half * r2 : -half - half * r2);
    stamp_->setVisible(true);
    stamp_->setScale(kStampStartScale);
    stamp_->runAction(ScaleTo::create(kStampFallSeconds, kStampEndScale));
    schedule(static_cast<SchedulerSelector>(&RelaxPuzzleSolvedDialog::endDialogAnimate), kStayTime);
}

void RelaxPuzzleSolvedDialog::endDialogAnimate(float /*dt*/)
{
    // Unscheduling first makes the timer fire once. The guard then skips the flight when the back
    // key already closed the dialog, and setting leaving_ makes later dismiss calls return early.
    unschedule(static_cast<SchedulerSelector>(&RelaxPuzzleSolvedDialog::endDialogAnimate));
    if (isDismissing() || leaving_) {
        return;
    }
    leaving_ = true;
    // The parent is read before the flight starts; the lambda reads it again when the flight ends,
    // and only then removes the dialog.
    auto* game = dynamic_cast<Game*>(getParent());
    if (content_ != nullptr) {
        const Size win = Director::getInstance()->getWinSize();
        const float height = content_->getContentSize().height;
        // The panel moves to a point one panel height above the top of the window, out of view,
        // before the dialog goes away.
        content_->runAction(Sequence::create(
            MoveTo::create(kFlightSeconds, Vec2(win.width / 2, win.height + height)),
            CallFunc::create([this]() {
                // Removed quietly: the play layer turns itself on with the next puzzle.
                if (dynamic_cast<Game*>(getParent()) != nullptr) {
                    removeFromParentAndCleanup(true);
                } else {
                    PVDialog::dismiss();
                }
            })));
    }
    if (dimLayer_ != nullptr) {
        dimLayer_->runAction(FadeOut::create(kFlightSeconds));
    }
    if (game != nullptr) {
        // The board's slide starts at the same time as the flight, not after it.
        game->slideToNextPuzzle();
    }
}

void RelaxPuzzleSolvedDialog::dismiss()
{
    if (leaving_ || isDismissing()) {
        return;
    }
    // Holds a reference across the parent calls and PVDialog::dismiss, so the dialog is not freed
    // before this method returns even if dismissing removes it from its parent.
    retain();
    // Unlike the flight, the back key keeps the player on this puzzle: it is set up again and play
    // is re-enabled before the dialog closes.
    if (auto* game = dynamic_cast<GameBase*>(getParent())) {
        game->setUpPuzzle();
        game->setPlayEnabled(true);
    }
    PVDialog::dismiss();
    release();
}

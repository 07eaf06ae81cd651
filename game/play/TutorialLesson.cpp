/*
 * Holds the tutorial's script as data plus a pure step function, with no node or scene state.
 * advance maps a finished step to the next step and its delay. The board and solution accessors
 * build function-local static vectors on first call and hand them out by reference for the rest of
 * the program's run.
 */
#include "game/play/TutorialLesson.h"

namespace tutoriallesson {

namespace {

constexpr float kStepDelay = 0.5f;
constexpr float kGuidedMoveDelay = 0.2f;
constexpr int kRelaxMode = 0;

// Builds an advance with sub reset to 0; callers that need another sub set it afterwards.
Advance next(int mode, int step, float delay)
{
    Advance result;
    result.mode = mode;
    result.step = step;
    result.sub = 0;
    result.delay = delay;
    return result;
}

}  // namespace

// In the game lesson, step 1 runs twice (sub 0, then sub 1), and step 3 skips step 4 in relax
// mode. Examples: (game, 1, 0) gives (game, 1, 1) after 0.5 s; (game, 1, 1) gives (game, 2, 0)
// after 0.5 s; (game, 3) in play mode 0 gives (game, 5) after 0.5 s; (game, 7) gives (game, 8)
// after 0.2 s; (game, 11) gives (game, 12) at once.
Advance advance(int mode, int step, int sub, int playMode)
{
    if (mode == kGameLesson) {
        if (step == 1 && sub == 0) {
            Advance result = next(mode, step, kStepDelay);
            result.sub = 1;
            return result;
        }
        if (step == 3) {
            return next(mode, playMode == kRelaxMode ? 5 : 4, kStepDelay);
        }
        if (step >= 6 && step <= 10) {
            return next(mode, step + 1, kGuidedMoveDelay);
        }
        if (step == 11) {
            return next(mode, 12, 0.0f);
        }
        return next(mode, step + 1, kStepDelay);
    }
    if (mode == kHintLesson) {
        // Hint steps 0, 2, 8 and 9 advance at once, the guided moves 4 to 7 after 0.2 s, and every
        // other step after 0.5 s.
        if (step == 0 || step == 2 || step == 8 || step == 9) {
            return next(mode, step + 1, 0.0f);
        }
        if (step >= 4 && step <= 7) {
            return next(mode, step + 1, kGuidedMoveDelay);
        }
        return next(mode, step + 1, kStepDelay);
    }
    // Any other mode, such as completion, stays at the same step and sub, with no delay.
    Advance result = next(mode, step, 0.0f);
    result.sub = sub;
    return result;
}

const std::vector<BlockValue>& gameLessonBoard()
{
    static const std::vector<BlockValue> board = {0x02e, 0x10a, 0x35b, 0x222, 0x513, 0x002};
    return board;
}

const std::vector<BlockValue>& hintLessonBoard()
{
    static const std::vector<BlockValue> board = {0x01a, 0x212, 0x30b, 0x312, 0x02e,
                                                  0x033, 0x33a, 0x34a, 0x533, 0x25b};
    return board;
}

const std::vector<MoveCode>& gameLessonSolution()
{
    // Five moves in each solution, one for each guided step of its lesson: game steps 6 to 10 and
    // hint steps 4 to 8.
    static const std::vector<MoveCode> moves = {0x3513, 0x1023, 0x2242, 0x5182, 0x224};
    return moves;
}

const std::vector<MoveCode>& hintLessonSolution()
{
    static const std::vector<MoveCode> moves = {0x3312, 0x3412, 0x2141, 0x3182, 0x224};
    return moves;
}

const std::vector<MoveCode>& horizontalArrows()
{
    static const std::vector<MoveCode> arrows = {0x1023, 0x1011, 0x3513};
    return arrows;
}

const std::vector<MoveCode>& verticalArrows()
{
    static const std::vector<MoveCode> arrows = {0x2282, 0x2241, 0x5141, 0x5181};
    return arrows;
}

}  // namespace tutoriallesson

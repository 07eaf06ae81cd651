#pragma once

#include "game/puzzle/BoardCodes.h"

#include <vector>

// The script of the two lessons: their boards, their guided solutions and how a lesson moves
// from one step to the next. Kept apart from the nodes so the script can be checked on its own.
namespace tutoriallesson {

enum LessonMode : int {
    kGameLesson = 0,
    kHintLesson = 1,
    kCompletion = 2,
};

// The step after a finished one, and how long to wait before running it.
struct Advance {
    int mode = kGameLesson;
    int step = 0;
    int sub = 0;
    float delay = 0.0f;  // seconds; 0 runs the step at once
};

// The advance from (mode, step, sub). The challenge explanation (game step 4) is skipped when the
// tutorial is played in relax mode.
Advance advance(int mode, int step, int sub, int playMode);

// The lesson boards, blocks in creation order.
const std::vector<BlockValue>& gameLessonBoard();
const std::vector<BlockValue>& hintLessonBoard();

// The guided solutions, first move first.
const std::vector<MoveCode>& gameLessonSolution();
const std::vector<MoveCode>& hintLessonSolution();
// The first step of each lesson that guides the solution.
constexpr int kGameSolutionFirstStep = 6;
constexpr int kHintSolutionFirstStep = 4;

// The arrows of the game lesson's explanation steps.
constexpr MoveCode kGoalArrow = 0x224;
const std::vector<MoveCode>& horizontalArrows();
const std::vector<MoveCode>& verticalArrows();

}  // namespace tutoriallesson

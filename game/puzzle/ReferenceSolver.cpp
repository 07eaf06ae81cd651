/*
 * Finds a shortest move list for a 36-character board string by breadth-first search over whole
 * board strings, with a map from each state to its parent and a list as the queue. PlainSearch
 * expands a state by taking every empty run and sliding the block at either end into it one cell
 * at a time. When a popped state has the goal character on the exit cell, the parent chain is
 * walked back and each step becomes a MoveCode through getMoveCode. generatedSuccessors runs one
 * expansion in a recording mode instead of searching.
 */
#include "game/puzzle/ReferenceSolver.h"

#include <list>
#include <map>

using namespace boardcodes;

namespace {

// Parent of the start state: it ends the walk back along the parent chain, and being non-empty it
// marks the start as seen.
const char* const kFirst = "FIRST";

class PlainSearch {
public:
    PlainSearch(int exitColumn, int exitRow) : exitColumn_(exitColumn), exitRow_(exitRow) {}

    // Records every successor handed to addState instead of searching.
    std::vector<std::string> generated(const std::string& state)
    {
        // In recording mode addState only appends, so the list holds each successor as often as
        // expandState produces it, duplicates included.
        recording_ = true;
        expandState(state);
        return record_;
    }

    std::vector<MoveCode> run(const std::string& start)
    {
        std::vector<MoveCode> result;
        addState(start, kFirst);
        while (!queue_.empty()) {
            const std::string state = queue_.front();
            queue_.pop_front();
            // The goal is tested when a state is popped, not when it is added, so a start that is
            // already solved gives an empty list.
            if (isGoal(state)) {
                std::string child = state;
                // The walk goes from the goal back to the start, so the result lists the last move
                // first; if the queue empties without reaching the goal, the list stays empty.
                while (parents_[child] != kFirst) {
                    const std::string parent = parents_[child];
                    result.push_back(ReferenceSolver::getMoveCode(child, parent));
                    child = parent;
                }
                break;
            }
            expandState(state);
        }
        return result;
    }

private:
    void addState(const std::string& state, const std::string& parent)
    {
        if (recording_) {
            record_.push_back(state);
            return;
        }
        auto it = parents_.find(state);
        // A state already in the map keeps its first parent, which in breadth-first order is one
        // nearest the start.
        if (it != parents_.end() && !it->second.empty()) {
            return;
        }
        parents_[state] = parent;
        queue_.push_back(state);
    }

    bool isGoal(const std::string& state) const
    {
        // An exit outside the grid makes no state a goal.
        if (exitColumn_ < 0 || exitColumn_ > 5 || exitRow_ < 0 || exitRow_ > 5) {
            return false;
        }
        return state[exitColumn_ + 6 * exitRow_] == kGoal;
    }

    static char at(const std::string& state, int row, int column)
    {
        if (row < 0 || row > 5 || column < 0 || column > 5) {
            // '?' is neither empty nor a block character, so runs stop at the edge and no block is
            // found past it.
            return '?';
        }
        return state[column + 6 * row];
    }

    static int countFree(const std::string& state, int row, int column, int dRow, int dColumn)
    {
        int count = 0;
        // The starting cell is counted too, so from an empty cell every direction gives at least
        // 1.
        while (at(state, row, column) == kEmpty) {
            ++count;
            row += dRow;
            column += dColumn;
        }
        return count;
    }

    // Slides the block whose near end is at (row, column) toward (dRow, dColumn), one
    // successor per cell up to the run's length.
    void addSlides(const std::string& state, int row, int column, int dRow, int dColumn,
                   int run)
    {
        std::string copy = state;
        const char c = at(copy, row, column);
        const int length = blockCharLength(c);
        int nearRow = row;
        int nearColumn = column;
        // (row, column) is the block's end next to the run and (dRow, dColumn) points into the
        // run, so the far end lies length - 1 cells back. Example: a 'B' on rows 0-1 sliding down
        // has its near end on row 1 and its far end on row 0.
        int farRow = row - dRow * (length - 1);
        int farColumn = column - dColumn * (length - 1);
        for (int i = 0; i < run; ++i) {
            nearRow += dRow;
            nearColumn += dColumn;
            // Each step fills the next cell ahead and empties the far end in the same copy, so the
            // i-th successor is the block moved i + 1 cells.
            copy[nearColumn + 6 * nearRow] = c;
            copy[farColumn + 6 * farRow] = kEmpty;
            farRow += dRow;
            farColumn += dColumn;
            addState(copy, state);
        }
    }

    void expandState(const std::string& state)
    {
        for (int row = 0; row < 6; ++row) {
            for (int column = 0; column < 6; ++column) {
                if (at(state, row, column) != kEmpty) {
                    continue;
                }
                const int up = countFree(state, row, column, -1, 0);
                const int down = countFree(state, row, column, 1, 0);
                const int left = countFree(state, row, column, 0, -1);
                const int right = countFree(state, row, column, 0, 1);
                // up and down both count this cell, so their sum less 1 is the length of the empty
                // vertical run through it. Example: rows 1-3 empty under a 'B' ending on row 0
                // give, from row 2, up = 2 and down = 2, so 3 slides.
                const int vertical = up + down - 1;
                const int horizontal = left + right - 1;
                // Every cell of a run finds the same bordering block, so each slide is produced
                // once per cell of the run and addState's lookup keeps one during a search; '#' is
                // neither vertical nor horizontal and never slides.
                if (isVerticalChar(at(state, row - up, column))) {
                    addSlides(state, row - up, column, 1, 0, vertical);
                }
                if (isVerticalChar(at(state, row + down, column))) {
                    addSlides(state, row + down, column, -1, 0, vertical);
                }
                if (isHorizontalChar(at(state, row, column - left))) {
                    addSlides(state, row, column - left, 0, 1, horizontal);
                }
                if (isHorizontalChar(at(state, row, column + right))) {
                    addSlides(state, row, column + right, 0, -1, horizontal);
                }
            }
        }
    }

    int exitColumn_;
    int exitRow_;
    std::map<std::string, std::string> parents_;
    std::list<std::string> queue_;
    bool recording_ = false;
    std::vector<std::string> record_;
};

int countDots(const std::string& state, int index, int step, int limit)
{
    int count = 0;
    // Counts empty cells from index, stepping by step, at most limit of them; callers pass the
    // room left to the end of the row or column.
    for (int i = 0; i < limit && state[index + i * step] == kEmpty; ++i) {
        ++count;
    }
    return count;
}

}  // namespace

std::vector<MoveCode> ReferenceSolver::solve(const std::string& board, int exitColumn,
                                             int exitRow)
{
    return PlainSearch(exitColumn, exitRow).run(board);
}

std::vector<std::string> ReferenceSolver::generatedSuccessors(const std::string& board)
{
    return PlainSearch(-1, -1).generated(board);
}

MoveCode ReferenceSolver::getMoveCode(const std::string& child, const std::string& parent)
{
    int i = 0;
    // The first changed cell in row-major order is either the left or top end the block vacated or
    // the left or top end it newly covers.
    while (i < 36 && child[i] == parent[i]) {
        ++i;
    }
    if (i == 36) {
        return 0;
    }
    const int column = i % 6;
    const int row = i / 6;
    if (child[i] == kEmpty && isHorizontalChar(parent[i])) {
        // A vacated left end means a move right; the child's empty cells from there give the
        // distance, and (column, row) is the block's cell before the move.
        return column << 12 | row << 8 | kMoveRight << 4 | countDots(child, i, 1, 6 - column);
    }
    if (child[i] == kEmpty && isVerticalChar(parent[i])) {
        return column << 12 | row << 8 | kMoveDown << 4 | countDots(child, i, 6, 6 - row);
    }
    if (parent[i] == kEmpty && isHorizontalChar(child[i])) {
        const int distance = countDots(parent, i, 1, 6 - column);
        // A newly covered left end means a move left; the parent's empty cells from there give the
        // distance, and the block started that many columns further right. Example: row 2 going
        // from "..XX.." to "XX...." has i = 12 and distance 2, so the code holds column 2, row 2,
        // left, 2.
        return (column + distance) << 12 | row << 8 | kMoveLeft << 4 | distance;
    }
    if (parent[i] == kEmpty && isVerticalChar(child[i])) {
        const int distance = countDots(parent, i, 6, 6 - row);
        return column << 12 | (row + distance) << 8 | kMoveUp << 4 | distance;
    }
    // Any other first difference keeps only its cell, with direction and distance 0.
    return column << 12 | row << 8;
}

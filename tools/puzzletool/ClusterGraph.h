#pragma once

#include "game/puzzle/BoardCodes.h"
#include "game/puzzle/PositionIndex.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// The generator's view of a board: the blocks' fixed lines and shapes, and a position as one
// 64-bit word holding each movable block's place along its axis (3 bits a block). Moves are
// bit masks, so whole clusters of positions (everything reachable from one start) can be
// searched quickly. Only the goal's right-hand exit in its own row is modelled.
class ClusterGraph {
public:
    using Position = uint64_t;

    static constexpr int kMaxMovable = 21;  // 3 bits each in 63 bits

    // False when the blocks do not form a valid board or have too many movable blocks.
    bool init(const std::vector<boardcodes::BlockSpec>& blocks);

    Position start() const { return start_; }
    bool isSolved(Position position) const;
    // The blocks at the given position (fixed blocks included, goal first).
    std::vector<boardcodes::BlockSpec> blocksAt(Position position) const;

    // Calls visit(next) for each position one move away.
    template <typename Visit>
    void forEachNeighbour(Position position, Visit&& visit) const;

    // Fewest moves from the start to a solved position; -1 when there is none within
    // maxDepth moves.
    // kTooBig when more than maxStates positions had to be searched.
    static constexpr int kTooBig = -2;
    int minMoves(int maxDepth = 255, size_t maxStates = 5000000) const;

    struct Farthest {
        int distance = -1;      // fewest moves of the hardest position; -1: no solution
        Position position = 0;  // that position (the smallest such word)
        size_t clusterSize = 0;
        // For distance - 1, distance - 2, ...: one position each (the smallest word), as many
        // as asked for and present.
        std::vector<Position> nearlyHardest;
    };
    // Searches the whole cluster of the start and answers its hardest position; distance -1
    // when the cluster has no solved position or exceeds maxStates.
    Farthest farthest(size_t maxStates, int nearlyHardestLevels = 0) const;

private:
    struct Piece {
        bool horizontal = false;
        int length = 0;
        int line = 0;  // row of a horizontal block, column of a vertical one
        uint64_t masks[6] = {};  // cells covered at each place along the axis
    };

    int place(Position position, int piece) const
    {
        return static_cast<int>((position >> (3 * piece)) & 7);
    }
    uint64_t occupancy(Position position) const;

    std::vector<Piece> pieces_;  // movable blocks, the goal first
    std::vector<boardcodes::BlockSpec> fixed_;
    uint64_t fixedMask_ = 0;
    Position start_ = 0;
};

struct PositionHash {
    uint64_t operator()(uint64_t x) const
    {
        x ^= x >> 33;
        x *= 0xFF51AFD7ED558CCDull;
        x ^= x >> 33;
        x *= 0xC4CEB9FE1A85EC53ull;
        x ^= x >> 33;
        return x;
    }
};
using PositionSet = PositionIndex<uint64_t, PositionHash>;

template <typename Visit>
void ClusterGraph::forEachNeighbour(Position position, Visit&& visit) const
{
    const uint64_t occupied = occupancy(position);
    for (size_t i = 0; i < pieces_.size(); ++i) {
        const Piece& piece = pieces_[i];
        const int at = place(position, static_cast<int>(i));
        const uint64_t others = occupied & ~piece.masks[at];
        const int shift = 3 * static_cast<int>(i);
        const Position cleared = position & ~(Position(7) << shift);
        for (int p = at - 1; p >= 0 && (piece.masks[p] & others) == 0; --p) {
            visit(cleared | Position(p) << shift);
        }
        for (int p = at + 1; p + piece.length <= 6 && (piece.masks[p] & others) == 0; ++p) {
            visit(cleared | Position(p) << shift);
        }
    }
}

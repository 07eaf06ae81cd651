/*
 * Builds the move graph of a sliding-block board and searches it breadth-first. init splits the
 * blocks into length-1 cells, which are folded into one fixed mask, and movable pieces with the
 * goal first. Each piece's place along its axis is packed into 3 bits of a Position word.
 * occupancy and the header's forEachNeighbour turn that word back into cell masks and one-move
 * successors. minMoves searches level by level from the start. farthest first lists the start's
 * whole cluster with its edges, then measures each position's distance from the solved ones. init
 * must succeed before any other call.
 */
#include "tools/puzzletool/ClusterGraph.h"

using namespace boardcodes;

namespace {

// Cells are numbered row by row, column + kBoardSize * row, so column 2 of row 1 is bit kBoardSize
// + 2.
uint64_t cellBit(int column, int row)
{
    return uint64_t(1) << (column + kBoardSize * row);
}

}  // namespace

bool ClusterGraph::init(const std::vector<BlockSpec>& blocks)
{
    if (!validateBlocks(blocks, nullptr)) {
        return false;
    }
    pieces_.clear();
    fixed_.clear();
    fixedMask_ = 0;
    start_ = 0;
    std::vector<BlockSpec> ordered;
    for (const BlockSpec& b : blocks) {
        // Goal blocks go to the front so the goal becomes piece 0, which isSolved, blocksAt and
        // the slot at shift 0 rely on.
        if (b.goal != 0) {
            ordered.insert(ordered.begin(), b);
        } else {
            ordered.push_back(b);
        }
    }
    for (const BlockSpec& b : ordered) {
        // Length-1 blocks never move: they only add to fixedMask_ and come back unchanged from
        // blocksAt.
        if (b.length == 1) {
            fixed_.push_back(b);
            fixedMask_ |= cellBit(b.column, b.row);
            continue;
        }
        // Twenty-one pieces fill bits 0 to 62; a 22nd would need bits 63 to 65.
        if (static_cast<int>(pieces_.size()) == kMaxMovable) {
            return false;
        }
        Piece piece;
        piece.horizontal = b.horizontal != 0;
        piece.length = b.length;
        piece.line = piece.horizontal ? b.row : b.column;
        // One mask per place from 0 to kBoardSize - length; masks start zeroed, so each is just
        // the OR of the block's cells there.
        for (int p = 0; p + b.length <= kBoardSize; ++p) {
            for (int i = 0; i < b.length; ++i) {
                piece.masks[p] |= piece.horizontal ? cellBit(p + i, piece.line)
                                                   : cellBit(piece.line, p + i);
            }
        }
        const int at = piece.horizontal ? b.column : b.row;
        // The slot is taken at index pieces_.size() before the push that gives the piece that
        // index.
        start_ |= Position(at) << (3 * pieces_.size());
        pieces_.push_back(piece);
    }
    return true;
}

uint64_t ClusterGraph::occupancy(Position position) const
{
    uint64_t occupied = fixedMask_;
    for (size_t i = 0; i < pieces_.size(); ++i) {
        occupied |= pieces_[i].masks[place(position, static_cast<int>(i))];
    }
    return occupied;
}

bool ClusterGraph::isSolved(Position position) const
{
    // Solved when the goal's far end reaches the board's last cell along its axis, e.g. a length-2
    // goal at place kBoardSize - 2.
    return place(position, 0) + pieces_[0].length == kBoardSize;
}

std::vector<BlockSpec> ClusterGraph::blocksAt(Position position) const
{
    std::vector<BlockSpec> blocks;
    for (size_t i = 0; i < pieces_.size(); ++i) {
        const Piece& piece = pieces_[i];
        BlockSpec b;
        b.horizontal = piece.horizontal ? 1 : 0;
        b.goal = i == 0 ? 1 : 0;
        b.length = piece.length;
        const int at = place(position, static_cast<int>(i));
        b.column = piece.horizontal ? at : piece.line;
        b.row = piece.horizontal ? piece.line : at;
        blocks.push_back(b);
    }
    blocks.insert(blocks.end(), fixed_.begin(), fixed_.end());
    return blocks;
}

int ClusterGraph::minMoves(int maxDepth, size_t maxStates) const
{
    if (isSolved(start_)) {
        return 0;
    }
    PositionSet seen;
    bool added = false;
    // Positions are read back by seen.at(i) in insertion order, so each level is the index range
    // [levelStart, levelEnd) appended by the level before.
    seen.insert(start_, &added);
    size_t levelStart = 0;
    for (int depth = 1; depth <= maxDepth; ++depth) {
        const size_t levelEnd = seen.size();
        // The previous level added nothing: the cluster is used up without a solved position.
        if (levelStart == levelEnd) {
            return -1;
        }
        bool solved = false;
        for (size_t i = levelStart; i < levelEnd && !solved; ++i) {
            forEachNeighbour(seen.at(i), [&](Position next) {
                seen.insert(next, &added);
                // Only a newly added position is tested; a repeat was tested when first added.
                if (added && isSolved(next)) {
                    solved = true;
                }
            });
        }
        if (solved) {
            return depth;
        }
        // Checked once per level, so seen can overrun maxStates by one level's growth, and a
        // solution on that level still wins.
        if (seen.size() > maxStates) {
            return kTooBig;
        }
        levelStart = levelEnd;
    }
    return -1;
}

ClusterGraph::Farthest ClusterGraph::farthest(size_t maxStates, int nearlyHardestLevels) const
{
    Farthest result;
    PositionSet cluster;
    // Neighbours as indices, recorded while the cluster is found, so that the second search
    // needs no hashing: edges[edgeStart[i] .. edgeStart[i + 1]) are those of position i.
    std::vector<uint32_t> edges;
    std::vector<uint32_t> edgeStart;
    bool added = false;
    cluster.insert(start_, &added);
    // The bound grows as neighbours are appended, so this walks the whole cluster; insert returns
    // the neighbour's index whether new or already present.
    for (size_t i = 0; i < cluster.size(); ++i) {
        edgeStart.push_back(static_cast<uint32_t>(edges.size()));
        forEachNeighbour(cluster.at(i),
                         [&](Position next) { edges.push_back(cluster.insert(next, &added)); });
        // Too big: clusterSize is reported, but distance stays -1.
        if (cluster.size() > maxStates) {
            result.clusterSize = cluster.size();
            return result;
        }
    }
    // Closing entry, so edgeStart has cluster.size() + 1 entries and the last position's range is
    // well formed.
    edgeStart.push_back(static_cast<uint32_t>(edges.size()));
    result.clusterSize = cluster.size();
    // Distances from the solved positions outward; moves are reversible.
    std::vector<int16_t> distance(cluster.size(), -1);
    std::vector<uint32_t> queue;
    queue.reserve(cluster.size());
    // Every solved position starts at 0, so each distance is the fewest moves to any exit.
    for (size_t i = 0; i < cluster.size(); ++i) {
        if (isSolved(cluster.at(i))) {
            distance[i] = 0;
            queue.push_back(static_cast<uint32_t>(i));
        }
    }
    if (queue.empty()) {
        return result;
    }
    for (size_t head = 0; head < queue.size(); ++head) {
        const uint32_t current = queue[head];
        const int16_t next = static_cast<int16_t>(distance[current] + 1);
        for (uint32_t e = edgeStart[current]; e < edgeStart[current + 1]; ++e) {
            const uint32_t index = edges[e];
            if (distance[index] < 0) {
                distance[index] = next;
                queue.push_back(index);
            }
        }
    }
    for (size_t i = 0; i < cluster.size(); ++i) {
        // The largest distance wins, and ties go to the smaller word, so the answer does not
        // depend on search order.
        if (distance[i] > result.distance ||
            (distance[i] == result.distance && cluster.at(i) < result.position)) {
            result.distance = distance[i];
            result.position = cluster.at(i);
        }
    }
    // Levels stop above distance 0, so a solved position is never offered: with distance 2 and two
    // levels asked, only distance 1 is searched.
    for (int level = 1; level <= nearlyHardestLevels && result.distance - level > 0; ++level) {
        const int wanted = result.distance - level;
        bool found = false;
        Position best = 0;
        for (size_t i = 0; i < cluster.size(); ++i) {
            if (distance[i] == wanted && (!found || cluster.at(i) < best)) {
                best = cluster.at(i);
                found = true;
            }
        }
        if (!found) {
            break;
        }
        result.nearlyHardest.push_back(best);
    }
    return result;
}

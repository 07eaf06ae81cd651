/*
 * Implements the shared play-layer behaviour: the move count capped at the largest storable
 * record, and activation that switches every block's touch input along with the layer.
 */
#include "game/play/GameBase.h"

#include "game/data/Pack.h"
#include "game/play/Puzzle.h"
#include "game/puzzle/Board.h"

#include <algorithm>

GameBase::GameBase() = default;

GameBase::~GameBase() = default;

int GameBase::getCountedMoves() const
{
    return std::min(moves_, Pack::kMaxRecord);
}

bool GameBase::init()
{
    return engine::Layer::init();
}

void GameBase::setActive(bool on)
{
    PVLayer::setActive(on);
    if (puzzle_ != nullptr) {
        puzzle_->setBlocksTouchEnabled(on);
    }
}

#include "game/play/GameBase.h"

#include "game/play/Puzzle.h"
#include "game/puzzle/Board.h"

GameBase::GameBase() = default;

GameBase::~GameBase() = default;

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

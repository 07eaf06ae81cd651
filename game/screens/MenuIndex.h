#pragma once

// The position of each screen in the menu scene's multiplexer, fixed by the order in which the
// scene creates them.
enum MenuIndex : int {
    kScreenMain = 0,
    kScreenPlayMode = 1,
    kScreenPuzzlesMode = 2,
    kScreenPackList = 3,
    kScreenSubPackList = 4,
    kScreenPuzzleList = 5,
    kScreenFixedBlockList = 6,
    kScreenSettings = 7,
    kScreenLanguage = 8,
    kScreenThemes = 9,
    kScreenCredits = 10,
    kScreenStatistics = 11,
    kScreenTutorial = 12,
    kScreenAdvancedSettings = 13,
};

constexpr int kScreenCount = 14;

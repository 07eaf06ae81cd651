#pragma once

// The three ways of playing; records, profiles and statistics are kept per mode.
enum PlayMode : int {
    kPlayModeRelax = 0,
    kPlayModeChallenge = 1,
    kPlayModeDaily = 2,
};
constexpr int kPlayModeCount = 3;

// The six regular packs, in the order of their record files, statistics counters and menus.
enum PackIndex : int {
    kPackBeginner = 0,
    kPackIntermediate = 1,
    kPackAdvanced = 2,
    kPackExpert = 3,
    kPackOriginal = 4,
    kPackStarter = 5,
};
constexpr int kRegularPackCount = 6;
constexpr int kDailyPackCount = 1;

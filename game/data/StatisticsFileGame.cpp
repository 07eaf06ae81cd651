// The statistics snapshot's meeting points with the game's state: built from the packs, the
// counters and the retention service, and applied back to them. Kept apart from the byte
// layout so the parser builds on its own.
#include "game/data/StatisticsFile.h"

#include "game/data/AppGlobals.h"
#include "game/data/Pack.h"
#include "game/data/RetentionManager.h"
#include "game/data/Statistics.h"

#include <algorithm>
#include <ctime>

namespace {

constexpr int64_t kRecordSize = 4;  // bytes per puzzle record

// A block cut to the pack's puzzles, so a longer block never reaches past them.
size_t clampedLength(const engine::Data& block, const Pack* pack)
{
    // The limit is the puzzle count times 4 bytes: a pack of 30 puzzles caps a 160-byte block at
    // 120, and a negative puzzle count caps every block at 0.
    const int64_t limit = static_cast<int64_t>(std::max(pack->getPuzzleCount(), 0)) * kRecordSize;
    return static_cast<size_t>(std::min(block.getSize(), limit));
}

}  // namespace

std::unique_ptr<StatisticsSnapshot> StatisticsSnapshot::createFromGame()
{
    // The snapshot is filled from the game on the spot, so it comes back valid and is never null
    // here.
    auto snapshot = std::make_unique<StatisticsSnapshot>();
    snapshot->fillFromGame();
    return snapshot;
}

void StatisticsSnapshot::fillFromGame()
{
    // Clearing first leaves empty blocks for any pack slot the loop below does not fill, so
    // nothing from an earlier fill survives.
    clear();
    AppGlobals* globals = AppGlobals::getInstance();
    setHeader(kVersionCurrent, static_cast<int64_t>(std::time(nullptr)));
    packCount = globals->getNumberOfPacks();
    for (uint32_t i = 0; i < packCount; ++i) {
        // A pack the globals cannot supply keeps its cleared, empty relax and challenge blocks.
        if (const Pack* pack = globals->getPack(i)) {
            relaxBlocks[i] = pack->getRelaxRecordsData();
            challengeBlocks[i] = pack->getChallengeRecordsData();
        }
    }
    if (globals->statistics != nullptr) {
        statisticsBlock = globals->statistics->fillCountersData();
    }
    dailyCount = globals->getNumberOfDailyPacks();
    for (uint32_t i = 0; i < dailyCount; ++i) {
        if (const Pack* pack = globals->getPackOfKind(i, true)) {
            dailyBlocks[i] = pack->getDailyRecordsData();
        }
    }
    RetentionManager* retention = RetentionManager::getInstance();
    dayNumber = retention->getDayNumber();
    rewardIndex = retention->getRewardIndex();
    lastTime = retention->getLastTime();
    // Both day codes take today's code.
    dayCode1 = dayCode2 = AppGlobals::todayDayCode();
    valid_ = true;
}

void StatisticsSnapshot::apply() const
{
    AppGlobals* globals = AppGlobals::getInstance();
    // The loop stops at kMaxPacks even when packCount is larger, and skips packs the game does not
    // have.
    for (uint32_t i = 0; i < packCount && i < static_cast<uint32_t>(kMaxPacks); ++i) {
        Pack* pack = globals->getPack(i);
        if (pack == nullptr) {
            continue;
        }
        pack->setRelaxRecordsFromData(relaxBlocks[i].getBytes(),
                                      clampedLength(relaxBlocks[i], pack));
        pack->setChallengeRecordsFromData(challengeBlocks[i].getBytes(),
                                          clampedLength(challengeBlocks[i], pack));
    }
    if (globals->statistics != nullptr) {
        globals->statistics->applyCountersData(statisticsBlock.getBytes(),
                                               static_cast<size_t>(statisticsBlock.getSize()));
    }
    // Only files of version 101 or later bring daily records and retention values; older ones
    // leave the game's daily packs and retention state as they are.
    if (version() >= kVersionWithoutSecondDayCode) {
        for (uint32_t i = 0; i < dailyCount && i < static_cast<uint32_t>(kMaxPacks); ++i) {
            Pack* pack = globals->getPackOfKind(i, true);
            if (pack != nullptr) {
                pack->setDailyRecordsFromData(dailyBlocks[i].getBytes(),
                                              clampedLength(dailyBlocks[i], pack));
            }
        }
        RetentionManager* retention = RetentionManager::getInstance();
        retention->raiseDayNumber(dayNumber);
        retention->raiseLastTime(lastTime);
    }
    if (globals->statistics != nullptr) {
        // The recount runs last, after every pack holds the applied records.
        globals->statistics->recountFromRecords();
    }
}

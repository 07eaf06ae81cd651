#include "engine/foundation/Scheduler.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// One frame of a busy scene: 1000 targets with a per-frame update (priorities spread over
// the three lists) and 1000 targets with an interval timer, some firing every tick.
void BM_SchedulerTick(benchmark::State& state)
{
    constexpr int kTargets = 1000;
    constexpr float kFrame = 1.0f / 60.0f;
    std::vector<char> updateTargets(kTargets);
    std::vector<char> timerTargets(kTargets);
    engine::Scheduler scheduler;
    float sink = 0.0f;
    for (int i = 0; i < kTargets; ++i) {
        scheduler.schedulePerFrame([&sink](float dt) { sink += dt; }, &updateTargets[i],
                                   i % 3 - 1, false);
        // Every fourth timer fires each tick; the rest every 0.1 to 1 seconds.
        float interval = i % 4 == 0 ? 0.0f : 0.1f * static_cast<float>(i % 10 + 1);
        scheduler.schedule([&sink](float dt) { sink += dt; }, &timerTargets[i], interval,
                           engine::Scheduler::kRepeatForever, 0.0f, false, "tick");
    }
    for (auto _ : state) {
        scheduler.update(kFrame);
        benchmark::DoNotOptimize(sink);
    }
    state.SetItemsProcessed(state.iterations() * 2 * kTargets);
}
BENCHMARK(BM_SchedulerTick);

}  // namespace

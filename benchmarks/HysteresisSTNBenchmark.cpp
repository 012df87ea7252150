#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include <xsimd/xsimd.hpp>

#include "HysteresisProcessing.h"
#include "HysteresisSTN.h"

// The first hysteresis state of a process parses the compiled-in weight files into the shared grid
// of 231 networks, on eleven threads; this is that parse.
static void BM_STNParseCompiledInGrid(benchmark::State& state)
{
    for (auto _ : state)
    {
        auto grid = std::make_unique<HysteresisSTN>(&HysteresisSTN::findBinaryResource);
        benchmark::DoNotOptimize(grid->networks[10][20].get<4>().getBias(0));
    }
}
BENCHMARK(BM_STNParseCompiledInGrid)->Unit(benchmark::kMillisecond)->UseRealTime();

// Preparing a stereo engine builds two hysteresis states, one after the other, each taking its own
// copy of the shared grid.
static void BM_STNLoadStereoGrids(benchmark::State& state)
{
    for (auto _ : state)
    {
        auto left = std::make_unique<HysteresisSTN>();
        auto right = std::make_unique<HysteresisSTN>();
        benchmark::DoNotOptimize(left->networks[10][20].get<4>().getBias(0));
        benchmark::DoNotOptimize(right->networks[0][0].get<4>().getBias(0));
    }
}
BENCHMARK(BM_STNLoadStereoGrids)->Unit(benchmark::kMillisecond)->UseRealTime();

// One oversampled sample of a channel pair in the neural mode: two network passes.
static void BM_STNSolvePair(benchmark::State& state)
{
    using Batch = HysteresisModel::Batch;
    auto stn = std::make_unique<HysteresisSTN>();
    stn->selectNetwork(0.864, 0.6923);
    stn->setSampleRate(96000.0);

    Batch M(0.0), prevH(0.0), prevHd(0.0);
    double phase = 0.0;
    for (auto _ : state)
    {
        const Batch H(0.5 * std::sin(phase));
        const Batch Hd = (H - prevH) * (1.75 * 96000.0) - prevHd * 0.75;
        M = stn->solve(H, Hd, prevH, prevHd, M, 0.415);
        prevH = H;
        prevHd = Hd;
        phase += 0.0654;
        benchmark::DoNotOptimize(M);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_STNSolvePair);

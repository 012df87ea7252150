// Cost of the effect chain at 48 kHz stereo in blocks of 512 samples with the parameters at
// their defaults: each module wrapper on its own and the processor's whole block, reported
// as time per stereo frame ("per_frame", in seconds with an SI prefix: "76n" is 76 ns).

#include <benchmark/benchmark.h>

#include "PluginProcessor.h"

#include <cstdlib>
#include <memory>

namespace
{
constexpr double benchRate = 48000.0;
constexpr int benchBlock = 512;

// One processor for all runs, prepared as a host would, with the parameter defaults.
struct BenchChain
{
    BenchChain()
    {
        juceInit = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
        processor = std::make_unique<PluginProcessor>();
        processor->prepareToPlay(benchRate, benchBlock);

        juce::Random random(1);
        for (int ch = 0; ch < noise.getNumChannels(); ++ch)
            for (int i = 0; i < benchBlock; ++i)
                noise.setSample(ch, i, random.nextFloat() - 0.5f);
    }

    // Every run starts from the same noise, so that nothing decays to silence (copying a
    // block costs a few nanoseconds per frame at most).
    void refill()
    {
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            buffer.copyFrom(ch, 0, noise, ch, 0, benchBlock);
    }

    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juceInit;
    std::unique_ptr<PluginProcessor> processor;
    juce::AudioBuffer<float> noise{2, benchBlock};
    juce::AudioBuffer<float> buffer{2, benchBlock};
};

BenchChain& chain()
{
    static BenchChain instance;
    return instance;
}

void reportPerFrame(benchmark::State& state)
{
    state.counters["per_frame"] = benchmark::Counter(
        (double)state.iterations() * benchBlock, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

template <typename Select> void runModule(benchmark::State& state, Select select)
{
    auto& c = chain();
    auto& wrapper = select(c.processor->graph);
    juce::dsp::AudioBlock<float> block(c.buffer);
    juce::dsp::ProcessContextReplacing<float> context(block);
    juce::ScopedNoDenormals noDenormals; // as in the processor's block

    for (auto _ : state)
    {
        c.refill();
        wrapper.process(context);
        benchmark::ClobberMemory();
    }
    reportPerFrame(state);
}

void BM_Chew(benchmark::State& s)
{
    runModule(
        s, [](SkrimbleGraph & g) -> auto& { return g.chew; });
}
void BM_Warp(benchmark::State& s)
{
    runModule(
        s, [](SkrimbleGraph & g) -> auto& { return g.warp; });
}
void BM_Shift(benchmark::State& s)
{
    runModule(
        s, [](SkrimbleGraph & g) -> auto& { return g.shift; });
}
void BM_Tone(benchmark::State& s)
{
    runModule(
        s, [](SkrimbleGraph & g) -> auto& { return g.tone; });
}
void BM_Speaker(benchmark::State& s)
{
    runModule(
        s, [](SkrimbleGraph & g) -> auto& { return g.speaker; });
}
void BM_TapeStop(benchmark::State& s)
{
    runModule(
        s, [](SkrimbleGraph & g) -> auto& { return g.tapeStop; });
}

void BM_WholeChainBlock(benchmark::State& state)
{
    auto& c = chain();
    juce::MidiBuffer midi;
    for (auto _ : state)
    {
        c.refill();
        c.processor->processBlock(c.buffer, midi);
        benchmark::ClobberMemory();
    }
    reportPerFrame(state);
}

// At its default the pitch shift rests; bent by a few semitones it runs its transposer. This one
// runs last, as it leaves the shift gliding back to rest for a while.
void BM_ShiftBent(benchmark::State& s)
{
    auto& shift = chain().processor->graph.shift;
    shift.setZone(ShiftZones::shift, 3.0f);
    runModule(
        s, [](SkrimbleGraph & g) -> auto& { return g.shift; });
    shift.setZone(ShiftZones::shift, 0.0f);
}
} // namespace

BENCHMARK(BM_Chew);
BENCHMARK(BM_Warp);
BENCHMARK(BM_Shift);
BENCHMARK(BM_Tone);
BENCHMARK(BM_Speaker);
BENCHMARK(BM_TapeStop);
BENCHMARK(BM_WholeChainBlock);
BENCHMARK(BM_ShiftBent);

#include <JuceHeader.h>
#include <benchmark/benchmark.h>

#include "PluginProcessor.h"
#include "VivaRoriProcessor.h"

#include <cstdlib>
#include <memory>

namespace
{
constexpr double benchRate = 48000.0;
constexpr int benchBlock = 512;
constexpr int blocksPerIteration = 94; // about one second of audio

/** A second of stereo material: two detuned tones and a little noise, at a moderate level. */
juce::AudioBuffer<float> makeMaterial()
{
    juce::AudioBuffer<float> material(2, benchBlock * blocksPerIteration);
    juce::Random random(5);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < material.getNumSamples(); ++i)
        {
            const auto t = i / benchRate;
            material.setSample(ch, i,
                               (float)(0.3 * std::sin(juce::MathConstants<double>::twoPi * (110.0 + ch) * t) +
                                       0.2 * std::sin(juce::MathConstants<double>::twoPi * 1750.0 * t)) +
                                   0.02f * (random.nextFloat() - 0.5f));
        }
    return material;
}

/** Runs the processor over the material each iteration; reports ns per stereo frame and the real-time factor.
 */
void runProcessor(benchmark::State& state, juce::AudioProcessor& processor)
{
    const auto material = makeMaterial();
    juce::AudioBuffer<float> block(2, benchBlock);
    juce::MidiBuffer midi;

    for (auto _ : state)
    {
        for (int b = 0; b < blocksPerIteration; ++b)
        {
            for (int ch = 0; ch < 2; ++ch)
                block.copyFrom(ch, 0, material, ch, b * benchBlock, benchBlock);
            processor.processBlock(block, midi);
        }
        benchmark::DoNotOptimize(block.getReadPointer(0));
    }

    const auto frames = (double)state.iterations() * blocksPerIteration * benchBlock;
    state.counters["ns_per_frame"] =
        benchmark::Counter(frames * 1.0e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["realtime_x"] = benchmark::Counter(frames / benchRate, benchmark::Counter::kIsRate);
}

/** The tape engine alone at its defaults: hysteresis at 2x with its oversampling, mid/side, latency and dry
 * path. */
void BM_TapeEngine(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    VivaroriModelAudioProcessor engine;
    engine.prepareToPlay(benchRate, benchBlock);
    runProcessor(state, engine);
}
BENCHMARK(BM_TapeEngine)->Unit(benchmark::kMillisecond);

/** The tape engine with every switchable stage on: input filters with make-up, compression and degrade
    beside the product's hysteresis, chew and loss. */
void BM_TapeEngineAllStages(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    VivaroriModelAudioProcessor engine;
    for (const auto* id : {TapeParamIDs::inputFiltersOnOff, TapeParamIDs::inputFilterMakeup,
                           TapeParamIDs::compOnOff, TapeParamIDs::degradeOnOff})
        engine.getVTS().getParameter(id)->setValueNotifyingHost(1.0f);
    engine.prepareToPlay(benchRate, benchBlock);
    runProcessor(state, engine);
}
BENCHMARK(BM_TapeEngineAllStages)->Unit(benchmark::kMillisecond);

/** The whole plug-in through its processor at the default settings. */
void BM_WholePlugin(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    PluginProcessor plugin;
    plugin.setRateAndBufferSizeDetails(benchRate, benchBlock);
    plugin.prepareToPlay(benchRate, benchBlock);
    runProcessor(state, plugin);
}
BENCHMARK(BM_WholePlugin)->Unit(benchmark::kMillisecond);

/** The tape engine with the neural state-transition solver ("STN") in place of RK2. */
void BM_TapeEngineSTN(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    VivaroriModelAudioProcessor engine;
    auto* mode = engine.getVTS().getParameter(TapeParamIDs::mode);
    mode->setValueNotifyingHost(mode->convertTo0to1(4.0f)); // "STN"
    engine.prepareToPlay(benchRate, benchBlock);
    runProcessor(state, engine);
}
BENCHMARK(BM_TapeEngineSTN)->Unit(benchmark::kMillisecond);

/** A new stereo engine's first preparation: it builds two hysteresis states, each of which copies
    the process's grid of 231 networks (the first engine of the process also parses it, see
    BM_STNParseCompiledInGrid), and sizes its delay lines and oversamplers. */
void BM_FirstPrepareEngine(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    for (auto _ : state)
    {
        state.PauseTiming();
        auto engine = std::make_unique<VivaroriModelAudioProcessor>();
        state.ResumeTiming();
        engine->prepareToPlay(benchRate, benchBlock);
        state.PauseTiming();
        engine.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstPrepareEngine)->Unit(benchmark::kMillisecond)->UseRealTime();

/** Preparing an engine: oversampler bank, two hysteresis states, delay lines. */
void BM_PrepareEngine(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    VivaroriModelAudioProcessor engine;
    for (auto _ : state)
        engine.prepareToPlay(benchRate, benchBlock);
}
BENCHMARK(BM_PrepareEngine)->Unit(benchmark::kMillisecond);
} // namespace

#include <JuceHeader.h>
#include <benchmark/benchmark.h>

#include "ChewProcessor.h"
#include "CompressionProcessor.h"
#include "DegradeProcessor.h"
#include "InputFilters.h"
#include "LossFilter.h"
#include "VivaRoriProcessor.h"
#include "velldsp_filters/FIRFilter.h"

namespace
{
constexpr int colourBlock = 512;

/** The tape engine, used for its parameter tree only, so that one stage can run on its own. */
struct StageParameters
{
    void set(const char* id, float plainValue)
    {
        auto* param = vts.getParameter(id);
        param->setValueNotifyingHost(param->convertTo0to1(plainValue));
    }

    VivaroriModelAudioProcessor engine;
    juce::AudioProcessorValueTreeState& vts = engine.getVTS();
};

juce::AudioBuffer<float> makeStereoNoise()
{
    juce::AudioBuffer<float> buffer(2, colourBlock);
    juce::Random random(3);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < colourBlock; ++i)
            buffer.setSample(ch, i, 0.5f * (random.nextFloat() - 0.5f));
    return buffer;
}

void reportFrames(benchmark::State& state, double sampleRate)
{
    const auto frames = (double)state.iterations() * colourBlock;
    state.counters["ns_per_frame"] =
        benchmark::Counter(frames * 1.0e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["realtime_x"] = benchmark::Counter(frames / sampleRate, benchmark::Counter::kIsRate);
}

/** Loss FIR, head bump and azimuth on stereo blocks; the argument is the sample rate. */
void BM_TapeLossFilter(benchmark::State& state)
{
    const auto rate = (double)state.range(0);
    StageParameters params;
    params.set(TapeParamIDs::azimuth, 20.0f);
    LossFilter loss(params.vts);
    loss.prepare(rate, colourBlock, 2);

    const auto input = makeStereoNoise();
    juce::AudioBuffer<float> block(2, colourBlock);
    for (auto _ : state)
    {
        block.makeCopyOf(input, true);
        loss.processBlock(block);
        benchmark::DoNotOptimize(block.getReadPointer(0));
    }
    reportFrames(state, rate);
}
BENCHMARK(BM_TapeLossFilter)->Arg(48000)->Arg(96000)->Arg(192000);

/** One redesign of the loss filter (response, taps, head bump), as a parameter change runs it. */
void BM_TapeLossRedesign(benchmark::State& state)
{
    const auto rate = (double)state.range(0);
    StageParameters params;
    LossFilter loss(params.vts);
    loss.prepare(rate, colourBlock, 2);

    LossFilter::BumpFilter target(
        new juce::dsp::IIR::Coefficients<float>(1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f));
    for (auto _ : state)
        loss.calcCoefs(target);
}
BENCHMARK(BM_TapeLossRedesign)->Arg(48000)->Arg(192000);

/** The bare FIR on stereo blocks; the argument is the number of taps. */
void BM_TapeFIRFilter(benchmark::State& state)
{
    const auto order = (int)state.range(0);
    velldsp::FIRFilter<float> fir;
    fir.setOrder(order);
    fir.prepare(2);
    std::vector<float> taps((size_t)order, 1.0f / (float)order);
    fir.setCoefs(taps.data());

    auto block = makeStereoNoise();
    for (auto _ : state)
    {
        fir.processBlock(block.getArrayOfWritePointers(), 2, colourBlock);
        benchmark::DoNotOptimize(block.getReadPointer(0));
    }
    reportFrames(state, 48000.0);
}
BENCHMARK(BM_TapeFIRFilter)->Arg(64)->Arg(69)->Arg(139)->Arg(278);

/** Chew on stereo blocks; the argument is DROPS in percent (0 clean, 100 held crinkle). */
void BM_TapeChew(benchmark::State& state)
{
    const auto drops = (float)state.range(0) / 100.0f;
    StageParameters params;
    params.set(TapeParamIDs::chewFreq, drops);
    params.set(TapeParamIDs::chewDepth, 0.5f * drops);
    ChewProcessor chew(params.vts);
    chew.prepare(48000.0, colourBlock, 2);

    const auto input = makeStereoNoise();
    juce::AudioBuffer<float> block(2, colourBlock);
    for (auto _ : state)
    {
        block.makeCopyOf(input, true);
        chew.processBlock(block);
        benchmark::DoNotOptimize(block.getReadPointer(0));
    }
    reportFrames(state, 48000.0);
}
BENCHMARK(BM_TapeChew)->Arg(0)->Arg(50)->Arg(100);

/** Runs a switched-on stage on stereo blocks of the same noise at 48 kHz. */
template <typename ProcessBlock> void runStage(benchmark::State& state, ProcessBlock&& processBlock)
{
    const auto input = makeStereoNoise();
    juce::AudioBuffer<float> block(2, colourBlock);
    for (auto _ : state)
    {
        block.makeCopyOf(input, true);
        processBlock(block);
        benchmark::DoNotOptimize(block.getReadPointer(0));
    }
    reportFrames(state, 48000.0);
}

/** The input filters switched on: both crossovers, and the make-up of the removed bands delayed by
    a latency of 35.4 samples. */
void BM_TapeInputFilters(benchmark::State& state)
{
    StageParameters params;
    params.set(TapeParamIDs::inputFiltersOnOff, 1.0f);
    params.set(TapeParamIDs::inputFilterLow, 100.0f);
    params.set(TapeParamIDs::inputFilterHigh, 8000.0f);
    params.set(TapeParamIDs::inputFilterMakeup, 1.0f);
    InputFilters filters(params.vts);
    filters.prepare(48000.0, colourBlock, 2);
    filters.prepareMakeupDelay(64.0f);
    filters.setMakeupDelay(35.4f);
    runStage(state,
             [&](juce::AudioBuffer<float>& block)
             {
                 filters.processFiltering(block);
                 filters.processMakeup(block);
             });
}
BENCHMARK(BM_TapeInputFilters);

/** The compressor switched on at 6 dB, with its 2x oversampling. */
void BM_TapeCompression(benchmark::State& state)
{
    StageParameters params;
    params.set(TapeParamIDs::compOnOff, 1.0f);
    params.set(TapeParamIDs::compAmount, 6.0f);
    CompressionProcessor compression(params.vts);
    compression.prepare(48000.0, colourBlock, 2);
    runStage(state, [&](juce::AudioBuffer<float>& block) { compression.processBlock(block); });
}
BENCHMARK(BM_TapeCompression);

/** Degrade switched on with hiss that follows the level. */
void BM_TapeDegrade(benchmark::State& state)
{
    StageParameters params;
    params.set(TapeParamIDs::degradeOnOff, 1.0f);
    params.set(TapeParamIDs::degradeDepth, 0.5f);
    params.set(TapeParamIDs::degradeAmount, 0.5f);
    params.set(TapeParamIDs::degradeVariance, 0.3f);
    params.set(TapeParamIDs::degradeEnvelope, 0.5f);
    DegradeProcessor degrade(params.vts);
    degrade.prepare(48000.0, colourBlock, 2);
    runStage(state, [&](juce::AudioBuffer<float>& block) { degrade.processBlock(block); });
}
BENCHMARK(BM_TapeDegrade);
} // namespace

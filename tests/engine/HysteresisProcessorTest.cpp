/*
 * Tests the hysteresis stage inside the full engine, using the `EngineTest` helpers. The checks
 * cover harmonic content and gain at several levels, the `DCBlocker` corner, the makeup gain and
 * per-solver input limits, every mode and oversampling factor, decay of constant input, mono
 * against stereo, and independence from block size near silence. `processInBlocks` works in place,
 * so after it returns each signal buffer holds the engine's output.
 */
#include "EngineTestUtils.h"

using namespace EngineTest;

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;

/** Harmonic amplitudes 1..5 of a 500 Hz sine of the given level after the engine has settled. */
std::array<double, 6> harmonicsAtLevel(float level, int channels = 2)
{
    // One second of a 500 Hz sine. Only channel 0's second half (samples 24000 to 47999) is
    // analysed, so the engine has settled first. Those 0.5 s hold 250 whole cycles, so each
    // harmonic also fits whole cycles and the correlation in `amplitudeAt` does not leak between
    // them. `h[0]` is unused and stays 0.
    auto engine = makeEngine(rate, blockSize, channels);
    constexpr double f0 = 500.0;
    auto signal = sine(channels, 48000, f0, rate, level);
    processInBlocks(*engine, signal, blockSize);

    std::array<double, 6> h{};
    for (int k = 1; k <= 5; ++k)
        h[(size_t)k] = amplitudeAt(signal.getReadPointer(0), 24000, 24000, k * f0, rate);
    return h;
}
} // namespace

// A symmetric loop makes odd harmonics only; they and the gain follow the level.
TEST(HysteresisProcessor, OddHarmonicsAndGainAtSeveralLevels)
{
    struct Level
    {
        float amplitude;
        double minGain, maxGain, minThird, maxThird; // third harmonic relative to the fundamental
    };
    const Level levels[] = {
        {0.05f, 0.5, 3.0, 0.0, 0.02},
        {0.5f, 0.5, 3.0, 0.0005, 0.2},
        {2.0f, 0.2, 2.0, 0.01, 0.5},
    };

    // Starts below any possible ratio, so the first level always passes the monotonic check.
    double previousThird = -1.0;
    for (const auto& level : levels)
    {
        const auto h = harmonicsAtLevel(level.amplitude);
        const auto gain = h[1] / level.amplitude;
        const auto third = h[3] / h[1];
        EXPECT_GT(gain, level.minGain) << level.amplitude;
        EXPECT_LT(gain, level.maxGain) << level.amplitude;
        EXPECT_GT(third, level.minThird) << level.amplitude;
        EXPECT_LT(third, level.maxThird) << level.amplitude;
        EXPECT_GT(third, previousThird) << "saturation grows with the level";
        // Even harmonics must stay under 1e-3 of the fundamental, which is what a symmetric loop
        // gives.
        EXPECT_LT(h[2], 1.0e-3 * h[1]) << level.amplitude;
        EXPECT_LT(h[4], 1.0e-3 * h[1]) << level.amplitude;
        previousThird = third;
    }
}

TEST(HysteresisProcessor, DCBlockerCorner)
{
    struct Probe
    {
        double frequency, expectedDB, toleranceDB;
    };
    // -3.01 dB at 35 Hz puts the corner there. A decade above, the signal must pass within 0.05
    // dB; a decade below, it must be about -80 dB.
    const Probe probes[] = {{35.0, -3.01, 0.1}, {350.0, 0.0, 0.05}, {3.5, -80.0, 3.0}};

    for (const auto& probe : probes)
    {
        DCBlocker filter;
        filter.prepare((float)rate);
        auto signal = sine(1, 4 * 48000, probe.frequency, rate, 1.0f);
        filter.processBlock(signal.getWritePointer(0), signal.getNumSamples());
        // Only the last two of the four seconds are measured, so the filter's start-up transient
        // is left out.
        const auto amplitude =
            amplitudeAt(signal.getReadPointer(0), 2 * 48000, 2 * 48000, probe.frequency, rate);
        EXPECT_NEAR(juce::Decibels::gainToDecibels(amplitude, -200.0), probe.expectedDB, probe.toleranceDB)
            << probe.frequency;
    }
}

TEST(HysteresisProcessor, MakeupTargetAndInputLimit)
{
    struct Case
    {
        float sat, width;
        double makeup;
    };
    // 8 blocks are processed before reading the makeup gain, so the new saturation and width
    // values have been taken up by then.
    const Case cases[] = {{0.5f, 0.5f, 1.04}, {0.0f, 1.0f, 0.5}, {1.0f, 0.0f, 3.2}};
    for (const auto& c : cases)
    {
        auto engine = makeEngine(rate, blockSize);
        setPlain(engine->getVTS(), TapeParamIDs::sat, c.sat);
        setPlain(engine->getVTS(), TapeParamIDs::width, c.width);
        auto signal = sine(2, 8 * blockSize, 100.0, rate, 0.1f);
        processInBlocks(*engine, signal, blockSize);
        EXPECT_NEAR(engine->getHysteresis().getMakeupGain(), c.makeup, 1.0e-9);
    }

    // Expected limits for solver indices 0 to 4, compared as exact floats.
    const float limits[] = {8.0f, 10.0f, 12.5f, 12.5f, 20.0f};
    for (int solver = 0; solver < 5; ++solver)
        EXPECT_EQ(HysteresisProcessor::inputLimitFor(solver), limits[solver]);
}

// Every mode and oversampling choice gives bounded, finite, non-silent output, also after switching while
// playing.
TEST(HysteresisProcessor, EveryModeAndFactorPlays)
{
    auto engine = makeEngine(rate, blockSize);
    auto& vts = engine->getVTS();
    const auto modes = TapeParamChoices::hysteresisModes();
    for (int mode = 0; mode < modes.size(); ++mode)
    {
        for (const auto factor : {1, 2})
        {
            setPlain(vts, TapeParamIDs::mode, (float)mode);
            setPlain(vts, TapeParamIDs::osFactor, (float)factor);
            auto signal = sine(2, 16 * blockSize, 220.0, rate, 0.7f);
            processInBlocks(*engine, signal, blockSize);
            // The peak skips the first 8 blocks, where the mode or factor switch is still taking
            // effect.
            const auto p = peak(signal, 8 * blockSize);
            EXPECT_TRUE(std::isfinite(p)) << modes[mode];
            EXPECT_GT(p, 0.01f) << modes[mode] << " factor " << factor;
            EXPECT_LT(p, 10.0f) << modes[mode] << " factor " << factor;
            // The `osFactor` plain value is an exponent: 1 gives 2x and 2 gives 4x.
            EXPECT_EQ(engine->getHysteresis().getOversamplingFactor(), 1 << factor);
        }
    }
}

TEST(HysteresisProcessor, ConstantInputDecaysToZero)
{
    auto engine = makeEngine(rate, blockSize);
    juce::AudioBuffer<float> signal(2, 3 * 48000);
    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::fill(signal.getWritePointer(ch), 0.5f, signal.getNumSamples());
    processInBlocks(*engine, signal, blockSize);
    // Three seconds of constant 0.5 in, and over the last second the output must be below 1e-3.
    EXPECT_LT(peak(signal, 2 * 48000), 1.0e-3f);
}

// A mono engine runs its channel in lane 0 against silence; the result is the stereo engine's left channel.
TEST(HysteresisProcessor, MonoMatchesLeftOfStereo)
{
    const auto mono = harmonicsAtLevel(0.5f, 1);
    const auto stereo = harmonicsAtLevel(0.5f, 2);
    // Mono's harmonics must match the stereo left channel's to within 1e-6.
    EXPECT_NEAR(mono[1], stereo[1], 1.0e-6);
    EXPECT_NEAR(mono[3], stereo[3], 1.0e-6);
}

// Through a fade out of silence and a decay back into it, the stage gives the same output in single-sample
// blocks as in one block, with every oversampler of the bank (taken into use one after the other).
TEST(HysteresisProcessor, OutputDoesNotDependOnTheBlockSizeNearSilence)
{
    // The level starts at 1e-10 (-200 dB) and reaches 10^-0.3 ≈ 0.501 (-6 dB) at sample 1000. It
    // then falls as 0.5·exp(-n/45), which is back near 1e-10 after about 1004 samples. Left is a
    // sine and right a cosine, so the two lanes differ.
    constexpr int length = 3000;
    juce::AudioBuffer<float> fades(2, length);
    for (int i = 0; i < length; ++i)
    {
        // -200 dB up to -6 dB over 1000 samples, then down through -200 dB over the next 1000.
        const auto level =
            i < 1000 ? std::pow(10.0, -10.0 + 9.7 * i / 1000.0) : 0.5 * std::exp(-(i - 1000) / 45.0);
        const auto phase = juce::MathConstants<double>::twoPi * 440.0 * i / rate;
        fades.setSample(0, i, (float)(level * std::sin(phase)));
        fades.setSample(1, i, (float)(level * std::cos(phase)));
    }

    // Each engine is prepared for the full length. One processes it as a single block, the other
    // in 1-sample blocks. Both engines live across every iteration, so each oversampler is taken
    // into use in turn.
    auto whole = makeEngine(rate, length);
    auto single = makeEngine(rate, length);
    for (int mode = 0; mode < 2; ++mode)
        for (int factor = 0; factor < 5; ++factor)
        {
            // Fresh copies for each pass, because processing overwrites the buffers.
            auto a = fades, b = fades;
            for (auto* engine : {whole.get(), single.get()})
            {
                setPlain(engine->getVTS(), TapeParamIDs::osFactor, (float)factor);
                setPlain(engine->getVTS(), TapeParamIDs::osMode, (float)mode);
            }
            processInBlocks(*whole, a, length);
            processInBlocks(*single, b, 1);

            float difference = 0.0f;
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < length; ++i)
                    difference = std::max(difference, std::abs(a.getSample(ch, i) - b.getSample(ch, i)));
            // Exact equality: any dependence on block size, even one rounding step, fails this
            // test.
            EXPECT_EQ(difference, 0.0f) << "factor " << (1 << factor) << ", mode " << mode;
        }
}

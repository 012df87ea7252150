#include "EngineTestUtils.h"

using namespace EngineTest;

namespace
{
constexpr double rate = 48000.0;

/** The fourth-order Linkwitz-Riley crossover's equations in double precision. */
struct CrossoverReference
{
    double g, h, s[4] = {0.0, 0.0, 0.0, 0.0};

    CrossoverReference(double cutoff, double sampleRate)
        : g(std::tan(juce::MathConstants<double>::pi * cutoff / sampleRate)),
          h(1.0 / (1.0 + std::sqrt(2.0) * g + g * g))
    {
    }

    void split(double x, double& low, double& high)
    {
        const auto r2 = std::sqrt(2.0);
        const auto yH = (x - (r2 + g) * s[0] - s[1]) * h;
        const auto yB = g * yH + s[0];
        s[0] = g * yH + yB;
        const auto yL = g * yB + s[1];
        s[1] = g * yB + yL;
        const auto yH2 = (yL - (r2 + g) * s[2] - s[3]) * h;
        const auto yB2 = g * yH2 + s[2];
        s[2] = g * yH2 + yB2;
        const auto yL2 = g * yB2 + s[3];
        s[3] = g * yB2 + yL2;
        low = yL2;
        high = yL - r2 * yB + yH - yL2;
    }
};

/** What the input filters make of one channel, from rest: the band kept and the bands removed. */
struct InputFiltersReference
{
    CrossoverReference lowCut, highCut;

    InputFiltersReference(double lowHz, double highHz) : lowCut(lowHz, rate), highCut(highHz, rate) {}

    void run(const std::vector<float>& x, std::vector<float>& kept, std::vector<float>& removed)
    {
        kept.resize(x.size());
        removed.resize(x.size());
        for (size_t i = 0; i < x.size(); ++i)
        {
            double low, aboveLow, band, high;
            lowCut.split(x[i], low, aboveLow);
            highCut.split(aboveLow, band, high);
            kept[i] = (float)band;
            removed[i] = (float)(low + high);
        }
    }
};

void expectNear(const std::vector<float>& actual, const std::vector<float>& expected, float tolerance,
                const char* what)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i)
        ASSERT_NEAR(actual[i], expected[i], tolerance) << what << " at " << i;
}

void configureFilters(juce::AudioProcessorValueTreeState& vts, bool makeup)
{
    setPlain(vts, TapeParamIDs::inputFiltersOnOff, 1.0f);
    setPlain(vts, TapeParamIDs::inputFilterLow, 300.0f);
    setPlain(vts, TapeParamIDs::inputFilterHigh, 4000.0f);
    setPlain(vts, TapeParamIDs::inputFilterMakeup, makeup ? 1.0f : 0.0f);
}
} // namespace

// Switched on, the engine keeps the band between the cuts; with the make-up the removed bands come
// back after the tape stages (at no latency here, so undelayed).
TEST(InputFilters, KeepTheBandAndAddTheRemovedBandsBack)
{
    for (const auto makeup : {false, true})
    {
        auto engine = makeFrameEngine(256, rate, [makeup](auto& e) { configureFilters(e.getVTS(), makeup); });
        const auto input = noise(2, 2048, 0.5f, 7);
        auto output = input;
        processInBlocks(*engine, output, 256);

        for (int ch = 0; ch < 2; ++ch)
        {
            std::vector<float> kept, removed;
            InputFiltersReference(300.0, 4000.0).run(channelOf(input, ch), kept, removed);
            // The removed bands rejoin after the tape stages, past the chew stage's low-pass.
            auto expected = throughChewLowPass(kept, rate);
            if (makeup)
                for (size_t i = 0; i < expected.size(); ++i)
                    expected[i] += removed[i];
            expectNear(channelOf(output, ch), expected, 2.0e-5f, makeup ? "make-up" : "band");
        }
    }
}

// Switching on between blocks crossfades the filtered block with its input; the next block is
// filtered through and through, and switching off fades back and then leaves the input alone.
TEST(InputFilters, SwitchingCrossfadesOverOneBlock)
{
    auto engine = makeFrameEngine(128, rate,
                                  [](auto& e)
                                  {
                                      configureFilters(e.getVTS(), false);
                                      setPlain(e.getVTS(), TapeParamIDs::inputFiltersOnOff, 0.0f);
                                  });
    const auto input = noise(1, 128 * 4, 0.5f, 3);
    std::vector<float> kept, removed;
    InputFiltersReference(300.0, 4000.0).run(channelOf(input, 0), kept, removed);
    const auto x = channelOf(input, 0);

    auto output = noise(2, 128 * 4, 0.5f, 3);
    setPlain(engine->getVTS(), TapeParamIDs::inputFiltersOnOff, 1.0f);
    juce::AudioBuffer<float> first(output.getArrayOfWritePointers(), 2, 0, 128);
    processInBlocks(*engine, first, 128);
    juce::AudioBuffer<float> second(output.getArrayOfWritePointers(), 2, 128, 128);
    processInBlocks(*engine, second, 128);
    setPlain(engine->getVTS(), TapeParamIDs::inputFiltersOnOff, 0.0f);
    juce::AudioBuffer<float> rest(output.getArrayOfWritePointers(), 2, 256, 256);
    processInBlocks(*engine, rest, 128);

    // What entered the chew stage's low-pass, block by block.
    const auto slice = [](const std::vector<float>& v, int start)
    { return std::vector<float>(v.begin() + start, v.begin() + start + 128); };
    std::vector<float> beforeLowPass = switchFade(slice(kept, 0), slice(x, 0), true);
    const auto append = [&beforeLowPass](const std::vector<float>& v)
    { beforeLowPass.insert(beforeLowPass.end(), v.begin(), v.end()); };
    append(slice(kept, 128));
    append(switchFade(slice(kept, 256), slice(x, 256), false));
    append(slice(x, 384));

    expectNear(channelOf(output, 0), throughChewLowPass(beforeLowPass, rate), 2.0e-5f, "switching");
}

// The high cut stays below 0.48 of the sample rate; the make-up delay follows the latency sum and
// holds the largest one any oversampling choice gives.
TEST(InputFilters, HighCutLimitAndMakeupDelay)
{
    auto limited = makeFrameEngine(64, 44100.0,
                                   [](auto& e)
                                   {
                                       setPlain(e.getVTS(), TapeParamIDs::inputFiltersOnOff, 1.0f);
                                       setPlain(e.getVTS(), TapeParamIDs::inputFilterHigh, 22000.0f);
                                   });
    EXPECT_FLOAT_EQ(limited->getInputFilters().getHighCut().getCutoff(), 0.48f * 44100.0f);

    auto engine = std::make_unique<VivaroriModelAudioProcessor>();
    auto& vts = engine->getVTS();
    setPlain(vts, TapeParamIDs::inputFiltersOnOff, 1.0f);
    setPlain(vts, TapeParamIDs::inputFilterMakeup, 1.0f);
    setPlain(vts, TapeParamIDs::compOnOff, 1.0f);
    engine->prepareToPlay(96000.0, 256);

    // The longest oversampler: 16x with linear-phase filters.
    setPlain(vts, TapeParamIDs::osFactor, 4.0f);
    setPlain(vts, TapeParamIDs::osMode, 1.0f);
    auto block = sine(2, 256, 440.0, 96000.0, 0.3f);
    processInBlocks(*engine, block, 256);

    EXPECT_GT(engine->getLatencyTotal(), 100.0f);
    EXPECT_EQ(engine->getInputFilters().getMakeupDelay(), engine->getLatencyTotal());
    EXPECT_GE((float)engine->getInputFilters().getMaximumMakeupDelay(), engine->getLatencyTotal() + 3.0f);
}

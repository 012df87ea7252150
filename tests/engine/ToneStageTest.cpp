/*
 * Checks the tone-control pieces in three ways. The shelf filter's first-order coefficients are
 * compared with fixed values and with its gains at 0 Hz and at half the sample rate. Each
 * preparation of the tone stage must reset every channel to flat, with ramps as long as the rate
 * gives. The tone and wow-and-flutter parameters must leave an engine's output unchanged bit for
 * bit.
 */
#include "EngineTestUtils.h"

#include "ToneControl.h"

TEST(ShelfFilter, CoefficientsOfTheBilinearShelf)
{
    struct Case
    {
        float low, high, fc, fs;
        float b0, b1, a1;
    };
    // Each row gives the expected b0, b1 and a1; a0 must always be 1. In the first row (b0 + b1) /
    // (1 + a1) = 0.115895 / 0.231789 = 0.5, the low gain, and (b0 - b1) / (1 - a1) = 3.536421 /
    // 1.768211 = 2.0, the high gain. Equal gains, as in the last row, give a plain gain of 0.25
    // with b1 and a1 at zero.
    const Case cases[] = {
        {0.5f, 2.0f, 1000.0f, 48000.0f, 1.826158f, -1.710263f, -0.768211f},
        {2.0f, 0.5f, 500.0f, 44100.0f, 0.526258f, -0.456237f, -0.964990f},
        {0.25f, 0.25f, 500.0f, 44100.0f, 0.25f, 0.0f, 0.0f},
    };

    for (const auto& c : cases)
    {
        velldsp::ShelfFilter<float> filter;
        filter.calcCoefs(c.low, c.high, c.fc, c.fs);
        EXPECT_NEAR(filter.getB0(), c.b0, 1.0e-5f) << c.low << " / " << c.high;
        EXPECT_NEAR(filter.getB1(), c.b1, 1.0e-5f) << c.low << " / " << c.high;
        EXPECT_EQ(filter.getA0(), 1.0f);
        EXPECT_NEAR(filter.getA1(), c.a1, 1.0e-5f) << c.low << " / " << c.high;

        // Gain at 0 Hz is the low gain, at half the sample rate the high gain.
        EXPECT_NEAR((filter.getB0() + filter.getB1()) / (1.0f + filter.getA1()), c.low, 1.0e-4f);
        EXPECT_NEAR((filter.getB0() - filter.getB1()) / (1.0f - filter.getA1()), c.high, 1.0e-4f);
    }
}

// Every preparation leaves each channel flat (an identity filter, unity gains, 500 Hz, 50 ms
// ramps, no state), also when it keeps fewer channels than before.
TEST(ToneStage, PreparesFlatChannels)
{
    struct Case
    {
        double rate;
        int channels;
        int rampSteps;
    };
    // rampSteps is the rate times 50 ms, e.g. 48000 × 0.05 = 2400. One stage is prepared in turn
    // with 2, 1 and 3 channels, so each later preparation must drop or add channels and still
    // reset the ones it keeps.
    const Case cases[] = {{48000.0, 2, 2400}, {44100.0, 1, 2205}, {96000.0, 3, 4800}};

    ToneStage stage;
    for (const auto& c : cases)
    {
        stage.prepare(c.rate, c.channels);
        ASSERT_EQ(stage.getNumChannels(), c.channels);
        EXPECT_EQ(stage.getSampleRate(), (float)c.rate);

        for (int ch = 0; ch < c.channels; ++ch)
        {
            const auto& filter = stage.getFilter(ch);
            EXPECT_EQ(filter.getB0(), 1.0f);
            EXPECT_EQ(filter.getB1(), 0.0f);
            EXPECT_EQ(filter.getA0(), 1.0f);
            EXPECT_EQ(filter.getA1(), 0.0f);
            // Both state values must be zero, so nothing from an earlier preparation carries over.
            EXPECT_EQ(filter.getState(), std::vector<float>({0.0f, 0.0f}));
            EXPECT_EQ(stage.getLowGain(ch).getCurrentValue(), 1.0f);
            EXPECT_EQ(stage.getHighGain(ch).getCurrentValue(), 1.0f);
            EXPECT_EQ(stage.getTransitionFrequency(ch).getCurrentValue(), 500.0f);

            // A new target is reached after exactly the ramp's steps.
            auto gain = stage.getLowGain(ch);
            // gain is a copy, since auto drops the reference, so moving its target leaves the
            // stage's own smoother flat for the next case.
            gain.setTargetValue(2.0f);
            // After rampSteps − 1 skips the value must still be moving, and after one more it must
            // have arrived; this pins the ramp to exactly rampSteps.
            gain.skip(c.rampSteps - 1);
            EXPECT_TRUE(gain.isSmoothing());
            gain.skip(1);
            EXPECT_FALSE(gain.isSmoothing());
        }
    }
}

// Tone and wow-and-flutter stages are built and prepared, but no value of their parameters
// reaches the sound.
TEST(ToneAndWowFlutter, TheirParametersNeverChangeTheSound)
{
    // Each render builds a new engine, so the two runs start from the same state and differ only
    // in the parameters set before preparing.
    const auto render = [](bool moveParameters)
    {
        auto engine = std::make_unique<VivaroriModelAudioProcessor>();
        auto& vts = engine->getVTS();
        if (moveParameters)
        {
            const std::pair<const char*, float> values[] = {
                {TapeParamIDs::toneOnOff, 1.0f},    {TapeParamIDs::toneBass, -0.8f},
                {TapeParamIDs::toneTreble, 0.9f},   {TapeParamIDs::toneTransitionFreq, 2500.0f},
                {TapeParamIDs::flutterOnOff, 1.0f}, {TapeParamIDs::flutterRate, 0.9f},
                {TapeParamIDs::flutterDepth, 1.0f}, {TapeParamIDs::wowRate, 0.7f},
                {TapeParamIDs::wowDepth, 1.0f},     {TapeParamIDs::wowVariance, 0.6f},
                {TapeParamIDs::wowDrift, 0.8f},
            };
            for (const auto& [id, value] : values)
                EngineTest::setPlain(vts, id, value);
        }
        engine->prepareToPlay(48000.0, 256);
        // 20 blocks of 256 samples of a 220 Hz sine at amplitude 0.5 in 2 channels, processed in
        // place.
        auto signal = EngineTest::sine(2, 256 * 20, 220.0, 48000.0, 0.5f);
        EngineTest::processInBlocks(*engine, signal, 256);
        return signal;
    };

    const auto still = render(false);
    const auto moved = render(true);
    // Compared with exact equality, so any effect of these parameters, however small, fails the
    // test.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < still.getNumSamples(); ++i)
            ASSERT_EQ(still.getSample(ch, i), moved.getSample(ch, i)) << i;
}

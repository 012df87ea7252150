/*
 * Checks the stereo balance, make-up and mid/side stage in isolation, with hysteresis and loss
 * switched off. Steady inputs of 0.5 left and −0.25 right make gains, swaps and sums readable in
 * the settled output. Each case checks the last sample of the run. The tests also check the fade
 * from zero gain at start-up, the dip to silence when the mode changes, and that a mono layout is
 * left to the chew low-pass alone.
 */
#include "EngineTestUtils.h"

using namespace EngineTest;

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 480;

/** An engine without latency whose output shows the mid/side stage alone. */
std::unique_ptr<VivaroriModelAudioProcessor> makeStereoStageEngine(int channels, float balance, bool makeup,
                                                                   bool midSide)
{
    auto engine = std::make_unique<VivaroriModelAudioProcessor>();
    auto& vts = engine->getVTS();
    setPlain(vts, TapeParamIDs::hystOnOff, 0.0f);
    setPlain(vts, TapeParamIDs::lossOnOff, 0.0f);
    setPlain(vts, TapeParamIDs::stereoBalance, balance);
    setPlain(vts, TapeParamIDs::stereoMakeup, makeup ? 1.0f : 0.0f);
    setPlain(vts, TapeParamIDs::midSide, midSide ? 1.0f : 0.0f);
    engine->prepareToPlay(rate, blockSize);
    // After the layout changes, prepareToPlay runs again so that the engine is prepared for one
    // channel.
    if (channels == 1)
    {
        juce::AudioProcessor::BusesLayout mono;
        mono.inputBuses.add(juce::AudioChannelSet::mono());
        mono.outputBuses.add(juce::AudioChannelSet::mono());
        engine->setBusesLayout(mono);
        engine->prepareToPlay(rate, blockSize);
    }
    return engine;
}

/** Left 0.5, right -0.25: distinct channels, so swaps and sums show. */
juce::AudioBuffer<float> stereoInput(int channels, int numSamples)
{
    juce::AudioBuffer<float> b(channels, numSamples);
    juce::FloatVectorOperations::fill(b.getWritePointer(0), 0.5f, numSamples);
    if (channels > 1)
        juce::FloatVectorOperations::fill(b.getWritePointer(1), -0.25f, numSamples);
    return b;
}
} // namespace

TEST(MidSide, BalanceMakeupAndModes)
{
    struct Case
    {
        const char* name;
        float balance;
        bool makeup, midSide;
        float left, right; // settled output for inputs 0.5 and -0.25
    };
    // up6 ≈ 1.995 is +6 dB. Balance 1 without make-up raises the left channel to ≈ 0.998 and
    // lowers the right to ≈ −0.125; make-up on restores 0.5 and −0.25.
    const float up6 = std::pow(10.0f, 6.0f / 20.0f);
    const Case cases[] = {
        {"balance 0, makeup on", 0.0f, true, false, 0.5f, -0.25f},
        {"balance 1, makeup off", 1.0f, false, false, 0.5f * up6, -0.25f / up6},
        {"balance 1, makeup on", 1.0f, true, false, 0.5f, -0.25f},
        {"mid/side, transparent", 0.0f, true, true, 0.5f, -0.25f},
        {"mid/side, balance cancelled", -0.7f, true, true, 0.5f, -0.25f},
    };

    for (const auto& c : cases)
    {
        auto engine = makeStereoStageEngine(2, c.balance, c.makeup, c.midSide);
        // 24000 samples are half a second at 48 kHz, 50 blocks of 480, long enough for the gains
        // to settle before the last sample is read.
        auto signal = stereoInput(2, 24000);
        processInBlocks(*engine, signal, blockSize);
        EXPECT_NEAR(signal.getSample(0, 23999), c.left, 1.0e-5f) << c.name;
        EXPECT_NEAR(signal.getSample(1, 23999), c.right, 1.0e-5f) << c.name;
        // The gains start at 0: the first samples fade in.
        EXPECT_LT(std::abs(signal.getSample(0, 0)), 1.0e-3f) << c.name;
    }
}

TEST(MidSide, ModeChangeFadesThroughSilence)
{
    auto engine = makeStereoStageEngine(2, 0.0f, true, false);
    // 9600 samples (20 blocks) let the start-up fade finish, so the later mode change starts from
    // steady gains.
    auto settle = stereoInput(2, 9600);
    processInBlocks(*engine, settle, blockSize);

    setPlain(engine->getVTS(), TapeParamIDs::midSide, 1.0f);
    auto change = stereoInput(2, 9600);
    processInBlocks(*engine, change, blockSize);

    // The fade-out reaches silence after 0.04 s (1920 samples) and comes back transparent.
    EXPECT_NEAR(change.getSample(0, 1919), 0.0f, 1.0e-3f);
    EXPECT_NEAR(change.getSample(0, 9599), 0.5f, 1.0e-5f);
    EXPECT_NEAR(change.getSample(1, 9599), -0.25f, 1.0e-5f);
}

TEST(MidSide, MonoIsUntouched)
{
    auto engine = makeStereoStageEngine(1, 1.0f, false, true);
    auto signal = stereoInput(1, 960);
    processInBlocks(*engine, signal, blockSize);
    // Balance 1 and mid/side are both set, yet the expected output is the chew low-pass of the
    // input alone.
    const auto expected = throughChewLowPass(std::vector<float>(960, 0.5f), rate, true);
    for (int i = 0; i < 960; ++i)
        ASSERT_FLOAT_EQ(signal.getSample(0, i), expected[(size_t)i]);
}

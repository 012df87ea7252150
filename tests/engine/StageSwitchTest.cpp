#include "EngineTestUtils.h"

#include "StageSwitch.h"

namespace
{
// A stage that doubles its input, switched by an engine switch that no engine stage uses yet.
struct SwitchedDoubler
{
    std::unique_ptr<VivaroriModelAudioProcessor> engine = std::make_unique<VivaroriModelAudioProcessor>();
    StageSwitch stageSwitch{engine->getVTS(), TapeParamIDs::compOnOff};

    void setSwitch(bool on)
    {
        EngineTest::setPlain(engine->getVTS(), TapeParamIDs::compOnOff, on ? 1.0f : 0.0f);
    }

    /** Runs one block of the given samples (one channel) and returns the output. */
    std::vector<float> run(std::vector<float> samples)
    {
        float* channel = samples.data();
        juce::AudioBuffer<float> buffer(&channel, 1, (int)samples.size());
        stageSwitch.process(buffer, [](juce::AudioBuffer<float>& b) { b.applyGain(2.0f); });
        return samples;
    }
};

const std::vector<float> input{1.0f, -2.0f, 4.0f, 8.0f};
} // namespace

TEST(StageSwitch, CrossfadesOverTheBlockInWhichTheChangeIsSeen)
{
    struct Case
    {
        bool from, to;
        std::vector<float> expected; // processed gains 0, .25, .5, .75 fading in; 1, .75, .5, .25 fading out
    };
    const Case cases[] = {
        {false, true, {1.0f, -2.5f, 6.0f, 14.0f}},
        {true, false, {2.0f, -3.5f, 6.0f, 10.0f}},
    };

    for (const auto& c : cases)
    {
        SwitchedDoubler stage;
        stage.setSwitch(c.from);
        stage.stageSwitch.prepare(1, 4);
        EXPECT_EQ(stage.run(input), c.from ? std::vector<float>({2.0f, -4.0f, 8.0f, 16.0f}) : input);

        stage.setSwitch(c.to);
        EXPECT_EQ(stage.run(input), c.expected);
        EXPECT_FALSE(stage.stageSwitch.isCrossfadePending());

        const auto steady = c.to ? std::vector<float>({2.0f, -4.0f, 8.0f, 16.0f}) : input;
        EXPECT_EQ(stage.run(input), steady);
    }
}

TEST(StageSwitch, EdgeCases)
{
    {
        // On before prepare: the first block is processed at full gain.
        SwitchedDoubler stage;
        stage.setSwitch(true);
        stage.stageSwitch.prepare(1, 4);
        EXPECT_EQ(stage.run(input), std::vector<float>({2.0f, -4.0f, 8.0f, 16.0f}));
    }
    {
        // Off and on again between two blocks: nothing happens.
        SwitchedDoubler stage;
        stage.setSwitch(true);
        stage.stageSwitch.prepare(1, 4);
        stage.setSwitch(false);
        stage.setSwitch(true);
        EXPECT_EQ(stage.run(input), std::vector<float>({2.0f, -4.0f, 8.0f, 16.0f}));
    }
    {
        // A block of 0 samples at a change only settles the remembered state.
        SwitchedDoubler stage;
        stage.stageSwitch.prepare(1, 4);
        stage.setSwitch(true);
        EXPECT_TRUE(stage.run({}).empty());
        EXPECT_TRUE(stage.stageSwitch.getRememberedState());
        EXPECT_FALSE(stage.stageSwitch.isCrossfadePending());
        EXPECT_EQ(stage.run(input), std::vector<float>({2.0f, -4.0f, 8.0f, 16.0f}));
    }
}

// Switching the hysteresis off: the block in which it is seen fades out, later blocks pass the input
// untouched.
TEST(StageSwitch, HysteresisSwitchedOffPassesInputUnchanged)
{
    auto engine = std::make_unique<VivaroriModelAudioProcessor>();
    EngineTest::setPlain(engine->getVTS(), TapeParamIDs::lossOnOff, 0.0f);
    engine->prepareToPlay(48000.0, 256);
    auto signal = EngineTest::sine(2, 256 * 40, 440.0, 48000.0, 0.5f);
    EngineTest::processInBlocks(*engine, signal, 256);

    EngineTest::setPlain(engine->getVTS(), TapeParamIDs::hystOnOff, 0.0f);
    auto fadeBlock = EngineTest::sine(2, 256, 440.0, 48000.0, 0.5f);
    EngineTest::processInBlocks(*engine, fadeBlock, 256);
    EXPECT_EQ(engine->getLatencySamples(), 0);

    // Only the chew stage's low-pass is left; its memory of the fade block lasts a few samples.
    const auto original = EngineTest::sine(2, 256, 440.0, 48000.0, 0.5f);
    auto passBlock = original;
    EngineTest::processInBlocks(*engine, passBlock, 256);
    for (int ch = 0; ch < 2; ++ch)
    {
        const auto* in = original.getReadPointer(ch);
        const auto expected = EngineTest::throughChewLowPass(std::vector<float>(in, in + 256), 48000.0);
        for (int i = 64; i < 256; ++i)
            ASSERT_NEAR(passBlock.getSample(ch, i), expected[(size_t)i], 1.0e-5f);
    }
}

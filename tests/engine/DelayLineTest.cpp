#include <gtest/gtest.h>

#include "velldsp_buffers/Buffer.h"
#include "velldsp_dsp_utils/DelayLine.h"

#include <vector>

namespace
{
using Fifth = velldsp::DelayLine<float, velldsp::DelayLineInterpolationTypes::Lagrange5th, float>;
using Third = velldsp::DelayLine<float, velldsp::DelayLineInterpolationTypes::Lagrange3rd, float>;

/** Pushes a ramp 1, 2, 3, ... through the line at a fixed delay and returns what comes out. */
template <typename Line> std::vector<float> runRamp(Line& line, float delay, int numSamples)
{
    line.setDelay(delay);
    std::vector<float> out;
    for (int i = 0; i < numSamples; ++i)
    {
        line.pushSample(0, (float)(i + 1));
        out.push_back(line.popSample(0));
    }
    return out;
}

template <typename Line> void prepareOneChannel(Line& line)
{
    line.prepare({48000.0, 64, 1});
}
} // namespace

// Lagrange interpolation reproduces a straight line exactly: a ramp comes out shifted by the delay.
TEST(DelayLine, FractionalDelaysOfARamp)
{
    struct Case
    {
        float delay;
        bool fifthOrder;
    };
    const Case cases[] = {{0.0f, true},  {1.0f, true},   {2.5f, true}, {7.25f, true},
                          {0.0f, false}, {1.25f, false}, {3.5f, false}};

    for (const auto& c : cases)
    {
        Fifth fifth(64);
        Third third(64);
        prepareOneChannel(fifth);
        prepareOneChannel(third);
        const auto out = c.fifthOrder ? runRamp(fifth, c.delay, 40) : runRamp(third, c.delay, 40);
        for (int i = 20; i < 40; ++i)
            ASSERT_NEAR(out[(size_t)i], (float)(i + 1) - c.delay, 1.0e-4f)
                << c.delay << (c.fifthOrder ? " fifth" : " third");
    }
}

TEST(DelayLine, ClampsDelaysWithinItsStorage)
{
    Fifth line(16);
    prepareOneChannel(line);

    line.setDelay(-3.0f);
    EXPECT_EQ(line.getDelay(), 0.0f);
    line.setDelay(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(line.getDelay(), 0.0f);

    // At and beyond the maximum the whole interpolation window still lies in the ring (ASan checks the
    // reads).
    for (const auto delay : {16.0f, 15.5f, 1000.0f})
    {
        const auto out = runRamp(line, delay, 100);
        EXPECT_LE(line.getDelay(), 16.0f);
        EXPECT_NEAR(out.back(), 100.0f - line.getDelay(), 1.0e-3f) << delay;
    }
}

// A line whose maximum shrinks limits the delay it already had, so that reads stay in the new storage.
TEST(DelayLine, NewMaximumTakesEffectAtPrepare)
{
    Fifth line(1000);
    prepareOneChannel(line);
    line.setDelay(700.0f);

    line.setMaximumDelayInSamples(20);
    prepareOneChannel(line);
    EXPECT_LE(line.getDelay(), 20.0f);
    const auto limited = line.getDelay();
    EXPECT_NEAR(runRamp(line, limited, 200).back(), 200.0f - limited, 1.0e-3f);
    EXPECT_NEAR(runRamp(line, 9.5f, 200).back(), 200.0f - 9.5f, 1.0e-3f);

    line.setMaximumDelayInSamples(5000);
    prepareOneChannel(line);
    EXPECT_NEAR(runRamp(line, 4000.0f, 4500).back(), 500.0f, 1.0e-3f);
}

// Block processing and pushing without output give exactly what one push and one pop per sample give,
// across the wrap of the ring and whatever the block lengths.
TEST(DelayLine, BlockCallsMatchSampleBySampleCalls)
{
    struct Case
    {
        float delay;
        bool fifthOrder;
    };
    const Case cases[] = {{0.0f, true},  {2.5f, true},   {17.3f, true},
                          {0.0f, false}, {1.25f, false}, {9.9f, false}};

    auto run = [](auto& bySample, auto& byBlock, float delay)
    {
        prepareOneChannel(bySample);
        prepareOneChannel(byBlock);
        bySample.setDelay(delay);
        byBlock.setDelay(delay);

        juce::Random random(7);
        const int blockLengths[] = {1, 37, 64, 5, 90, 64, 3, 128};
        for (int round = 0; round < 4; ++round)
            for (size_t b = 0; b < std::size(blockLengths); ++b)
            {
                std::vector<float> block((size_t)blockLengths[b]);
                for (auto& x : block)
                    x = random.nextFloat() - 0.5f;

                std::vector<float> expected;
                for (const auto x : block)
                {
                    bySample.pushSample(0, x);
                    expected.push_back(bySample.popSample(0));
                }

                // Every third block is pushed without output: the next ones must not notice.
                if (b % 3 == 2)
                {
                    byBlock.pushWithoutOutput(0, block.data(), (int)block.size());
                    continue;
                }
                byBlock.process(0, block.data(), (int)block.size());
                ASSERT_EQ(block, expected) << "delay " << delay << ", round " << round << ", block " << b;
            }
    };

    for (const auto& c : cases)
    {
        if (c.fifthOrder)
        {
            Fifth bySample(60), byBlock(60);
            run(bySample, byBlock, c.delay);
        }
        else
        {
            Third bySample(60), byBlock(60);
            run(bySample, byBlock, c.delay);
        }
    }
}

TEST(DelayLine, ResetAndPrepareForgetOldSamples)
{
    Fifth line(64);
    prepareOneChannel(line);
    runRamp(line, 3.0f, 50);

    line.reset();
    auto afterReset = runRamp(line, 3.0f, 3);
    EXPECT_EQ(afterReset, std::vector<float>({0.0f, 0.0f, 0.0f}));

    // A second reset forgets what came after the first, all around the storage.
    runRamp(line, 3.0f, 500);
    line.reset();
    EXPECT_EQ(runRamp(line, 3.0f, 3), std::vector<float>({0.0f, 0.0f, 0.0f}));

    runRamp(line, 3.0f, 50);
    prepareOneChannel(line);
    EXPECT_EQ(runRamp(line, 3.0f, 3), std::vector<float>({0.0f, 0.0f, 0.0f}));
}

TEST(SampleBuffer, SizesAndClearing)
{
    velldsp::Buffer<float> buffer;
    buffer.setMaxSize(2, 10);
    EXPECT_EQ(buffer.getNumChannels(), 2);
    EXPECT_EQ(buffer.getNumSamples(), 10);
    EXPECT_TRUE(buffer.isClear());
    EXPECT_EQ(buffer.getReadPointer(1) - buffer.getReadPointer(0), 12);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(buffer.getReadPointer(0)) % 16, 0u);

    buffer.setMaxSize(0, 5);
    EXPECT_EQ(buffer.getNumChannels(), 1);
    buffer.setMaxSize(3, 0);
    EXPECT_EQ(buffer.getNumChannels(), 3);
    EXPECT_EQ(buffer.getNumSamples(), 0);

    // Growing the size in use zeroes only the new samples.
    buffer.setMaxSize(4, 16);
    buffer.setCurrentSize(2, 10);
    for (int ch = 0; ch < 2; ++ch)
        std::fill(buffer.getWritePointer(ch), buffer.getWritePointer(ch) + 16, 7.0f);
    EXPECT_FALSE(buffer.isClear());
    buffer.setCurrentSize(3, 16);
    EXPECT_EQ(buffer.getReadPointer(0)[9], 7.0f);
    EXPECT_EQ(buffer.getReadPointer(0)[10], 0.0f);
    EXPECT_EQ(buffer.getReadPointer(2)[0], 0.0f);

    // Sizes beyond the maxima are held to them.
    buffer.setCurrentSize(40, 1000);
    EXPECT_EQ(buffer.getNumChannels(), 4);
    EXPECT_EQ(buffer.getNumSamples(), 16);

    buffer.clear();
    EXPECT_TRUE(buffer.isClear());
    EXPECT_EQ(buffer.getReadPointer(1)[3], 0.0f);
}

#include <gtest/gtest.h>

#include "TapeColourTestUtils.h"
#include "velldsp_filters/FIRFilter.h"

namespace
{
std::vector<float> randomTaps(int order, juce::int64 seed)
{
    juce::Random rand(seed);
    std::vector<float> taps((size_t)order);
    for (auto& t : taps)
        t = 2.0f * rand.nextFloat() - 1.0f;
    return taps;
}

/** Direct convolution of one channel, in double precision. */
std::vector<float> convolve(const std::vector<float>& taps, const float* x, int numSamples)
{
    std::vector<float> y((size_t)numSamples);
    for (int n = 0; n < numSamples; ++n)
    {
        double sum = 0.0;
        for (int k = 0; k < (int)taps.size() && k <= n; ++k)
            sum += (double)taps[(size_t)k] * (double)x[n - k];
        y[(size_t)n] = (float)sum;
    }
    return y;
}

velldsp::FIRFilter<float> makeFilter(const std::vector<float>& taps, int numChannels)
{
    velldsp::FIRFilter<float> fir;
    fir.setOrder((int)taps.size());
    fir.prepare(numChannels);
    fir.setCoefs(taps.data());
    return fir;
}
} // namespace

TEST(FIRFilter, MatchesDirectConvolutionForManyOrders)
{
    constexpr int numSamples = 700;

    for (int order : {1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 64, 69, 139, 278})
    {
        SCOPED_TRACE(order);
        const auto taps = randomTaps(order, order);
        auto fir = makeFilter(taps, 2);
        auto buffer = makeNoise(2, numSamples, 7);
        const auto input = buffer;

        // Odd block sizes end the filter's chunks in the middle of blocks.
        processInBlocks(buffer, 37,
                        [&](auto& block)
                        { fir.processBlock(block.getArrayOfWritePointers(), 2, block.getNumSamples()); });

        for (int ch = 0; ch < 2; ++ch)
        {
            const auto expected = convolve(taps, input.getReadPointer(ch), numSamples);
            for (int n = 0; n < numSamples; ++n)
                ASSERT_NEAR(buffer.getSample(ch, n), expected[(size_t)n], 1.0e-4f)
                    << "channel " << ch << " sample " << n;
        }
    }
}

TEST(FIRFilter, ImpulseGivesTheTapsAndPaddingTakesNoPart)
{
    const std::vector<float> taps{0.5f, -0.25f, 0.125f, 1.0f, -1.0f};
    auto fir = makeFilter(taps, 1);
    EXPECT_EQ(fir.getPaddedOrder(), 8);

    std::vector<float> x(12, 0.0f);
    x[0] = 1.0f;
    auto* channel = x.data();
    fir.processBlock(&channel, 1, (int)x.size());

    for (size_t n = 0; n < x.size(); ++n)
        EXPECT_FLOAT_EQ(x[n], n < taps.size() ? taps[n] : 0.0f) << n;
}

// The lanes of the four-lane dot product add in neighbouring pairs with every instruction set (SSE2,
// SSE4.1, NEON), so the output does not change with the target. In float, 1e8 + 1 rounds to 1e8:
// the four products 1e8, 1, -1e8, 1 sum to 0 in that order, to 2 or 1 in others.
TEST(FIRFilter, LanesAddInNeighbouringPairs)
{
    auto fir = makeFilter({1.0f, 1.0f, 1.0f, 1.0f}, 1);
    std::vector<float> x{1.0f, -1.0e8f, 1.0f, 1.0e8f}; // the newest input meets the first tap
    auto* channel = x.data();
    fir.processBlock(&channel, 1, (int)x.size());
    EXPECT_EQ(x[3], 0.0f);
}

TEST(FIRFilter, HistoryOnlyStepKeepsTheFilterCurrent)
{
    const auto taps = randomTaps(69, 3);
    auto reference = makeFilter(taps, 1);
    auto stepped = makeFilter(taps, 1);

    auto input = makeNoise(1, 300, 11);
    auto expected = input;
    reference.processBlock(expected.getArrayOfWritePointers(), 1, 300);

    auto output = input;
    stepped.processBlockBypassed(output.getArrayOfReadPointers(), 1, 150);
    auto* second = output.getWritePointer(0) + 150;
    stepped.processBlock(&second, 1, 150);

    for (int n = 150; n < 300; ++n)
        ASSERT_NEAR(output.getSample(0, n), expected.getSample(0, n), 1.0e-5f) << n;
}

TEST(FIRFilter, AddingAChannelKeepsTheExistingOne)
{
    const auto taps = randomTaps(64, 5);
    auto grown = makeFilter(taps, 1);
    auto reference = makeFilter(taps, 1);

    auto first = makeNoise(1, 100, 1);
    auto firstCopy = first;
    grown.processBlock(first.getArrayOfWritePointers(), 1, 100);
    reference.processBlock(firstCopy.getArrayOfWritePointers(), 1, 100);

    grown.prepare(2);
    ASSERT_EQ(grown.getNumChannels(), 2);

    auto next = makeNoise(2, 100, 2);
    auto expected = next;
    grown.processBlock(next.getArrayOfWritePointers(), 2, 100);
    reference.processBlock(expected.getArrayOfWritePointers(), 1, 100);

    const auto freshChannel = convolve(taps, expected.getReadPointer(1), 100);
    for (int n = 0; n < 100; ++n)
    {
        ASSERT_NEAR(next.getSample(0, n), expected.getSample(0, n), 1.0e-5f);
        ASSERT_NEAR(next.getSample(1, n), freshChannel[(size_t)n], 1.0e-4f);
    }
}

// Shrinking the order (a preparation at 96 kHz followed by one at 48 kHz) used to keep write
// indices that lie beyond the new history.
TEST(FIRFilter, OrderChangeClearsHistoriesAndIndices)
{
    const auto longTaps = randomTaps(139, 8);
    const auto shortTaps = randomTaps(69, 9);

    auto fir = makeFilter(longTaps, 2);
    auto warmUp = makeNoise(2, 100, 4); // leaves the write index near the end of the long history
    fir.processBlock(warmUp.getArrayOfWritePointers(), 2, 100);

    fir.setOrder(69);
    fir.prepare(2);
    fir.setCoefs(shortTaps.data());

    auto buffer = makeNoise(2, 500, 6);
    const auto input = buffer;
    fir.processBlock(buffer.getArrayOfWritePointers(), 2, 500);

    for (int ch = 0; ch < 2; ++ch)
    {
        const auto expected = convolve(shortTaps, input.getReadPointer(ch), 500);
        for (int n = 0; n < 500; ++n)
            ASSERT_NEAR(buffer.getSample(ch, n), expected[(size_t)n], 1.0e-4f);
    }
}

TEST(FIRFilter, EdgeCasesAreHarmless)
{
    velldsp::FIRFilter<float> fir; // order 0: no taps, silence out
    auto buffer = makeNoise(3, 16, 1);
    fir.processBlock(buffer.getArrayOfWritePointers(), 3, 16);
    EXPECT_EQ(buffer.getMagnitude(0, 0, 16), 0.0f);
    EXPECT_GT(buffer.getMagnitude(1, 0, 16), 0.0f) << "channels beyond the prepared count are left alone";

    const auto taps = randomTaps(8, 2);
    auto single = makeFilter(taps, 1);
    single.processBlock(buffer.getArrayOfWritePointers(), 3, 0);
    single.processBlock(buffer.getArrayOfWritePointers(), 3, 16);
    EXPECT_TRUE(allFinite(buffer));
}

// Outputs do not depend on how the input is cut into blocks, to the bit: blocks shorter and longer than
// the filter's chunk, odd lengths, single samples, and history-only steps in between.
TEST(FIRFilter, BlockLengthsDoNotChangeTheOutput)
{
    constexpr int numSamples = 1500;
    const std::vector<std::vector<int>> patterns{{numSamples},       {1},          {2, 3},        {37},
                                                 {127, 1, 128, 129}, {300, 7, 64}, {513, 2, 1000}};

    for (int order : {1, 5, 69, 139, 278})
    {
        SCOPED_TRACE(order);
        const auto taps = randomTaps(order, 40 + order);
        const auto input = makeNoise(2, numSamples, 12);

        std::vector<juce::AudioBuffer<float>> outputs;
        for (const auto& lengths : patterns)
        {
            auto fir = makeFilter(taps, 2);
            auto buffer = input;
            for (int start = 0, b = 0; start < numSamples; ++b)
            {
                const auto length = std::min(lengths[(size_t)b % lengths.size()], numSamples - start);
                float* channels[] = {buffer.getWritePointer(0, start), buffer.getWritePointer(1, start)};
                fir.processBlock(channels, 2, length);
                start += length;
            }
            outputs.push_back(buffer);
        }

        for (size_t p = 1; p < outputs.size(); ++p)
            for (int ch = 0; ch < 2; ++ch)
                for (int n = 0; n < numSamples; ++n)
                    ASSERT_EQ(outputs[p].getSample(ch, n), outputs[0].getSample(ch, n))
                        << "pattern " << p << ", channel " << ch << ", sample " << n;
    }
}

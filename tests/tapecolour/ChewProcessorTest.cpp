/*
 * Tests ChewProcessor and its DegradeFilter low-pass. For the filter it checks the -3 dB cutoff,
 * the geometric glide, stability above Nyquist and paired processing. For the processor it checks
 * the clean and crinkled stretches that follow the DROPS mapping, the DROPS 0 and full-frequency
 * extremes, splitting into sub-block calls, and running without allocation. A ChewFixture's
 * processor reads the parameters of its own EngineParameterHost; tests set them with setPlain,
 * then seed, then prepare.
 */
#include <gtest/gtest.h>

#include "ChewProcessor.h"
#include "TapeColourTestUtils.h"

#include <cmath>

namespace
{
// The size the stretch schedule counts in; the stretch test feeds processShortBlock blocks of
// exactly this many samples.
constexpr int subBlock = ChewProcessor::maxSubBlockSize;

float highFreqAt(double rate)
{
    // The top cutoff: 22 kHz, capped at 0.49 of the rate. That is 21609 Hz at 44.1 kHz, 22000 Hz
    // at 48 kHz and 3920 Hz at 8 kHz.
    return juce::jmin(22000.0f, 0.49f * (float)rate);
}

struct ChewFixture : public ::testing::Test
{
    EngineParameterHost host;
    ChewProcessor chew{host.vts};

    /** The product's mapping of DROPS: frequency DROPS, depth half of it, no variance. */
    void setDrops(float drops)
    {
        host.setPlain(TapeParamIDs::chewFreq, drops);
        // DROPS 0.4, for example, sets frequency 0.4 and depth 0.2.
        host.setPlain(TapeParamIDs::chewDepth, 0.5f * drops);
        host.setPlain(TapeParamIDs::chewVariance, 0.0f);
    }
};

/** Steady-state gain of a filter for a sine, measured after the filter has settled. */
float sineGain(DegradeFilter& filter, double freq, double rate)
{
    // A tenth of a second to settle and a tenth to measure; for a unit sine, the peak over the
    // measured part is the gain.
    const int settle = (int)rate / 10;
    const int measure = (int)rate / 10;
    std::vector<float> x((size_t)(settle + measure));
    for (size_t n = 0; n < x.size(); ++n)
        x[n] = (float)std::sin(juce::MathConstants<double>::twoPi * freq * (double)n / rate);

    filter.processBlock(x.data(), (int)x.size());

    float peak = 0.0f;
    for (int n = settle; n < settle + measure; ++n)
        peak = juce::jmax(peak, std::abs(x[(size_t)n]));
    return peak;
}
} // namespace

TEST(DegradeFilter, CutoffIsTheMinus3dBPointAndDCPasses)
{
    struct Case
    {
        double rate;
        float cutoff;
    };

    for (const auto c : {Case{44100.0, 200.0f}, Case{44100.0, 5000.0f}, Case{44100.0, highFreqAt(44100.0)},
                         Case{96000.0, 12000.0f}})
    {
        SCOPED_TRACE(c.cutoff);
        DegradeFilter filter;
        // Setting the cutoff before reset starts the filter at it with no glide, as the isGliding
        // check confirms.
        filter.setFreq(c.cutoff);
        filter.reset((float)c.rate, 100);
        EXPECT_FALSE(filter.isGliding());
        // The -3 dB point is a gain of sqrt(0.5), about 0.707.
        EXPECT_NEAR(sineGain(filter, c.cutoff, c.rate), std::sqrt(0.5f), 0.01f);

        // A reset with no ramp argument also has to let a 0.25 DC level through to within 1e-4
        // after 0.1 s.
        filter.reset((float)c.rate);
        std::vector<float> dc((size_t)c.rate / 10, 0.25f);
        filter.processBlock(dc.data(), (int)dc.size());
        EXPECT_NEAR(dc.back(), 0.25f, 1.0e-4f);
    }
}

TEST(DegradeFilter, CutoffGlidesGeometricallyOverTheRampLength)
{
    DegradeFilter filter;
    // The ramp is 960 samples: from 20 kHz at reset to 5 kHz, halfway is sqrt(20000 × 5000) =
    // 10000 Hz.
    filter.reset(48000.0f, 960);
    EXPECT_EQ(filter.getCurrentFreq(), 20000.0f);

    filter.setFreq(5000.0f);
    std::vector<float> x(480, 0.0f);
    filter.processBlock(x.data(), 480);
    EXPECT_NEAR(filter.getCurrentFreq(), 10000.0f, 1.0f)
        << "halfway on a geometric glide is the geometric mean";

    filter.processBlock(x.data(), 480);
    EXPECT_FALSE(filter.isGliding());
    EXPECT_EQ(filter.getCurrentFreq(), 5000.0f);
}

// Cutoffs at or above Nyquist (a crinkle at 8 kHz asks for more than 0.49 fs) would make the
// filter unstable; they are held below it.
TEST(DegradeFilter, CutoffsAboveNyquistStayStable)
{
    DegradeFilter filter;
    // The rate is 8 kHz, so Nyquist is 4 kHz and 30 kHz is far above it; finite output below 1 in
    // magnitude shows the cutoff was held.
    filter.setFreq(30000.0f);
    filter.reset(8000.0f, 10);
    auto noise = makeNoise(1, 8000, 3);
    filter.processBlock(noise.getWritePointer(0), 8000);
    EXPECT_TRUE(allFinite(noise));
    EXPECT_LT(noise.getMagnitude(0, 0, 8000), 1.0f);
}

// The schedule alternates clean and crinkled stretches whose lengths follow the DROPS value;
// a switch always falls on a 64-sample boundary, counted from the sub-block in which the stretch began.
TEST_F(ChewFixture, StretchLengthsFollowDrops)
{
    constexpr double rate = 44100.0;

    for (const auto drops : {0.2f, 0.5f, 0.9f})
    {
        SCOPED_TRACE(drops);
        setDrops(drops);
        chew.setRandomSeed(1234);
        chew.prepare(rate, 512, 2);

        // The bounds the test expects for drawn lengths. At DROPS 0.5, m ≈ 0.933, so lower ≈ 2953
        // samples, clean stretches stay below about 6318 and crinkles below about 4278.
        const auto m = std::pow((double)drops, 0.1);
        const auto depth = 0.5 * drops;
        const auto u0 = 0.8 * depth + 0.2;
        const auto u1 = 0.01 * depth + 0.001;
        const auto lower = (int)(rate * (1.0 - m));
        const auto cleanUpper = (int)(rate * (2.0 - 1.99 * m));
        const auto crinkleUpper = (int)(rate * (u0 + (1.0 - m) - (u0 - u1) * m));

        int cleanStretches = 0, crinkles = 0;
        int stretch = chew.getStretchLength();
        bool crinkled = chew.isInCrinkle();
        int samplesInStretch = 0;
        EXPECT_FALSE(crinkled);
        EXPECT_GE(stretch, lower);
        EXPECT_LT(stretch, cleanUpper);

        auto noise = makeNoise(2, (int)(20.0 * rate), 5);
        auto* const* channels = noise.getArrayOfWritePointers();

        // Only whole sub-blocks are processed; any remainder shorter than one is left out.
        for (int start = 0; start + subBlock <= noise.getNumSamples(); start += subBlock)
        {
            // The block views the noise buffer at this offset, so processing writes into it.
            juce::AudioBuffer<float> block(channels, 2, start, subBlock);
            chew.processShortBlock(block);

            // A switch can only be seen between sub-blocks, so a stretch is counted in whole
            // sub-blocks.
            if (chew.isInCrinkle() == crinkled)
            {
                samplesInStretch += subBlock;
                continue;
            }

            // The stretch that just ended lasted its drawn length, rounded up to whole sub-blocks.
            EXPECT_EQ(samplesInStretch, juce::jmax(1, (stretch + subBlock - 1) / subBlock) * subBlock);

            crinkled = chew.isInCrinkle();
            stretch = chew.getStretchLength();
            samplesInStretch = subBlock;

            EXPECT_GE(stretch, lower);
            EXPECT_LT(stretch,
                      crinkled ? juce::jmax(lower + 1, crinkleUpper) : juce::jmax(lower + 1, cleanUpper));
            ++(crinkled ? crinkles : cleanStretches);
        }

        EXPECT_GE(crinkles, 3);
        EXPECT_GE(cleanStretches, 3);
    }
}

TEST_F(ChewFixture, DropsZeroIsOnlyTheLowPassAndDrawsNothing)
{
    for (const auto rate : {44100.0, 48000.0, 96000.0})
    {
        SCOPED_TRACE(rate);
        setDrops(0.0f);
        ChewProcessor stage(host.vts);
        stage.prepare(rate, 512, 2);
        const auto stretch = stage.getStretchLength();

        DegradeFilter reference;
        // A lone filter reset to the rate with a 20 ms ramp and then set to the top cutoff: the
        // stage's first channel must match it.
        reference.reset((float)rate, (int)(0.02 * rate));
        reference.setFreq(highFreqAt(rate));

        auto buffer = makeNoise(2, (int)rate / 4, 9);
        auto expected = buffer;
        stage.processBlock(buffer);
        reference.processBlock(expected.getWritePointer(0), expected.getNumSamples());

        EXPECT_EQ(stage.getFilter(0).getTargetFreq(), highFreqAt(rate));
        // ASSERT_FLOAT_EQ allows only float rounding, so DROPS 0 adds nothing beyond this
        // low-pass.
        for (int n = 0; n < buffer.getNumSamples(); ++n)
            ASSERT_FLOAT_EQ(buffer.getSample(0, n), expected.getSample(0, n)) << n;

        // No crinkle and an unchanged stretch length show that DROPS 0 draws no new stretch.
        EXPECT_FALSE(stage.isInCrinkle());
        EXPECT_EQ(stage.getStretchLength(), stretch);
    }
}

// DROPS 1 holds a crinkle: the waveshaper's exponent is 1 + 3 depth and the low-pass sits at the
// crinkled cutoff; at depth 0 the crinkle leaves only the low-pass at the top cutoff.
TEST_F(ChewFixture, FullFrequencyHoldsTheCrinkle)
{
    struct Case
    {
        float depth;
        float expectedExponent;
    };

    constexpr double rate = 48000.0;
    // The exponent is 1 + 3 × depth: 0.5 gives 2.5, 1 gives 4, and 0 gives 1.
    for (const auto c : {Case{0.5f, 2.5f}, Case{1.0f, 4.0f}, Case{0.0f, 1.0f}})
    {
        SCOPED_TRACE(c.depth);
        host.setPlain(TapeParamIDs::chewFreq, 1.0f);
        host.setPlain(TapeParamIDs::chewDepth, c.depth);
        chew.prepare(rate, 512, 2);
        const auto stretch = chew.getStretchLength();

        // A held DC level shows the exponent once the fades and the cutoff glide have ended.
        juce::AudioBuffer<float> buffer(2, (int)rate / 10);
        // Opposite DC levels on the two channels: the shaper must keep the sign, giving
        // ±0.5^exponent, for example ±0.177 at 2.5.
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill(buffer.getWritePointer(ch), ch == 0 ? 0.5f : -0.5f,
                                              buffer.getNumSamples());
        chew.processBlock(buffer);

        const auto last = buffer.getNumSamples() - 1;
        EXPECT_NEAR(buffer.getSample(0, last), std::pow(0.5f, c.expectedExponent), 1.0e-4f);
        EXPECT_NEAR(buffer.getSample(1, last), -std::pow(0.5f, c.expectedExponent), 1.0e-4f);
        // The crinkled cutoff moves from the top cutoff towards 5 kHz with depth: 13500 Hz at 48
        // kHz with depth 0.5.
        EXPECT_FLOAT_EQ(chew.getFilter(1).getTargetFreq(),
                        highFreqAt(rate) - (highFreqAt(rate) - 5000.0f) * c.depth);
        EXPECT_EQ(chew.getStretchLength(), stretch);
    }
}

TEST_F(ChewFixture, LongBlocksRunAsSixtyFourSampleCalls)
{
    setDrops(0.95f); // short stretches, so switches happen within the test
    // A second processor with its own host and the same frequency, depth and seed, run through
    // processShortBlock in chunks of at most 64.
    EngineParameterHost otherHost;
    otherHost.setPlain(TapeParamIDs::chewFreq, 0.95f);
    otherHost.setPlain(TapeParamIDs::chewDepth, 0.475f);
    ChewProcessor split(otherHost.vts);

    chew.setRandomSeed(77);
    split.setRandomSeed(77);
    // 130 is not a multiple of 64, so each block is split unevenly.
    chew.prepare(44100.0, 130, 2);
    split.prepare(44100.0, 130, 2);

    auto whole = makeNoise(2, 130 * 400, 2);
    auto chunked = whole;
    processInBlocks(whole, 130, [&](auto& block) { chew.processBlock(block); });
    processInBlocks(chunked, 130,
                    [&](auto& block)
                    { processInBlocks(block, 64, [&](auto& chunk) { split.processShortBlock(chunk); }); });

    // Exact equality: processBlock must give the same samples as the chunked calls.
    for (int ch = 0; ch < 2; ++ch)
        for (int n = 0; n < whole.getNumSamples(); ++n)
            ASSERT_EQ(whole.getSample(ch, n), chunked.getSample(ch, n)) << n;
}

TEST_F(ChewFixture, ProcessingAllocatesNothingAndStaysInBounds)
{
    setDrops(1.0f);
    host.setPlain(TapeParamIDs::chewDepth, 1.0f);
    // At an 8 kHz rate the crinkled cutoff asks for more than Nyquist.
    chew.prepare(8000.0, 256, 2); // a crinkle at 8 kHz asks for a cutoff above Nyquist

    auto buffer = makeNoise(3, 8000, 4);
    // A copy taken before processing; the stage is prepared for 2 channels, so channel 2 must come
    // out unchanged.
    const auto thirdChannel = buffer;
    buffer.setSample(0, 10, 0.0f);

    int allocations = 0;
    {
        // The counter covers only the processing calls, not the buffer set-up.
        ScopedAllocationCounter counter;
        processInBlocks(buffer, 256, [&](auto& block) { chew.processBlock(block); });
        allocations = counter.getCount();
    }

    EXPECT_EQ(allocations, 0);
    EXPECT_TRUE(allFinite(buffer));
    EXPECT_LT(buffer.getMagnitude(0, 0, 8000), 1.0f);
    for (int n = 0; n < 8000; ++n)
        ASSERT_EQ(buffer.getSample(2, n), thirdChannel.getSample(2, n))
            << "an unprepared channel is left alone";
}

// Two filters run in one pass give what each gives alone, to the bit, whether either glides or not.
TEST(DegradeFilter, PairInOnePassMatchesEachAlone)
{
    struct Case
    {
        // A target of 0 means no new target, so that filter does not glide.
        float firstTarget, secondTarget; // 0: no new target, so no glide
    };
    for (const auto c : {Case{0.0f, 0.0f}, Case{3000.0f, 0.0f}, Case{0.0f, 800.0f}, Case{2500.0f, 9000.0f}})
    {
        DegradeFilter pairFirst, pairSecond, aloneFirst, aloneSecond;
        for (auto* f : {&pairFirst, &pairSecond, &aloneFirst, &aloneSecond})
        {
            // All four start at 6 kHz with a 300-sample ramp, so a glide ends inside the second
            // 200-sample block.
            f->setFreq(6000.0f);
            f->reset(48000.0f, 300);
        }
        for (auto* f : {&pairFirst, &aloneFirst})
            if (c.firstTarget > 0.0f)
                f->setFreq(c.firstTarget);
        for (auto* f : {&pairSecond, &aloneSecond})
            if (c.secondTarget > 0.0f)
                f->setFreq(c.secondTarget);

        auto pair = makeNoise(2, 1000, 9);
        auto alone = pair;
        for (int start = 0; start < 1000; start += 200) // the glides end inside the second block
        {
            // The pair call and the two single calls see the same noise and must agree to the bit.
            DegradeFilter::processPair(pairFirst, pair.getWritePointer(0, start), pairSecond,
                                       pair.getWritePointer(1, start), 200);
            aloneFirst.processBlock(alone.getWritePointer(0, start), 200);
            aloneSecond.processBlock(alone.getWritePointer(1, start), 200);
        }
        for (int ch = 0; ch < 2; ++ch)
            for (int n = 0; n < 1000; ++n)
                ASSERT_EQ(pair.getSample(ch, n), alone.getSample(ch, n)) << ch << " " << n;
    }
}

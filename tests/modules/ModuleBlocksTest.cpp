#include <gtest/gtest.h>

#include "ModuleBlocks.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

using namespace skrimble::blocks;

TEST(ModuleBlocks, RateIsClampedToOneTo192000)
{
    EXPECT_EQ(clampedRate(-5), 1.0f);
    EXPECT_EQ(clampedRate(0), 1.0f);
    EXPECT_EQ(clampedRate(44100), 44100.0f);
    EXPECT_EQ(clampedRate(384000), 192000.0f);
}

TEST(ModuleBlocks, UniformNoiseWrapsLikeA32BitGenerator)
{
    std::uint32_t state = 0;
    EXPECT_EQ(uniformNoise(state), 12345.0f * twoToMinus31);

    // Reference in 64-bit arithmetic reduced modulo 2^32.
    std::uint64_t ref = 12345;
    for (int i = 0; i < 1000; ++i)
    {
        ref = (ref * 1103515245ull + 12345ull) & 0xffffffffull;
        const float n = uniformNoise(state);
        ASSERT_EQ(state, ref);
        ASSERT_GE(n, -1.0f);
        ASSERT_LE(n, 1.0f);
        ASSERT_EQ(n, static_cast<float>(static_cast<std::int64_t>(ref) -
                                        (ref >= 0x80000000ull ? 0x100000000ll : 0)) *
                         twoToMinus31);
    }
}

TEST(ModuleBlocks, GaussianSumAdvancesTwelveStepsAndHasTheExpectedSpread)
{
    std::uint32_t state = 0;
    std::uint64_t ref = 0;
    double first = 0.0;
    for (int i = 0; i < 12; ++i)
    {
        ref = ((ref + 12345ull) * 1103515245ull) & 0xffffffffull;
        first += static_cast<double>(static_cast<std::int32_t>(static_cast<std::uint32_t>(ref)));
    }
    EXPECT_NEAR(gaussianSum12(state), first, std::abs(first) * 1.0e-6);
    EXPECT_EQ(state, ref);

    // Scaled by 0.01 * 2^-31 the sum has a standard deviation of about 0.02.
    double sum = 0.0, squares = 0.0;
    constexpr int draws = 20000;
    for (int i = 0; i < draws; ++i)
    {
        const double v = gaussianSum12(state) * 0.01 * twoToMinus31;
        sum += v;
        squares += v * v;
    }
    const double mean = sum / draws;
    EXPECT_NEAR(mean, 0.0, 0.001);
    EXPECT_NEAR(std::sqrt(squares / draws - mean * mean), 0.02, 0.001);
}

TEST(ModuleBlocks, SkippingAGaussianSumLeavesTheStateTheSumWould)
{
    for (const std::uint32_t start : {0u, 1u, 12345u, 0x80000000u, 0xffffffffu, 0xdeadbeefu})
    {
        std::uint32_t summed = start, skipped = start;
        for (int i = 0; i < 3; ++i)
        {
            gaussianSum12(summed);
            skipGaussianSum12(skipped);
            ASSERT_EQ(skipped, summed) << start << " after " << i + 1;
        }
    }
}

TEST(ModuleBlocks, ShortcutsGiveWhatTheLibraryFunctionsGive)
{
    // Each shortcut answers the usual range itself and must agree with the function it stands
    // for everywhere, on the boundaries and beyond them too (zero signs aside).
    const auto same = [](float expected, float actual)
    { return (std::isnan(expected) && std::isnan(actual)) || expected == actual; };

    for (const float v : {0.0f, 0.25f, 0.9999999f, 1.0f, 1.5f, 1.9999999f, 2.0f, 2.75f, -0.25f, -1.0f, -1.5f,
                          1.0e7f, 3.0e9f, INFINITY, -INFINITY, NAN})
    {
        EXPECT_TRUE(same(v - std::floor(v), wrapPhase(v))) << v;
        EXPECT_TRUE(same(std::ceil(std::fabs(v)), ceilOfMagnitude(v))) << v;
    }

    struct Case
    {
        float x, period;
    };
    for (const auto& c :
         {Case{0.0f, 128.0f}, Case{127.99999f, 128.0f}, Case{128.0f, 128.0f}, Case{200.3f, 128.0f},
          Case{255.99998f, 128.0f}, Case{256.0f, 128.0f}, Case{300.5f, 128.0f}, Case{-0.5f, 128.0f},
          Case{-200.0f, 128.0f}, Case{3000.7f, 1881.6f}, Case{3763.2f, 1881.6f}, Case{2.5f, 1.0f},
          Case{INFINITY, 128.0f}, Case{NAN, 128.0f}, Case{5.0f, NAN}})
        EXPECT_TRUE(same(std::fmod(c.x, c.period), remainderInPeriod(c.x, c.period)))
            << c.x << " " << c.period;
}

TEST(ModuleBlocks, RemainderInPeriodIsTheLibraryRemainderToTheBit)
{
    const auto bits = [](float v)
    {
        std::uint32_t b;
        std::memcpy(&b, &v, sizeof(b));
        return b;
    };
    const float inf = std::numeric_limits<float>::infinity();

    for (const float w : {128.0f, 240.0f, 2048.0f, 3.7f, 1.0e-30f})
    {
        SCOPED_TRACE(w);
        std::vector<float> values{0.0f,
                                  -0.0f,
                                  w,
                                  -w,
                                  2.0f * w,
                                  -2.0f * w,
                                  std::nextafter(w, 0.0f),
                                  std::nextafter(2.0f * w, 0.0f),
                                  -std::nextafter(2.0f * w, 0.0f),
                                  1.0e9f,
                                  -1.0e9f,
                                  1.0e-40f,
                                  inf,
                                  -inf,
                                  std::nanf("")};
        std::uint32_t seed = 7;
        for (int i = 0; i < 2000; ++i)
        {
            seed = seed * 1664525u + 1013904223u;
            values.push_back((static_cast<float>(seed >> 8) / 16777216.0f * 6.0f - 3.0f) * w);
        }

        for (const float v : values)
            ASSERT_EQ(bits(remainderInPeriod(v, w)), bits(std::fmod(v, w))) << v;
    }
}

TEST(ModuleBlocks, PowerOfTwoMatchesTheLibraryBitForBit)
{
    // A sweep through the float bit patterns (every 251st, both signs, all magnitudes), and the
    // edges of the range the inline form covers.
    for (std::uint64_t pattern = 0; pattern < 0x100000000ull; pattern += 251)
    {
        float x;
        const auto b = static_cast<std::uint32_t>(pattern);
        std::memcpy(&x, &b, sizeof(x));
        ASSERT_TRUE(sameBits(exp2Float(x), std::exp2(x))) << x;
    }
    for (const float x : {0.0f, -0.0f, 1.0f, -1.0f, 0.5f, 127.99999f, -127.99999f, 128.0f, -128.0f, -149.0f,
                          -126.5f, 1.0e-30f, INFINITY, -INFINITY})
        EXPECT_TRUE(sameBits(exp2Float(x), std::exp2(x))) << x;
    EXPECT_TRUE(std::isnan(exp2Float(NAN)));
}

TEST(ModuleBlocks, PeakHolderHoldsForCeilOfHoldPlusOneSamples)
{
    struct Case
    {
        float hold;
        int expectedLength;
    };

    for (const auto& c : {Case{24.0f, 25}, Case{24.5f, 26}, Case{0.0f, 1}, Case{1.0f, 2}})
    {
        PeakHolder holder;
        int length = 0;
        for (int i = 0; i < 100; ++i)
            if (holder.process(i == 3 ? 0.7f : 0.0f, c.hold) > 0.0f)
                ++length;
        EXPECT_EQ(length, c.expectedLength) << c.hold;
    }

    // A larger (or equal) input restarts the hold; a smaller one does not.
    PeakHolder holder;
    holder.process(0.5f, 10.0f);
    for (int i = 0; i < 5; ++i)
        holder.process(0.0f, 10.0f);
    EXPECT_EQ(holder.process(0.2f, 10.0f), 0.5f);
    EXPECT_EQ(holder.process(0.6f, 10.0f), 0.6f);
    EXPECT_EQ(holder.counter, 0u);
}

TEST(ModuleBlocks, RampMovesByAtMostOneStep)
{
    EXPECT_FLOAT_EQ(rampTowards(0.0f, 1.0f, 0.25f), 0.25f);
    EXPECT_FLOAT_EQ(rampTowards(0.9f, 1.0f, 0.25f), 1.0f);
    EXPECT_FLOAT_EQ(rampTowards(1.0f, 0.0f, 0.25f), 0.75f);
    EXPECT_FLOAT_EQ(rampTowards(0.1f, 0.0f, 0.25f), 0.0f);
    EXPECT_FLOAT_EQ(rampTowards(0.0f, 1.0f, 1.0e9f), 1.0f); // an unlimited step jumps
}

TEST(ModuleBlocks, AdvancedSmootherEndsWhereItsStepsWould)
{
    // Slow and fast poles, settling and still moving, at rest from the start, long spans in which a
    // smoother settles on one value or circles between two.
    struct Case
    {
        float start, pole, input;
        int count;
    };
    const Case cases[] = {{0.0f, 0.99908125f, 0.0441f * 10.0f / 48000.0f, 512},
                          {0.0f, 0.99908125f, 0.441f * 35.0f / 48000.0f, 100000},
                          {0.35f, 0.99908125f, 0.441f * 35.0f / 48000.0f, 3},
                          {1.0f, 0.5f, 0.5f, 512},
                          {-3.0f, 0.9f, 0.3f, 100000},
                          {0.0f, 0.0f, 0.0f, 0},
                          {12.5f, 0.99f, 0.125f, 7777}};

    for (const auto& c : cases)
    {
        float stepped = c.start;
        for (int i = 0; i < c.count; ++i)
            stepped = c.pole * stepped + c.input;
        EXPECT_EQ(advanceSmoother(c.start, c.pole, c.input, c.count), stepped) << c.start << " " << c.count;
    }

    // A two-value cycle: a pole of -1 swaps y and input - y for ever.
    for (int count : {0, 1, 2, 9, 10})
        EXPECT_EQ(advanceSmoother(0.25f, -1.0f, 1.0f, count), count % 2 == 0 ? 0.25f : 0.75f) << count;
}

TEST(ModuleBlocks, BlockWritesAndReadsWrapAroundTheLine)
{
    DelayBuffer<8> line;
    const float in[6] = {1, 2, 3, 4, 5, 6};
    line.writeBlock(5, in, 6); // positions 5, 6, 7, 0, 1, 2
    for (int d = 1; d <= 6; ++d)
        EXPECT_EQ(line.at(11, d), in[6 - d]) << d;

    float out[6] = {};
    line.readBlock(5, out, 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(out[i], in[i]) << i;

    line.writeScaledBlock(6, in, 3, -0.5f); // positions 6, 7, 0
    for (int d = 1; d <= 3; ++d)
        EXPECT_EQ(line.at(9, d), -0.5f * in[3 - d]) << d;
}

struct DelayBlocks : ::testing::Test
{
    void SetUp() override
    {
        // line[delay d from position 1000] = f(d), a cubic in d.
        for (int d = 0; d < 4096; ++d)
            line.write(static_cast<std::uint32_t>(1000 - d), f(static_cast<float>(d)));
    }

    static float f(float d) { return 0.001f * d * d * d / 1000.0f - 0.02f * d * d / 10.0f + 0.5f * d + 1.0f; }

    static constexpr std::uint32_t position = 1000;
    DelayBuffer<4096> line;
};

TEST_F(DelayBlocks, LinearReadInterpolatesBetweenNeighboursAndCapsTheDelay)
{
    EXPECT_EQ(line.readLinear(position, 0.0f, 65536), f(0.0f)); // the sample just written
    EXPECT_EQ(line.readLinear(position, 7.0f, 65536), f(7.0f));
    EXPECT_FLOAT_EQ(line.readLinear(position, 7.25f, 65536), 0.75f * f(7.0f) + 0.25f * f(8.0f));

    // Cap c: the first tap stops at c + 1, the second at c + 1 as well.
    EXPECT_EQ(line.readLinear(position, 100.0f, 10), f(11.0f));
    EXPECT_FLOAT_EQ(line.readLinear(position, 100.5f, 10), f(11.0f));
}

TEST_F(DelayBlocks, LagrangeReadIsExactOnIntegersAndCubicsFromTwoSamplesOn)
{
    EXPECT_EQ(line.readLagrange(position, 2.0f, 65536), f(2.0f));
    EXPECT_FLOAT_EQ(line.readLagrange(position, 50.0f, 65536), f(50.0f));

    for (float t : {2.25f, 3.5f, 17.6f, 300.125f})
        EXPECT_NEAR(line.readLagrange(position, t, 65536), f(t), 1.0e-3f * std::abs(f(t)) + 1.0e-4f) << t;

    // Taps beyond the cap are read at the cap.
    EXPECT_NEAR(line.readLagrange(position, 500.0f, 100), f(100.0f), 1.0e-5f * f(100.0f));
}

TEST_F(DelayBlocks, FractionalReadsBelowZeroAndAtLargeDelaysInterpolateTheSameWay)
{
    // The weights come from the floor of the delay, the taps from its truncation: below zero the
    // two differ (a linear read at -0.25 weighs the newest samples 1/4 and 3/4; a Lagrange read
    // below two samples keeps the six newest taps and evaluates them one sample further on).
    EXPECT_FLOAT_EQ(line.readLinear(position, -0.25f, 65536), 0.25f * f(0.0f) + 0.75f * f(1.0f));
    EXPECT_NEAR(line.readLagrange(position, 1.5f, 65536), f(2.5f), 1.0e-3f);
    EXPECT_FLOAT_EQ(line.readLinear(position, 3000.5f, 65536), 0.5f * f(3000.0f) + 0.5f * f(3001.0f));
    EXPECT_NEAR(line.readLagrange(position, 2999.25f, 65536), f(2999.25f), 1.0e-3f * f(2999.25f));
}

TEST_F(DelayBlocks, HugeAndNonFiniteDelaysReadInsideTheBuffer)
{
    // The index saturates: a huge delay reads the capped tap, a huge negative one the newest sample.
    for (const float t : {1.0e20f, 3.0e9f})
        EXPECT_EQ(line.readLinear(position, t, 10), f(11.0f)) << t;
    for (const float t : {-1.0e20f, -3.0e9f})
        EXPECT_EQ(line.readLinear(position, t, 10), f(0.0f)) << t;

    // A non-finite delay gives NaN, read from inside the buffer (the sanitizer build checks the memory).
    for (const float t : {INFINITY, -INFINITY, NAN})
    {
        EXPECT_TRUE(std::isnan(line.readLinear(position, t, 65536))) << t;
        EXPECT_TRUE(std::isnan(line.readLagrange(position, t, 65536))) << t;
    }
}

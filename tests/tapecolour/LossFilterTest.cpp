/*
 * Tests the loss stage on its own, with its parameters held in the tree of an engine parameter
 * host rather than in a running engine. A test sets plain parameter values on the host, prepares
 * the filter and then runs blocks through it. The stage is checked through its FIR taps, the
 * head-bump biquad in two slots, a crossfade between those slots after a redesign, and a
 * per-channel azimuth delay. Expected outputs come from separate filters with their own hosts, set
 * to the target settings from the start and compared sample by sample. Centroids of impulse
 * responses measure delays that fall between samples.
 */
#include <gtest/gtest.h>

#include "LossFilter.h"
#include "TapeColourTestUtils.h"

#include <cmath>

namespace
{
// The host is declared before the filter so that its tree already exists when the filter is
// constructed with a reference to it; members initialise in declaration order.
struct LossFixture : public ::testing::Test
{
    EngineParameterHost host;
    LossFilter loss{host.vts};
};

// Evaluates the magnitude response of a bump slot's current coefficients at one frequency.
float bumpMagnitudeAt(const LossFilter::BumpFilter& bump, double freq, double sampleRate)
{
    return (float)bump.state->getMagnitudeForFrequency(freq, sampleRate);
}

/** First moment of a channel's response: the delay of an interpolated impulse. */
double centroid(const juce::AudioBuffer<float>& buffer, int channel)
{
    // Sum of n·x[n] over the sum of x[n]. A response symmetric about sample 32 gives exactly 32.
    // An impulse delayed by a fraction of a sample gives that fractional delay.
    double sum = 0.0, weighted = 0.0;
    for (int n = 0; n < buffer.getNumSamples(); ++n)
    {
        sum += buffer.getSample(channel, n);
        weighted += n * (double)buffer.getSample(channel, n);
    }
    return weighted / sum;
}
} // namespace

TEST_F(LossFixture, TapCountPerRateAndSymmetry)
{
    struct Case
    {
        double rate;
        int taps;
    };

    // The bin width is the rate over the tap count, e.g. 48000 / 69 ≈ 695.65 Hz.
    for (const auto c :
         {Case{44100.0, 64}, Case{48000.0, 69}, Case{88200.0, 128}, Case{96000.0, 139}, Case{192000.0, 278}})
    {
        SCOPED_TRACE(c.rate);
        loss.prepare(c.rate, 512, 2);

        const auto N = loss.getFIROrder();
        ASSERT_EQ(N, c.taps);
        ASSERT_EQ(loss.getCoefficients().size(), N);
        EXPECT_EQ(loss.getFIRFilter(0).getOrder(), N);
        EXPECT_EQ(loss.getFIRFilter(1).getOrder(), N);
        EXPECT_NEAR(loss.getBinWidth(), (float)c.rate / (float)N, 1.0e-3f);

        const auto& h = loss.getCoefficients();
        // The first tap is always zero. For odd counts the last tap and the middle value of the
        // response are zero too.
        EXPECT_EQ(h[0], 0.0f);
        if (N % 2 == 1)
        {
            EXPECT_EQ(h[N - 1], 0.0f);
            EXPECT_EQ(loss.getResponse()[N / 2], 0.0f);
        }

        // The taps mirror about index N/2. For 64 taps the centre is 32 and the pairs run from
        // (33, 31) to (63, 1), which leaves h[0] unpaired. For 69 taps the centre is 34 and h[68]
        // is the unpaired one.
        for (int i = 1; i < N / 2; ++i)
            EXPECT_EQ(h[N / 2 + i], h[N / 2 - i]) << i;

        for (int k = 0; k < N; ++k)
        {
            EXPECT_EQ(loss.getFIRFilter(0).getCoefs()[k], h[k]);
            EXPECT_EQ(loss.getFIRFilter(1).getCoefs()[k], h[k]);
        }

        // Playback loss only ever takes treble away: unity-ish at low frequencies.
        double dcGain = 0.0;
        // The sum of the taps is the gain at DC.
        for (int k = 0; k < N; ++k)
            dcGain += h[k];
        EXPECT_NEAR(dcGain, 1.0, 0.05);
    }
}

TEST_F(LossFixture, ImpulseIsDelayedByHalfTheOrder)
{
    // At 44100 Hz there are 64 taps, symmetric about index 32, so the peak and the centroid of
    // each channel both land on sample 32.
    loss.prepare(44100.0, 256, 2);

    juce::AudioBuffer<float> buffer(2, 256);
    buffer.clear();
    buffer.setSample(0, 0, 1.0f);
    buffer.setSample(1, 0, 1.0f);
    loss.processBlock(buffer);

    for (int ch = 0; ch < 2; ++ch)
    {
        const auto peak = std::max_element(buffer.getReadPointer(ch), buffer.getReadPointer(ch) + 256);
        EXPECT_EQ(peak - buffer.getReadPointer(ch), 32);
        EXPECT_NEAR(centroid(buffer, ch), 32.0, 1.0e-3);
    }
}

TEST_F(LossFixture, HeadBumpIsIdentityAtDefaults)
{
    for (auto rate : {44100.0, 48000.0, 96000.0})
    {
        loss.prepare(rate, 512, 2);

        for (int slot = 0; slot < 2; ++slot)
        {
            // With b0 near 1 and b1, b2 equal to a1, a2, the numerator equals the denominator, so
            // the bump passes every frequency unchanged. The magnitude checks below confirm this.
            const auto* c = loss.getBumpFilter(slot).state->getRawCoefficients();
            EXPECT_NEAR(c[0], 1.0f, 1.0e-6f);
            EXPECT_EQ(c[1], c[3]);
            EXPECT_EQ(c[2], c[4]);

            for (double f : {20.0, 100.0, 1524.0, 10000.0})
                EXPECT_NEAR(bumpMagnitudeAt(loss.getBumpFilter(slot), f, rate), 1.0f, 1.0e-5f);
        }
    }
}

TEST_F(LossFixture, HeadBumpGainFollowsSpeedAndGap)
{
    struct Case
    {
        float speed, gap, centre, gain;
    };

    // At the same speed, doubling the gap halves the bump's centre frequency (190.5 to 95.25 Hz)
    // and raises its peak gain.
    for (const auto c : {Case{3.75f, 1.0f, 190.5f, 1.364f}, Case{3.75f, 2.0f, 95.25f, 1.493f}})
    {
        host.setPlain(TapeParamIDs::speed, c.speed);
        host.setPlain(TapeParamIDs::gap, c.gap);
        loss.prepare(48000.0, 512, 2);

        // The bump is read from the slot currently in use, since a redesign writes the other one.
        const auto& bump = loss.getBumpFilter(loss.getActiveSlot());
        EXPECT_NEAR(bumpMagnitudeAt(bump, c.centre, 48000.0), c.gain, 2.0e-3f);
        EXPECT_NEAR(bumpMagnitudeAt(bump, 10000.0, 48000.0), 1.0f, 1.0e-2f);
    }
}

TEST_F(LossFixture, PreparingAgainGivesTheSameTaps)
{
    loss.prepare(48000.0, 512, 2);
    const auto once = loss.getCoefficients();

    loss.prepare(48000.0, 512, 2);
    EXPECT_EQ(loss.getCoefficients(), once);

    // The second filter has its own host, so its parameters stay at their defaults. Preparing it
    // first at 96 kHz must leave no trace in its 48 kHz taps.
    EngineParameterHost otherHost;
    LossFilter other(otherHost.vts);
    other.prepare(96000.0, 512, 2);
    other.prepare(48000.0, 512, 2);
    EXPECT_EQ(other.getCoefficients(), once);
}

// The history of each FIR slot must follow a change of order, or a preparation at 96 kHz
// followed by 48 kHz lets the audio thread read and write past it.
TEST_F(LossFixture, PrepareAt96kThen48kRunsClean)
{
    // The warm-up runs the 139-tap design at 96 kHz. After repreparing at 48 kHz with 69 taps, the
    // output must match a filter that only ever ran at 48 kHz.
    loss.prepare(96000.0, 512, 2);
    auto warmUp = makeNoise(2, 1000, 3);
    processInBlocks(warmUp, 512, [&](auto& block) { loss.processBlock(block); });

    loss.prepare(48000.0, 512, 2);
    EngineParameterHost freshHost;
    LossFilter fresh(freshHost.vts);
    fresh.prepare(48000.0, 512, 2);

    auto buffer = makeNoise(2, 4096, 4);
    auto expected = buffer;
    processInBlocks(buffer, 512, [&](auto& block) { loss.processBlock(block); });
    processInBlocks(expected, 512, [&](auto& block) { fresh.processBlock(block); });

    for (int ch = 0; ch < 2; ++ch)
        for (int n = 0; n < 4096; ++n)
            ASSERT_NEAR(buffer.getSample(ch, n), expected.getSample(ch, n), 1.0e-5f);
}

TEST_F(LossFixture, RedesignCrossfadesOverFadeLengthWithoutAllocating)
{
    constexpr int blockSize = 441;
    loss.prepare(44100.0, blockSize, 2);

    auto input = makeNoise(2, blockSize * 6, 21);
    auto output = input;

    // Reference at the new speed from the start: after the crossfade the output is its output.
    host.setPlain(TapeParamIDs::speed, 15.0f);
    EngineParameterHost newHost;
    newHost.setPlain(TapeParamIDs::speed, 15.0f);
    LossFilter atNewSpeed(newHost.vts);
    atNewSpeed.prepare(44100.0, blockSize, 2);
    auto expected = input;
    processInBlocks(expected, blockSize, [&](auto& block) { atNewSpeed.processBlock(block); });

    EngineParameterHost oldHost;
    LossFilter atOldSpeed(oldHost.vts);
    atOldSpeed.prepare(44100.0, blockSize, 2);
    auto old = input;
    processInBlocks(old, blockSize, [&](auto& block) { atOldSpeed.processBlock(block); });

    int allocations = 0;
    {
        // Counts allocations across every block, including the redesign and the whole fade, and
        // expects none.
        ScopedAllocationCounter counter;
        processInBlocks(output, blockSize, [&](auto& block) { loss.processBlock(block); });
        allocations = counter.getCount();
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_FALSE(loss.isCrossfading());
    // The fade ends with the second slot active.
    EXPECT_EQ(loss.getActiveSlot(), 1);

    // 1024 samples: two whole blocks and 142 samples of the third.
    constexpr int fadeEnd = 1024;
    for (int ch = 0; ch < 2; ++ch)
    {
        for (int n : {0, 100, 500, 1000})
        {
            // The weight on the old output falls linearly to zero at sample 1024, e.g. 1 at n = 0,
            // 0.5117 at n = 500 and 24 / 1024 ≈ 0.023 at n = 1000.
            const auto w = (float)(fadeEnd - n) / (float)fadeEnd;
            EXPECT_NEAR(output.getSample(ch, n),
                        w * old.getSample(ch, n) + (1.0f - w) * expected.getSample(ch, n), 1.0e-4f)
                << n;
        }

        for (int n = fadeEnd; n < output.getNumSamples(); ++n)
            ASSERT_NEAR(output.getSample(ch, n), expected.getSample(ch, n), 1.0e-5f) << n;
    }
}

TEST_F(LossFixture, AzimuthDelaysOneChannelPerSignAndRate)
{
    struct Case
    {
        double rate;
        float azimuth;
        int delayedChannel;
        float speed = 30.0f;
    };

    // The last two: the longest delays the parameters reach (the steepest angle at the fastest speed).
    for (const auto c :
         {Case{44100.0, 30.0f, 0}, Case{44100.0, -30.0f, 1}, Case{96000.0, 30.0f, 0},
          Case{48000.0, -75.0f, 1}, Case{192000.0, 75.0f, 0, 50.0f}, Case{22050.0, -75.0f, 1, 50.0f}})
    {
        SCOPED_TRACE(c.rate);
        SCOPED_TRACE(c.azimuth);
        EngineParameterHost azimuthHost;
        azimuthHost.setPlain(TapeParamIDs::azimuth, c.azimuth);
        azimuthHost.setPlain(TapeParamIDs::speed, c.speed);
        LossFilter stage(azimuthHost.vts);

        const auto blockSize = 512;
        stage.prepare(c.rate, blockSize, 2);

        // Uses the value the tree holds rather than the requested one, so any limiting or snapping
        // by the parameter's range is part of the expectation.
        const auto azimuthValue = azimuthHost.vts.getRawParameterValue(TapeParamIDs::azimuth)->load();
        const auto expectedDelay =
            c.rate * 0.00635 * std::sin(std::abs(azimuthValue) * juce::MathConstants<double>::pi / 180.0) *
            (c.speed / 39.370079);
        // The tolerance is 0.01 samples, or 1e-4 of the delay when that is larger.
        const auto tolerance = std::max(1.0e-2, 1.0e-4 * expectedDelay); // single-precision glide

        // The delay glides linearly from 0 over 50 ms: halfway after 25 ms.
        const auto glideLength = (int)std::floor(0.05 * c.rate);
        juce::AudioBuffer<float> silence(2, glideLength / 2);
        silence.clear();
        stage.processBlock(silence);
        EXPECT_NEAR(stage.getAzimuthProc().getCurrentDelay(c.delayedChannel),
                    expectedDelay * (double)(glideLength / 2) / (double)glideLength, tolerance);

        // Let the glide settle.
        silence.setSize(2, (int)(0.06 * c.rate));
        silence.clear();
        processInBlocks(silence, blockSize, [&](auto& block) { stage.processBlock(block); });
        EXPECT_NEAR(stage.getAzimuthProc().getCurrentDelay(c.delayedChannel), expectedDelay, tolerance);
        // The sign of the angle picks the delayed channel: positive delays channel 0, negative
        // delays channel 1. The other channel stays at exactly zero.
        EXPECT_EQ(stage.getAzimuthProc().getCurrentDelay(1 - c.delayedChannel), 0.0f);

        juce::AudioBuffer<float> impulse(2, 2048);
        impulse.clear();
        impulse.setSample(0, 0, 1.0f);
        impulse.setSample(1, 0, 1.0f);
        processInBlocks(impulse, blockSize, [&](auto& block) { stage.processBlock(block); });

        // This is the integer centre of the taps, e.g. 64 taps give 32, 69 give 34 and 139 give
        // 69.
        const auto firDelay = 0.5 * (stage.getFIROrder() - stage.getFIROrder() % 2);
        // The delayed channel's centroid is the FIR delay plus the azimuth delay. Twice the
        // tolerance allows for the interpolation.
        EXPECT_NEAR(centroid(impulse, c.delayedChannel), firDelay + expectedDelay, 2.0 * tolerance);
        EXPECT_NEAR(centroid(impulse, 1 - c.delayedChannel), firDelay, 1.0e-3);
    }
}

TEST_F(LossFixture, AzimuthAtZeroAndMonoBlocksAddNoDelay)
{
    loss.prepare(44100.0, 256, 2);
    // The default angle gives a target delay of zero.
    EXPECT_EQ(loss.getAzimuthProc().getTargetDelay(0), 0.0f);

    host.setPlain(TapeParamIDs::azimuth, 45.0f);
    EngineParameterHost monoHost;
    LossFilter reference(monoHost.vts);
    reference.prepare(44100.0, 256, 1);

    // The angle is 45 degrees, but with one channel prepared the output must equal, bit for bit,
    // that of a filter at default settings.
    loss.prepare(44100.0, 256, 1);
    auto mono = makeNoise(1, 1024, 3);
    auto expected = mono;
    processInBlocks(mono, 256, [&](auto& block) { loss.processBlock(block); });
    processInBlocks(expected, 256, [&](auto& block) { reference.processBlock(block); });

    for (int n = 0; n < 1024; ++n)
        ASSERT_EQ(mono.getSample(0, n), expected.getSample(0, n));
}

TEST_F(LossFixture, BlocksLongerThanPreparedAndExtraChannelsStayInBounds)
{
    // The block of 4000 samples is longer than the prepared 64, and the buffer has three channels
    // where two were prepared. The gap change makes the first block also run a crossfade.
    loss.prepare(48000.0, 64, 2);
    host.setPlain(TapeParamIDs::gap, 2.0f); // forces a crossfade that needs the fade buffer

    auto buffer = makeNoise(3, 4000, 5);
    loss.processBlock(buffer);
    EXPECT_TRUE(allFinite(buffer));

    // Processing before any preparation leaves the block alone.
    EngineParameterHost unpreparedHost;
    LossFilter unprepared(unpreparedHost.vts);
    auto untouched = makeNoise(2, 100, 6);
    const auto copy = untouched;
    unprepared.processBlock(untouched);
    for (int n = 0; n < 100; ++n)
        ASSERT_EQ(untouched.getSample(0, n), copy.getSample(0, n));
}

TEST_F(LossFixture, OddSampleRatesGiveFiniteOutput)
{
    for (auto rate : {1000.0, 8000.0, 22050.0, 384000.0})
    {
        SCOPED_TRACE(rate);
        // These rates lie well outside the usual ones; the output only has to stay finite.
        loss.prepare(rate, 128, 2);
        auto buffer = makeNoise(2, 512, 8);
        processInBlocks(buffer, 128, [&](auto& block) { loss.processBlock(block); });
        EXPECT_TRUE(allFinite(buffer));
    }
}

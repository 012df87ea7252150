#include "ModuleTestUtils.h"

#include "tapeStopDSP.h"

using moduletest::ModuleUnderTest;
using TapeStop = ModuleUnderTest<dspTS>;

namespace
{
// The start sequence after initialisation (or after Play) is over once the long envelope
// has attacked (20 ms), held (100 ms) and decayed (50 ms).
size_t startSequenceLength(int rate)
{
    return static_cast<size_t>(0.175 * rate);
}
} // namespace

TEST(TapeStopModule, ZonesHaveTheirDefaultsLabelsAndPaths)
{
    TapeStop ts(48000);
    moduletest::expectZones(ts.zones, {
                                          {"Stop", "/tapeStopDSP/Stop", 0.0f},
                                          {"Stop Time", "/tapeStopDSP/Stop_Time", 1200.0f},
                                          {"Stop Alpha", "/tapeStopDSP/Stop_Alpha", 1.3f},
                                          {"METERBAR", "/tapeStopDSP/METERBAR", dspTS::meterFloorDb},
                                      });
    EXPECT_NE(ts.zones.getSharedZone("METERBAR"), nullptr);
}

TEST(TapeStopModule, PlayingSteadilyDelaysByTwoSamplesAfterTheStartSequence)
{
    for (int rate : {44100, 48000, 96000})
    {
        SCOPED_TRACE(rate);
        TapeStop ts(rate);
        const auto in = moduletest::noise(startSequenceLength(rate) + 4000);
        const auto out = ts.run(in, 333);

        // The spin-up is audible during the start sequence...
        const size_t mid = static_cast<size_t>(0.1 * rate);
        EXPECT_NE(out[mid], in[mid - 2]);

        // ...and afterwards the output is the input two samples late.
        for (size_t i = startSequenceLength(rate); i < in.size(); ++i)
            ASSERT_EQ(out[i], in[i - 2]) << i;
    }
}

TEST(TapeStopModule, StopSlowsDownAndFallsSilentAfterTheStopTime)
{
    struct Case
    {
        int rate;
        float stopTimeMs, alpha;
    };

    for (const auto& c : {Case{48000, 1200.0f, 1.3f}, Case{44100, 1200.0f, 1.3f}, Case{96000, 300.0f, 1.0f}})
    {
        SCOPED_TRACE(c.rate);
        TapeStop ts(c.rate);
        ts.set("Stop Time", c.stopTimeMs);
        ts.set("Stop Alpha", c.alpha);

        const size_t trigger = startSequenceLength(c.rate);
        const auto silentFrom = static_cast<size_t>(std::lround(c.stopTimeMs * 0.001 * c.rate));
        const auto in = moduletest::noise(trigger + silentFrom + 2000);
        ts.run(std::vector<float>(in.begin(), in.begin() + static_cast<long>(trigger)));
        ts.set("Stop", 1.0f);
        auto tail = ts.run(std::vector<float>(in.begin() + static_cast<long>(trigger), in.end()), 1000);

        // The trigger sample still equals the dry sample; then the tape slows down.
        EXPECT_EQ(tail[0], in[trigger - 2]);
        EXPECT_NE(tail[silentFrom / 2], in[trigger + silentFrom / 2 - 2]);
        EXPECT_NE(tail[silentFrom - 1], 0.0f);
        for (size_t i = silentFrom; i < tail.size(); ++i)
            ASSERT_EQ(tail[i], 0.0f) << i;
    }
}

TEST(TapeStopModule, StoppedFromTheFirstSampleAndPlayingAgain)
{
    TapeStop ts(48000);
    ts.set("Stop", 1.0f);
    std::vector<float> in(60000, 0.25f);
    const auto out = ts.run(in);

    // A complete stop from the first sample: the dry sample (still 0), then fading silence.
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_GT(out[100], 0.0f);
    EXPECT_EQ(out[57600], 0.0f);
    EXPECT_EQ(out.back(), 0.0f);

    // Play again: a blip of the dry signal, the spin-up, then the dry signal for good.
    ts.set("Stop", 0.0f);
    const auto again = ts.run(moduletest::noise(20000));
    EXPECT_TRUE(moduletest::allFinite(again));
    const auto dryAgain = moduletest::noise(20000);
    for (size_t i = startSequenceLength(48000); i < again.size(); ++i)
        ASSERT_EQ(again[i], dryAgain[i - 2]) << i;
}

TEST(TapeStopModule, MeterFollowsThePeakAndFallsToItsFloor)
{
    TapeStop ts(48000);
    ts.run(std::vector<float>(startSequenceLength(48000), 0.0f));
    std::vector<float> in(16, 0.0f);
    in[13] = 1.0f; // reaches the output on the block's last sample
    ts.run(in);
    EXPECT_EQ(ts.get("METERBAR"), 0.0f);

    // Release time constant 0.4 s: still above the floor after 4 s, at the floor after 5 s.
    ts.run(std::vector<float>(4 * 48000, 0.0f));
    EXPECT_GT(ts.get("METERBAR"), -100.0f);
    EXPECT_LT(ts.get("METERBAR"), -80.0f);
    ts.run(std::vector<float>(48000, 0.0f));
    EXPECT_EQ(ts.get("METERBAR"), -100.0f);

    // Loud output is capped at +20 dB.
    ts.run(std::vector<float>(8, 1000.0f));
    EXPECT_EQ(ts.get("METERBAR"), 20.0f);
}

TEST(TapeStopModule, SilenceStaysSilentThroughStopAndStart)
{
    TapeStop ts(48000);
    for (float stop : {0.0f, 1.0f, 0.0f, 1.0f})
    {
        ts.set("Stop", stop);
        for (float v : ts.run(std::vector<float>(30000, 0.0f)))
            ASSERT_EQ(v, 0.0f);
    }
}

#include "ModuleTestUtils.h"

#include "warpDSP.h"

using moduletest::ModuleUnderTest;
using Warp = ModuleUnderTest<dspWarp>;

TEST(WarpModule, ZonesHaveTheirDefaultsLabelsAndPaths)
{
    Warp warp(48000);
    moduletest::expectZones(warp.zones, {
                                            {"WARP", "/warpDSP/WARP", 0.0f},
                                            {"WarpFreq", "/warpDSP/WarpParams/WarpFreq", 50.0f},
                                            {"WarpLength", "/warpDSP/WarpParams/WarpLength", 0.06f},
                                            {"WarpAmount", "/warpDSP/WarpAmount", 100.0f},
                                        });
}

TEST(WarpModule, SwitchedOffTheOutputIsTheInput)
{
    Warp warp(48000);
    const auto in = moduletest::noise(96000);
    EXPECT_EQ(warp.run(in), in);
}

TEST(WarpModule, SwitchingFadesIntoAFiveMillisecondDelayedCopyAndBack)
{
    // With the amount at 0 no bump moves the transposer, so its delay stays at 0 and the
    // transposed signal is the input delayed by the 5 ms window.
    struct Case
    {
        int rate;
        size_t window, fade;
    };

    for (const auto& c : {Case{48000, 240, 480}, Case{96000, 480, 960}, Case{32000, 160, 320}})
    {
        SCOPED_TRACE(c.rate);
        Warp warp(c.rate);
        warp.set("WarpAmount", 0.0f);
        warp.set("WARP", 1.0f);

        const auto in = moduletest::noise(4 * c.fade);
        const auto on = warp.run(in, 64);
        const auto delayed = [&](size_t i) { return i >= c.window ? in[i - c.window] : 0.0f; };

        for (size_t i = 0; i < in.size(); ++i)
        {
            const float env = std::min(1.0f, static_cast<float>(i + 1) / static_cast<float>(c.fade));
            ASSERT_NEAR(on[i], (1.0f - env) * in[i] + env * delayed(i), 1.0e-5f) << i;
        }
        EXPECT_EQ(on.back(), delayed(in.size() - 1));

        // Switched off: the envelope falls by one step per sample from 1, then the input is back.
        warp.set("WARP", 0.0f);
        const auto more = moduletest::noise(2 * c.fade, 7);
        const auto off = warp.run(more, 64);
        for (size_t i = 0; i < more.size(); ++i)
        {
            const size_t at = in.size() + i;
            const float d = at >= c.window ? (at - c.window < in.size() ? in[at - c.window]
                                                                        : more[at - c.window - in.size()])
                                           : 0.0f;
            const float env = std::max(0.0f, 1.0f - static_cast<float>(i + 1) / static_cast<float>(c.fade));
            ASSERT_NEAR(off[i], (1.0f - env) * more[i] + env * d, 1.0e-5f) << i;
        }
        EXPECT_EQ(off.back(), more.back());
    }
}

TEST(WarpModule, WarpingLowersThePitchAndSilenceStaysSilent)
{
    Warp warp(48000);
    warp.set("WARP", 1.0f);
    const auto in = moduletest::sine(480000, 1000.0, 48000.0);
    const auto out = warp.run(in);
    ASSERT_TRUE(moduletest::allFinite(out));

    // The sags only ever lower the pitch: over 10 s there are fewer cycles, never more.
    const int inCycles = moduletest::upwardCrossings(in, 4800, in.size());
    const int outCycles = moduletest::upwardCrossings(out, 4800, out.size());
    EXPECT_LT(outCycles, inCycles);
    EXPECT_GT(outCycles, inCycles * 9 / 10);

    Warp quiet(48000);
    quiet.set("WARP", 1.0f);
    for (float v : quiet.run(std::vector<float>(96000, 0.0f)))
        ASSERT_EQ(v, 0.0f);
}

TEST(WarpModule, LongReleaseKeepsTheOutputEqualToTheInput)
{
    // The release counter stops growing once it no longer changes the envelope.
    Warp warp(192000);
    warp.set("WARP", 1.0f);
    warp.run(moduletest::noise(4000));
    warp.set("WARP", 0.0f);
    warp.run(std::vector<float>(dspWarp::releaseCap + 5000, 0.0f), 4096);

    const auto in = moduletest::noise(2000, 3);
    EXPECT_EQ(warp.run(in), in);

    // Switching on again still fades in from 0.
    warp.set("WARP", 1.0f);
    warp.set("WarpAmount", 0.0f);
    const auto on = warp.run(in);
    EXPECT_NEAR(on[0], (1.0f - 1.0f / 1920.0f) * in[0] + (1.0f / 1920.0f) * in[0], 0.01f);
    EXPECT_TRUE(moduletest::allFinite(on));
}

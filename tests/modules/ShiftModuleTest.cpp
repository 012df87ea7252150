#include "ModuleTestUtils.h"

#include "shiftDSP.h"

using moduletest::ModuleUnderTest;
using Shift = ModuleUnderTest<dspShift>;

TEST(ShiftModule, ZonesHaveTheirDefaultsLabelsAndPaths)
{
    Shift shift(48000);
    moduletest::expectZones(shift.zones, {
                                             {"Glide", "/shiftDSP/Glide", 50.0f},
                                             {"Window", "/shiftDSP/Window", 2048.0f},
                                             {"Xfade", "/shiftDSP/Xfade", 75.0f},
                                             {"shift", "/shiftDSP/shift", 0.0f},
                                         });
}

TEST(ShiftModule, AtRestTheOutputIsTheInput)
{
    Shift shift(48000);
    const auto in = moduletest::noise(5000);
    EXPECT_EQ(shift.run(in, 100), in);
}

TEST(ShiftModule, OctaveUpAndDownAfterTheGlide)
{
    struct Case
    {
        float semitones, glideMs;
        int expectedCrossings; // of a 440 Hz sine over the last 0.5 s
    };

    for (const auto& c : {Case{12.0f, 50.0f, 440}, Case{-12.0f, 50.0f, 110}, Case{7.0f, 0.0f, 330}})
    {
        SCOPED_TRACE(c.semitones);
        Shift shift(48000);
        shift.set("shift", c.semitones);
        shift.set("Glide", c.glideMs);
        const auto out = shift.run(moduletest::sine(72000, 440.0, 48000.0));
        EXPECT_NEAR(moduletest::upwardCrossings(out, 48000, 72000), c.expectedCrossings, 4);
    }
}

TEST(ShiftModule, WrapperSetsTheWindowFromTheRateAndAZeroWindowStaysFinite)
{
    for (double rate : {44100.0, 48000.0, 96000.0})
    {
        SCOPED_TRACE(rate);
        ShiftDSP<float> wrapper;
        wrapper.prepare({rate, 512, 2});
        const float expected = static_cast<float>(rate) / 48000.0f * 2048.0f;
        EXPECT_EQ(wrapper.getZone(0, ShiftZones::window), expected);
        EXPECT_EQ(wrapper.getZone(1, ShiftZones::window), expected);
    }

    Shift shift(48000);
    shift.set("Window", 0.0f);
    shift.set("shift", 5.0f);
    EXPECT_TRUE(moduletest::allFinite(shift.run(moduletest::noise(4000))));
    shift.set("Window", 2048.0f);
    EXPECT_TRUE(moduletest::allFinite(shift.run(moduletest::noise(4000))));
}

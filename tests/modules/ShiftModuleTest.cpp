#include "ModuleTestUtils.h"

#include "shiftDSP.h"

#include <algorithm>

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

TEST(ShiftModule, ABendOutOfRestReadsTheInputThatCameDuringTheRest)
{
    // A constant input comes out constant through any shift, so long as the taps find it in
    // the line: here they read only samples that arrived while the module was at rest.
    for (const float semitones : {12.0f, -12.0f, 0.5f})
    {
        SCOPED_TRACE(semitones);
        Shift shift(48000);
        shift.set("Glide", 0.0f);
        const std::vector<float> dc(6000, 0.75f);
        ASSERT_EQ(shift.run(dc), dc);

        shift.set("shift", semitones);
        for (float v : shift.run(dc))
            ASSERT_NEAR(v, 0.75f, 1.0e-5f);
    }
}

TEST(ShiftModule, BendingRestingAndBendingAgainDoNotDependOnTheBlockSize)
{
    // The module is at rest from the start, bends, returns to rest once the wet gain has
    // faded out (flushed to zero, as in the processor's block), and bends again.
    juce::ScopedNoDenormals noDenormals;
    struct Segment
    {
        size_t length;
        float semitones;
    };
    const Segment segments[] = {{2000, 0.0f}, {4000, 5.0f}, {20000, 0.0f}, {4000, -7.0f}};

    const auto render = [&segments](int blockSize)
    {
        Shift shift(8000);
        shift.set("Glide", 0.0f);
        std::vector<float> out;
        unsigned seed = 1;
        for (const auto& segment : segments)
        {
            shift.set("shift", segment.semitones);
            const auto in = moduletest::noise(segment.length, seed++);
            const auto part = shift.run(in, blockSize);
            if (segment.semitones == 0.0f)
                EXPECT_TRUE(std::equal(in.end() - 500, in.end(), part.end() - 500)) << "at rest by the end";
            else
                EXPECT_NE(part, in) << "bent";
            out.insert(out.end(), part.begin(), part.end());
        }
        return out;
    };

    const auto reference = render(512);
    for (const int blockSize : {1, 37, 4096})
        EXPECT_EQ(render(blockSize), reference) << blockSize;
}

TEST(ShiftDSPWrapper, StereoBlocksGiveEachChannelWhatItsInstanceAloneGives)
{
    // The wrapper runs its two instances together over a stereo block; each channel must come
    // out as an instance of its own gives it, sample for sample, while both bend, while one
    // rests, through glides and settled shifts, and with zones outside the usual ranges.
    struct Case
    {
        const char* name;
        std::vector<std::pair<float, float>> shifts; // per segment of 6000 samples, left and right
        float glideMs, windowLeft, windowRight;
        int blockSize;
    };

    const std::vector<Case> cases{
        {"both bend", {{3.0f, 3.0f}, {-5.0f, 12.0f}, {0.5f, -0.25f}}, 50.0f, 2048.0f, 2048.0f, 512},
        {"one rests", {{0.0f, 7.0f}, {4.0f, 0.0f}, {0.0f, 0.0f}}, 50.0f, 2048.0f, 2048.0f, 256},
        {"jumps", {{12.0f, -12.0f}, {-12.0f, 12.0f}}, 0.0f, 2048.0f, 2048.0f, 100},
        {"own windows", {{5.0f, 5.0f}, {-3.0f, 2.0f}}, 20.0f, 1881.6f, 4096.0f, 512},
        {"tiny window", {{5.0f, -5.0f}}, 50.0f, 0.0f, 3.0f, 64},
        {"window beyond the line", {{5.0f, -5.0f}}, 50.0f, 65536.0f, 40000.0f, 512},
        {"runaway glide", {{5.0f, -5.0f}}, -1.0f, 2048.0f, 2048.0f, 512},
        {"single samples", {{7.0f, -2.0f}}, 5.0f, 2048.0f, 2048.0f, 1},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ShiftDSP<float> wrapper;
        wrapper.prepare({48000.0, static_cast<juce::uint32>(c.blockSize), 2});
        Shift left(48000), right(48000);
        wrapper.setZone(ShiftZones::glide, c.glideMs);
        left.set(ShiftZones::glide, c.glideMs);
        right.set(ShiftZones::glide, c.glideMs);
        wrapper.setZone(0, ShiftZones::window, c.windowLeft);
        wrapper.setZone(1, ShiftZones::window, c.windowRight);
        left.set(ShiftZones::window, c.windowLeft);
        right.set(ShiftZones::window, c.windowRight);

        unsigned seed = 3;
        for (const auto& [shiftLeft, shiftRight] : c.shifts)
        {
            wrapper.setZone(0, ShiftZones::shift, shiftLeft);
            wrapper.setZone(1, ShiftZones::shift, shiftRight);
            left.set(ShiftZones::shift, shiftLeft);
            right.set(ShiftZones::shift, shiftRight);

            const auto inLeft = moduletest::sine(6000, 330.0, 48000.0);
            const auto inRight = moduletest::noise(6000, seed++);
            const auto [outLeft, outRight] = moduletest::runStereo(wrapper, inLeft, inRight, c.blockSize);
            ASSERT_TRUE(moduletest::sameSamples(left.run(inLeft, c.blockSize), outLeft));
            ASSERT_TRUE(moduletest::sameSamples(right.run(inRight, c.blockSize), outRight));
        }
    }
}

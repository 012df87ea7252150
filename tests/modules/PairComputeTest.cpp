#include "ModuleTestUtils.h"

#include "tapeStopDSP.h"
#include "toneDSP.h"
#include "warpDSP.h"

#include <cstring>
#include <limits>

// Modules whose wrapper computes both channels in one pass (SIMD lanes, meters side by side) must
// leave each channel exactly as its own instance computes it alone, to the bit, whatever the zones
// of either channel do.

namespace
{
struct ZoneMove
{
    int block;
    int instance; // -1: both
    const char* zone;
    float value;
};

template <typename Wrapper, typename Module>
void expectPairMatchesSingleInstances(int rate, const std::vector<ZoneMove>& moves, int numBlocks,
                                      int nonFiniteBlock = -1)
{
    Wrapper wrapper;
    wrapper.prepare({(double)rate, 512, 2});
    moduletest::ModuleUnderTest<Module> singles[2]{moduletest::ModuleUnderTest<Module>(rate),
                                                   moduletest::ModuleUnderTest<Module>(rate)};

    const auto first = moduletest::noise(512, 3);
    const auto second = moduletest::sine(512, 330.0, rate, 0.8f);
    const int blockSizes[] = {512, 1, 77, 256, 3, 500};

    for (int b = 0; b < numBlocks; ++b)
    {
        SCOPED_TRACE(b);
        for (const auto& move : moves)
            if (move.block == b)
                for (int k = 0; k < 2; ++k)
                    if (move.instance < 0 || move.instance == k)
                    {
                        wrapper.setZone(k, move.zone, move.value);
                        singles[k].set(move.zone, move.value);
                    }

        const int n = blockSizes[b % 6];
        juce::AudioBuffer<float> pair(2, n);
        pair.copyFrom(0, 0, first.data(), n);
        pair.copyFrom(1, 0, second.data(), n);
        if (b == nonFiniteBlock)
            pair.setSample(1, n / 2, std::numeric_limits<float>::infinity());

        std::vector<float> alone[2];
        for (int k = 0; k < 2; ++k)
        {
            alone[k].assign(pair.getReadPointer(k), pair.getReadPointer(k) + n);
            float* p = alone[k].data();
            singles[k].module->compute(n, &p, &p);
        }

        juce::dsp::AudioBlock<float> block(pair);
        wrapper.process(juce::dsp::ProcessContextReplacing<float>(block));

        for (int k = 0; k < 2; ++k)
        {
            ASSERT_EQ(std::memcmp(pair.getReadPointer(k), alone[k].data(), sizeof(float) * (size_t)n), 0)
                << "channel " << k;
            EXPECT_EQ(wrapper.getZone(k, "METERBAR"), singles[k].get("METERBAR"));
        }
    }
}
} // namespace

TEST(PairCompute, ToneChannelsMatchTheirInstancesAlone)
{
    // Corners, tilt and polarity moving on one channel or both, and an infinity that clears one
    // channel's filters.
    const std::vector<ZoneMove> moves{
        {0, -1, "LP", 9000.0f}, {0, 1, "HP", 200.0f},   {3, 0, "Tone", 60.0f},       {5, -1, "Phase", 1.0f},
        {8, 1, "Tone", -80.0f}, {10, 0, "LP", 2500.0f}, {12, -1, "Center", 1500.0f}, {14, 1, "Phase", 0.0f},
        {20, -1, "HP", 20.0f},  {22, 0, "Tone", 0.0f},  {30, 1, "LP", 20000.0f},
    };
    expectPairMatchesSingleInstances<ToneDSP<float>, dspTone>(48000, moves, 60, 17);
}

TEST(PairCompute, WarpChannelsMatchTheirInstancesAlone)
{
    // Off, switched on for both channels, a faster bump on one channel only (the generators part
    // ways), off again.
    const std::vector<ZoneMove> moves{
        {4, -1, "WARP", 1.0f},
        {6, -1, "WarpLength", 0.01f},
        {30, 1, "WarpFreq", 90.0f},
        {50, -1, "WARP", 0.0f},
    };
    expectPairMatchesSingleInstances<WarpDSP<float>, dspWarp>(48000, moves, 70, 12);
}

TEST(PairCompute, TapeStopChannelsAndMetersMatchTheirInstancesAlone)
{
    // At 8 kHz the stop clock runs out after 9600 samples, so both channels play steadily for a
    // while, then one stops, then both, and both start again.
    const std::vector<ZoneMove> moves{
        {60, 0, "Stop", 1.0f},   {70, 0, "Stop", 0.0f},        {100, -1, "Stop", 1.0f},
        {110, -1, "Stop", 0.0f}, {115, 1, "Stop Time", 50.0f}, {116, 1, "Stop", 1.0f},
        {120, 1, "Stop", 0.0f},
    };
    expectPairMatchesSingleInstances<TapeStopDSP<float>, dspTS>(8000, moves, 240);
}

#include "ModuleTestUtils.h"

#include "chewDSP.h"
#include "shiftDSP.h"
#include "speakerDSP.h"
#include "tapeStopDSP.h"
#include "toneDSP.h"
#include "warpDSP.h"

#include <JuceHeader.h>

#include <cstring>

// A module's output must not depend on how its input is cut into blocks: not while it is busy, not
// through the long quiet stretches a module may rush through (at rest, switched off, bypassed,
// playing steadily), and not when it comes back from them.

namespace
{
constexpr int rate = 8000;
constexpr int length = 64000;

struct ZoneMove
{
    int at; // sample position
    const char* zone;
    float value;
};

/** Noise with a stretch of digital silence and a negative zero inside it. */
std::vector<float> material(unsigned seed)
{
    auto s = moduletest::noise(length, seed);
    std::fill(s.begin() + 26000, s.begin() + 27000, 0.0f);
    s[26500] = -0.0f;
    return s;
}

/** Runs the module over the material in blocks from `sizes` (cycled), cut at every move as well. */
template <typename Module>
std::vector<float> run(const std::vector<ZoneMove>& moves, const std::vector<int>& sizes)
{
    juce::ScopedNoDenormals noDenormals; // as the processor runs its chain
    moduletest::ModuleUnderTest<Module> m(rate);
    const int channels = m.module->getNumInputs();
    std::vector<float> in[2] = {material(1), material(2)};
    std::vector<float> out[2] = {std::vector<float>(length), std::vector<float>(length)};

    size_t nextSize = 0;
    for (int start = 0; start < length;)
    {
        for (const auto& move : moves)
            if (move.at == start)
                m.set(move.zone, move.value);

        int n = std::min(sizes[nextSize++ % sizes.size()], length - start);
        for (const auto& move : moves)
            if (move.at > start && move.at < start + n)
                n = move.at - start;

        float* inputs[2] = {in[0].data() + start, in[1].data() + start};
        float* outputs[2] = {out[0].data() + start, out[1].data() + start};
        m.module->compute(n, inputs, outputs);
        start += n;
    }

    if (channels == 2)
        out[0].insert(out[0].end(), out[1].begin(), out[1].end());
    return out[0];
}

template <typename Module> void expectSplitIndependent(const std::vector<ZoneMove>& moves)
{
    const auto whole = run<Module>(moves, {512});
    const auto pieces = run<Module>(moves, {1, 3, 64, 700, 5, 333, 2048});
    ASSERT_EQ(whole.size(), pieces.size());
    for (size_t i = 0; i < whole.size(); ++i)
        ASSERT_EQ(std::memcmp(&whole[i], &pieces[i], sizeof(float)), 0)
            << "sample " << i << ": " << whole[i] << " vs " << pieces[i];
}
} // namespace

TEST(ModuleBlockSplit, ChewThroughAStillStretch)
{
    expectSplitIndependent<dspChew>({{10000, "ChewAmount", 0.0f}, {30000, "ChewAmount", 80.0f}});
}

TEST(ModuleBlockSplit, WarpSwitchedOffForLongAndOnAgain)
{
    expectSplitIndependent<dspWarp>(
        {{5000, "WARP", 1.0f}, {15000, "WARP", 0.0f}, {40000, "WARP", 1.0f}, {50000, "WARP", 0.0f}});
}

TEST(ModuleBlockSplit, ShiftAtRestAndBentAgain)
{
    // A short glide lets the bend die away to rest within the material.
    expectSplitIndependent<dspShift>({{0, "Glide", 1.0f},
                                      {5000, "shift", 5.0f},
                                      {8000, "shift", 0.0f},
                                      {40000, "shift", -7.0f},
                                      {45000, "shift", 0.0f}});
}

TEST(ModuleBlockSplit, ToneMovingAndSettled)
{
    expectSplitIndependent<dspTone>({{3000, "LP", 3000.0f}, {6000, "Phase", 1.0f}, {9000, "Tone", 70.0f}});
}

TEST(ModuleBlockSplit, SpeakerBypassedUntilSilentInsideAndSwitchedOnAgain)
{
    expectSplitIndependent<dspSpeaker>(
        {{0, "Bypass", 0.0f}, {5000, "Bypass", 1.0f}, {45000, "Bypass", 0.0f}, {55000, "Bypass", 1.0f}});
}

TEST(ModuleBlockSplit, TapeStopPlayingSteadilyStoppedAndStartedAgain)
{
    expectSplitIndependent<dspTS>({{20000, "Stop", 1.0f}, {30000, "Stop", 0.0f}, {60000, "Stop", 1.0f}});
}

/*
 * Tests the chew module, a delay with a fixed 128-sample centre that its modulation can move, on
 * its own through ModuleUnderTest and paired inside the ChewDSP wrapper. The Chew alias runs one
 * dspChew at a given rate; set and get address its zones by label, and run feeds it blocks. The
 * single-instance tests pin defaults and paths, the exact delay with modulation off, the delay
 * bounds with it on, silence, repeatability, zero-length calls, rate changes and the shared sine
 * table. The wrapper tests check that each stereo channel matches a separate instance bit for bit.
 */
#include "ModuleTestUtils.h"

#include "chewDSP.h"

#include <thread>

using moduletest::ModuleUnderTest;
using Chew = ModuleUnderTest<dspChew>;

TEST(ChewModule, ZonesHaveTheirDefaultsLabelsAndPaths)
{
    Chew chew(48000);
    moduletest::expectZones(chew.zones, {
                                            {"AMFreq", "/chewDSP/AMPARAMS/AMFreq", 2.0f},
                                            {"AMDepth", "/chewDSP/AMPARAMS/AMDepth", 50.0f},
                                            {"ChewAmount", "/chewDSP/CHEWPARAMS/ChewAmount", 60.0f},
                                            {"ChewFreq", "/chewDSP/CHEWPARAMS/ChewFreq", 0.05f},
                                            {"ChewDepth", "/chewDSP/CHEWPARAMS/ChewDepth", 60.0f},
                                            {"ChewRandDepth", "/chewDSP/CHEWPARAMS/ChewRandDepth", 60.0f},
                                            {"ChewRandFreq", "/chewDSP/CHEWPARAMS/ChewRandFreq", 45.0f},
                                            {"ChewRandHold", "/chewDSP/CHEWPARAMS/ChewRandHold", 2000.0f},
                                        });
    // One input and one output, so the stereo wrapper needs one instance per channel.
    EXPECT_EQ(chew.module->getNumInputs(), 1);
    EXPECT_EQ(chew.module->getNumOutputs(), 1);
    EXPECT_EQ(chew.module->getSampleRate(), 48000);
}

TEST(ChewModule, WithoutModulationTheInputIsDelayedByExactly128Samples)
{
    struct Case
    {
        int rate;
        float amount, depth, randDepth;
    };

    // Each case silences the modulation in one of two ways, amount 0 or both depths 0, at rates
    // from 8 kHz to 192 kHz. The delay stays 128 samples at every rate rather than a fixed time.
    for (const auto& c :
         {Case{44100, 0.0f, 60.0f, 60.0f}, Case{48000, 0.0f, 100.0f, 100.0f}, Case{96000, 65.0f, 0.0f, 0.0f},
          Case{192000, 100.0f, 0.0f, 0.0f}, Case{8000, 0.0f, 60.0f, 60.0f}})
    {
        SCOPED_TRACE(c.rate);
        Chew chew(c.rate);
        chew.set("ChewAmount", c.amount);
        chew.set("ChewDepth", c.depth);
        chew.set("ChewRandDepth", c.randDepth);

        const auto in = moduletest::noise(3000);
        // A block size of 300 keeps the block edges out of step with the 128-sample delay.
        const auto out = chew.run(in, 300);

        for (size_t i = 0; i < in.size(); ++i)
            ASSERT_EQ(out[i], i < 128 ? 0.0f : in[i - 128]) << i;
    }
}

TEST(ChewModule, ModulatedDelayStaysWithinTwoWindows)
{
    // An impulse comes out only between 0 and 257 samples later, whatever the wobble.
    Chew chew(48000);
    chew.set("ChewAmount", 100.0f);
    chew.set("ChewDepth", 100.0f);
    chew.set("ChewRandDepth", 100.0f);
    chew.set("ChewFreq", 20.0f);
    chew.set("AMDepth", 100.0f);

    std::vector<float> in(48000, 0.0f);
    for (size_t at = 1000; at < in.size(); at += 4000)
        in[at] = 1.0f;
    const auto out = chew.run(in);

    bool modulated = false;
    for (size_t i = 0; i < out.size(); ++i)
    {
        if (out[i] == 0.0f)
            continue;
        // The impulses are 4000 apart and the delay is at most 257, so every nonzero output
        // belongs to the latest impulse; output at 5130 gives 4130 % 4000 = 130.
        const size_t sinceImpulse = (i - 1000) % 4000;
        ASSERT_LE(sinceImpulse, 257u) << i;
        ASSERT_LE(std::abs(out[i]), 1.0f);
        // Any sample off the centre of 128 proves the wobble actually moved the delay.
        modulated = modulated || sinceImpulse != 128;
    }
    EXPECT_TRUE(modulated);
}

TEST(ChewModule, SilenceStaysSilentUnderFullModulation)
{
    for (int rate : {44100, 96000})
    {
        Chew chew(rate);
        chew.set("ChewAmount", 100.0f);
        chew.set("ChewDepth", 100.0f);
        chew.set("ChewRandDepth", 100.0f);
        chew.set("ChewRandFreq", 100.0f);
        chew.set("AMDepth", 100.0f);
        // Even with random and AM modulation at full, zeros in must give exact zeros out.
        const auto out = chew.run(std::vector<float>(20000, 0.0f));
        for (float v : out)
            ASSERT_EQ(v, 0.0f);
    }
}

TEST(ChewModule, InstancesMatchUntilTheirRandomFrequenciesDiffer)
{
    Chew a(48000), b(48000), c(48000);
    c.set("ChewRandFreq", 46.0f);

    const auto in = moduletest::sine(24000, 440.0, 48000.0);
    const auto outA = a.run(in, 512);
    // a and b are separate instances fed in different block sizes and must still agree, so the
    // random sequence starts the same in each instance.
    const auto outB = b.run(in, 100); // block size does not matter
    const auto outC = c.run(in, 512);

    EXPECT_EQ(outA, outB);
    EXPECT_NE(outA, outC);
}

TEST(ChewModule, ZeroSamplesChangeNothing)
{
    Chew a(48000), b(48000);
    float* none = nullptr;
    a.module->compute(0, &none, &none);
    // A zero and a negative count must leave the state untouched, so a and b still match
    // afterwards.
    a.module->compute(-3, &none, &none);

    const auto in = moduletest::noise(2000);
    EXPECT_EQ(a.run(in), b.run(in));
}

TEST(ChewModule, RateChangeKeepsZonesAndDelayLine)
{
    Chew chew(48000);
    chew.set("ChewAmount", 0.0f);
    const auto in = moduletest::noise(1000);
    auto out = chew.run(in);

    // Changing the rate must keep the zone values and the delay line's contents.
    chew.module->instanceConstants(44100);
    EXPECT_EQ(chew.module->getSampleRate(), 44100);
    EXPECT_EQ(chew.get("ChewAmount"), 0.0f);

    // The delay line carries on: the next block starts with the last 128 input samples.
    out = chew.run(std::vector<float>(128, 0.0f));
    for (size_t i = 0; i < 128; ++i)
        ASSERT_EQ(out[i], in[in.size() - 128 + i]);
}

TEST(ChewModule, SineTableIsSharedAndFilledOnce)
{
    const float* fromThreads[4]{};
    std::vector<std::thread> threads;
    for (auto& p : fromThreads)
        threads.emplace_back([&p] { p = dspChew::sineTable(); });
    for (auto& t : threads)
        t.join();

    const float* table = dspChew::sineTable();
    for (auto* p : fromThreads)
        EXPECT_EQ(p, table);

    EXPECT_EQ(table[0], 0.0f);
    // The table holds one sine cycle over 65536 entries, so index 16384 is a quarter turn; the
    // entry must equal the float sine of its own index exactly.
    EXPECT_EQ(table[16384], std::sin(16384.0f * static_cast<float>(6.283185307179586 / 65536.0)));
    EXPECT_NEAR(table[16384], 1.0f, 1.0e-6f);
    EXPECT_NEAR(table[49152], -1.0f, 1.0e-6f);
}

TEST(ChewDSPWrapper, SetChewDepthWritesBothInstances)
{
    ChewDSP<float> wrapper;
    // prepare takes the rate, the block size and the channel count.
    wrapper.prepare({48000.0, 512, 2});
    wrapper.setChewDepth(12.0f);
    EXPECT_EQ(wrapper.getZone(0, "ChewDepth"), 12.0f);
    EXPECT_EQ(wrapper.getZone(1, "ChewDepth"), 12.0f);

    // The second channel's instance can be given its own random frequency.
    wrapper.setZone(1, ChewZones::randFreq, 22.9f);
    // Channel 0 keeps the module's default of 45.
    EXPECT_EQ(wrapper.getZone(0, ChewZones::randFreq), 45.0f);
    EXPECT_EQ(wrapper.getZone(1, ChewZones::randFreq), 22.9f);
}

TEST(ChewDSPWrapper, StereoBlocksGiveEachChannelWhatItsInstanceAloneGives)
{
    // The wrapper runs its two instances together over a stereo block; each channel must come
    // out as an instance of its own gives it, sample for sample, from the very first sample on,
    // in the usual ranges and outside them alike.
    struct Case
    {
        const char* name;
        float amount, depth, randDepth, randFreqLeft, randFreqRight, randHold, amFreq, amDepth, freq;
        int blockSize;
    };

    for (const auto& c : {
             // The first case uses the values the plug-in's defaults map to. The cases after it
             // push past the usual ranges: a negative random frequency, 60000 Hz at a 48 kHz rate,
             // a hold of 0 and a random depth of 5000.
             Case{"plug-in defaults", 65.0f, 60.0f, 75.0f, 21.9f, 22.9f, 175.0f, 0.03f, 75.0f, 0.17f, 512},
             Case{"full and fast", 100.0f, 100.0f, 100.0f, 100.0f, 90.0f, 10.0f, 20.0f, 100.0f, 20.0f, 64},
             Case{"still", 0.0f, 60.0f, 60.0f, 45.0f, 45.0f, 2000.0f, 2.0f, 50.0f, 0.05f, 333},
             Case{"single samples", 60.0f, 60.0f, 60.0f, 45.0f, 46.0f, 2000.0f, 2.0f, 50.0f, 0.05f, 1},
             Case{"backwards phasor", 60.0f, 60.0f, 60.0f, -45.0f, 45.0f, 2000.0f, -2.0f, 50.0f, 0.05f, 256},
             Case{"more than a cycle a sample", 60.0f, 60.0f, 60.0f, 60000.0f, 45.0f, 2000.0f, 2.0f, 50.0f,
                  0.05f, 256},
             Case{"endless hold and wild bumps", 100.0f, 100.0f, 5000.0f, 100.0f, 100.0f, 0.0f, 2.0f, 100.0f,
                  0.05f, 256},
         })
    {
        SCOPED_TRACE(c.name);
        ChewDSP<float> wrapper;
        wrapper.prepare({48000.0, static_cast<juce::uint32>(c.blockSize), 2});
        Chew left(48000), right(48000);

        // Every zone is written the same way to the wrapper and to both reference instances, so
        // any difference in the output can only come from how the wrapper runs them together.
        const auto setAll = [&](const char* label, float l, float r)
        {
            wrapper.setZone(0, label, l);
            wrapper.setZone(1, label, r);
            left.set(label, l);
            right.set(label, r);
        };
        setAll(ChewZones::amount, c.amount, c.amount);
        setAll(ChewZones::depth, c.depth, c.depth);
        setAll(ChewZones::randDepth, c.randDepth, c.randDepth);
        setAll(ChewZones::randFreq, c.randFreqLeft, c.randFreqRight);
        setAll(ChewZones::randHold, c.randHold, c.randHold);
        setAll(ChewZones::amFreq, c.amFreq, c.amFreq);
        setAll(ChewZones::amDepth, c.amDepth, c.amDepth);
        setAll(ChewZones::freq, c.freq, c.freq);

        // Left is a sine with added noise, and right is noise from another seed, so the two
        // channels differ and any mix-up between them would show.
        auto inLeft = moduletest::sine(24000, 440.0, 48000.0);
        const auto noise = moduletest::noise(24000);
        for (size_t i = 0; i < inLeft.size(); ++i)
            inLeft[i] += 0.2f * noise[i];
        const auto inRight = moduletest::noise(24000, 7);

        // The references run in the same block size as the wrapper.
        const auto [outLeft, outRight] = moduletest::runStereo(wrapper, inLeft, inRight, c.blockSize);
        EXPECT_TRUE(moduletest::sameSamples(left.run(inLeft, c.blockSize), outLeft));
        EXPECT_TRUE(moduletest::sameSamples(right.run(inRight, c.blockSize), outRight));
    }
}

/*
 * Checks how MonoModuleWrapper and StereoModuleWrapper drive their module instances, using probe
 * modules that count their setup calls and compute calls and give outputs that can be worked out
 * by hand. Each test builds a wrapper, prepares it with a rate, block size and channel count, sets
 * zones by label or path, and runs cleared buffers through it. The probe's bargraph is a shared
 * atomic zone that holds the number of samples computed, so it shows how far each instance has
 * run. The tests check set-up order, zone lookup, how channels map to instances and how long
 * blocks are split.
 */
#include <gtest/gtest.h>

#include "ModuleWrapper.h"

#include <vector>

namespace
{
// A module that records how the wrapper drives it. Mono: adds its instance's offset zone
// to every sample. Stereo (two in, two out): writes in0 + 10 * in1 to out0 and in1 - in0 to out1.
template <int Channels> class ProbeModule : public dspFaust
{
public:
    int getNumInputs() override { return Channels; }
    int getNumOutputs() override { return Channels; }

    // Registers three zones: Offset inside "Some Box", the "Stop Time" button, and the shared
    // METERBAR bargraph. Their paths replace spaces with underscores, as in
    // /probeDSP/Some_Box/Offset.
    void buildUserInterface(UI* ui) override
    {
        ui->openVerticalBox("probeDSP");
        ui->openHorizontalBox("Some Box");
        ui->addHorizontalSlider("Offset", &offset, 0.0f, -1.0f, 1.0f, 0.01f);
        ui->closeBox();
        ui->addCheckButton("Stop Time", &other);
        registerSharedBargraph(ui, "METERBAR", meter, -20.0f, 3.0f);
        ui->closeBox();
    }

    int getSampleRate() override { return rate; }
    // init is the only place inits grows, so inits tells a full initialisation apart from a call
    // to instanceConstants alone.
    void init(int r) override
    {
        ++inits;
        instanceInit(r);
    }
    void instanceInit(int r) override
    {
        instanceConstants(r);
        instanceResetUserInterface();
        instanceClear();
    }
    void instanceConstants(int r) override
    {
        ++constantCalls;
        rate = r;
    }
    void instanceResetUserInterface() override
    {
        offset = 0.0f;
        other = 0.0f;
    }
    void instanceClear() override { samplesSeen = 0; }
    dspFaust* clone() override { return new ProbeModule(); }
    void metadata(Meta* m) override { m->declare("name", "probeDSP"); }

    void compute(int count, FAUSTFLOAT** in, FAUSTFLOAT** out) override
    {
        // An empty block returns before any counter changes, so computeCalls counts only calls
        // that did work.
        if (count <= 0)
            return;
        ++computeCalls;
        maxCount = std::max(maxCount, count);
        for (int i = 0; i < count; ++i)
        {
            if constexpr (Channels == 1)
            {
                out[0][i] = in[0][i] + offset;
            }
            else
            {
                const float a = in[0][i], b = in[1][i];
                out[0][i] = a + 10.0f * b;
                out[1][i] = b - a;
            }
        }
        samplesSeen += count;
        // The meter holds a running total: after one 37-sample block it reads 37.
        meter.store(static_cast<float>(samplesSeen), std::memory_order_relaxed);
    }

    float offset = 0.0f, other = 0.0f;
    std::atomic<float> meter{0.0f};
    int rate = -1, inits = 0, constantCalls = 0, computeCalls = 0, maxCount = 0, samplesSeen = 0;
};

template <typename SampleType> class ProbeDSP : public MonoModuleWrapper<SampleType, ProbeModule<1>>
{
};

template <typename SampleType> class StereoProbeDSP : public StereoModuleWrapper<SampleType, ProbeModule<2>>
{
};

struct Block
{
    // AudioBuffer does not zero its samples, so the buffer is cleared here and the expected
    // outputs depend only on what each test writes.
    Block(int channels, int samples) : buffer(channels, samples) { buffer.clear(); }

    void process(juce::dsp::ProcessorBase& processor)
    {
        juce::dsp::AudioBlock<float> block(buffer);
        processor.process(juce::dsp::ProcessContextReplacing<float>(block));
    }

    juce::AudioBuffer<float> buffer;
};
} // namespace

TEST(ModuleWrapper, FirstPrepareInitialisesLaterOnesOnlyRecomputeConstants)
{
    ProbeDSP<float> wrapper;
    // rate starts at -1 and only instanceConstants changes it.
    EXPECT_EQ(wrapper.getInstance(0).rate, -1); // nothing initialised at construction

    wrapper.prepare({48000.0, 64, 2});
    wrapper.setZone("Offset", 0.5f);
    wrapper.prepare({44100.7, 64, 2}); // fractional rates are truncated
    wrapper.reset();

    for (int k = 0; k < 2; ++k)
    {
        auto& m = wrapper.getInstance(k);
        EXPECT_EQ(m.inits, 1);
        // init ran only once, yet instanceConstants ran three times across the two prepares and
        // the reset.
        EXPECT_EQ(m.constantCalls, 3);
        // The rate 44100.7 comes back as 44100.
        EXPECT_EQ(m.getSampleRate(), 44100);
        EXPECT_EQ(wrapper.getZone(k, "Offset"), 0.5f); // zones survive prepare and reset
    }

    // A rate of 1 or less is stored, so the next prepare initialises again.
    wrapper.prepare({1.0, 64, 2});
    wrapper.prepare({96000.0, 64, 2});
    EXPECT_EQ(wrapper.getInstance(0).inits, 2);
    // The second full init ran instanceResetUserInterface, so Offset went back to its default of
    // 0.
    EXPECT_EQ(wrapper.getZone(0, "Offset"), 0.0f);
}

TEST(ModuleWrapper, ZonesAreFoundByPathAndLabelAndUnknownNamesAreIgnored)
{
    ProbeDSP<float> wrapper;
    wrapper.prepare({48000.0, 64, 2});

    const auto& map = wrapper.getZoneMap(0);
    // METERBAR is the third zone; it is counted here even though it is not a parameter zone.
    EXPECT_EQ(map.getParamsCount(), 3);
    EXPECT_EQ(map.getPathMap().count("/probeDSP/Some_Box/Offset"), 1u);
    EXPECT_EQ(map.getPathMap().count("/probeDSP/Stop_Time"), 1u);
    EXPECT_EQ(map.getLabelMap().count("Stop Time"), 1u);

    wrapper.setZone(1, "/probeDSP/Some_Box/Offset", 0.25f);
    wrapper.setZone(0, "Stop Time", 1.0f);
    EXPECT_EQ(wrapper.getZone(1, "Offset"), 0.25f);
    EXPECT_EQ(wrapper.getZone(0, "Offset"), 0.0f);
    EXPECT_EQ(wrapper.getZone(0, "/probeDSP/Stop_Time"), 1.0f);

    wrapper.setZone("NoSuchZone", 3.0f);
    // Instance 5 does not exist, so this call changes nothing and getZone(5, ...) returns 0.
    wrapper.setZone(5, "Offset", 3.0f);
    EXPECT_EQ(wrapper.getZone(0, "NoSuchZone"), 0.0f);
    EXPECT_EQ(wrapper.getZone(5, "Offset"), 0.0f);
    EXPECT_EQ(wrapper.getZone(0, "Offset"), 0.0f);
    EXPECT_EQ(wrapper.getZone(1, "Offset"), 0.25f);
}

TEST(ModuleWrapper, SharedZoneIsReadThroughItsAtomic)
{
    ProbeDSP<float> wrapper;
    wrapper.prepare({48000.0, 64, 2});
    Block block(2, 37);
    block.process(wrapper);

    // The bargraph can be found only as a shared zone, and getZone reads its atomic.
    EXPECT_EQ(wrapper.getZoneMap(0).getParamZone("METERBAR"), nullptr);
    ASSERT_EQ(wrapper.getZoneMap(0).getSharedZone("METERBAR"), &wrapper.getInstance(0).meter);
    EXPECT_EQ(wrapper.getZone(0, "METERBAR"), 37.0f);
    EXPECT_EQ(wrapper.getZone(0, "/probeDSP/METERBAR"), 37.0f);
}

TEST(ModuleWrapper, EachChannelRunsItsOwnInstanceAndExtraChannelsAreLeftAlone)
{
    ProbeDSP<float> wrapper;
    wrapper.prepare({48000.0, 64, 3});
    wrapper.setZone(0, "Offset", 1.0f);
    wrapper.setZone(1, "Offset", 2.0f);

    Block block(3, 16);
    block.process(wrapper);
    EXPECT_EQ(block.buffer.getSample(0, 5), 1.0f);
    EXPECT_EQ(block.buffer.getSample(1, 5), 2.0f);
    // Channel 2 reads 0 after processing. An instance with Offset at 0 would also give 0 here.
    EXPECT_EQ(block.buffer.getSample(2, 5), 0.0f);

    Block mono(1, 16);
    mono.process(wrapper);
    EXPECT_EQ(mono.buffer.getSample(0, 15), 1.0f);
    EXPECT_EQ(wrapper.getInstance(0).computeCalls, 2);
    // The one-channel block ran instance 0 alone, so instance 1 still has one compute call.
    EXPECT_EQ(wrapper.getInstance(1).computeCalls, 1);

    Block empty(2, 0);
    empty.process(wrapper);
    // The empty block adds no compute call.
    EXPECT_EQ(wrapper.getInstance(0).computeCalls, 2);
}

TEST(ModuleWrapper, UnpreparedWrapperLeavesAudioUnchanged)
{
    ProbeDSP<float> wrapper;
    Block block(2, 8);
    block.buffer.setSample(0, 3, 0.5f);
    block.process(wrapper);
    EXPECT_EQ(block.buffer.getSample(0, 3), 0.5f);
    EXPECT_EQ(wrapper.getInstance(0).computeCalls, 0);
}

TEST(StereoModuleWrapper, MonoBlocksFeedBothInputsAndTakeTheFirstOutput)
{
    StereoProbeDSP<float> wrapper;
    wrapper.prepare({48000.0, 32, 2});

    Block stereo(2, 32);
    for (int i = 0; i < 32; ++i)
    {
        stereo.buffer.setSample(0, i, 1.0f);
        stereo.buffer.setSample(1, i, 2.0f);
    }
    stereo.process(wrapper);
    // With a = 1 and b = 2, channel 0 is 1 + 10 * 2 = 21 and channel 1 is 2 - 1 = 1.
    EXPECT_EQ(stereo.buffer.getSample(0, 31), 21.0f);
    EXPECT_EQ(stereo.buffer.getSample(1, 31), 1.0f);

    Block mono(1, 32);
    for (int i = 0; i < 32; ++i)
        mono.buffer.setSample(0, i, 1.0f);
    mono.process(wrapper);
    // The one channel feeds both inputs: 1 + 10 * 1 = 11.
    EXPECT_EQ(mono.buffer.getSample(0, 0), 11.0f);

    Block three(3, 32);
    three.buffer.setSample(0, 0, 1.0f);
    three.process(wrapper);
    EXPECT_EQ(three.buffer.getSample(0, 0), 1.0f);
    // The three-channel block is not processed: its sample stays 1, and the count stays at the two
    // earlier blocks.
    EXPECT_EQ(wrapper.getInstance(0).computeCalls, 2);
}

TEST(StereoModuleWrapper, BlocksLongerThanPreparedAreProcessedInPieces)
{
    StereoProbeDSP<float> wrapper;
    wrapper.prepare({48000.0, 32, 2});

    Block block(2, 100);
    for (int i = 0; i < 100; ++i)
        block.buffer.setSample(0, i, static_cast<float>(i));
    block.process(wrapper);

    auto& m = wrapper.getInstance(0);
    // The 100 samples are split into pieces of at most 32, the prepared block size, while the
    // total still reaches 100.
    EXPECT_EQ(m.maxCount, 32);
    EXPECT_EQ(m.samplesSeen, 100);
    // Channel 1 starts at zero, so its output is 0 - i = -i, and this shows that each piece lines
    // up with its own samples.
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(block.buffer.getSample(1, i), -static_cast<float>(i)) << i;
}

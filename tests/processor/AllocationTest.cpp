#include "AllocationCounter.h"
#include "ProcessorFixture.h"

using namespace testing_support;

// The whole processBlock allocates nothing, whatever the host does between blocks: parameter
// changes of every kind and to every end of their ranges, a transport start, bypass on and off,
// on every accepted layout (mono input included), with blocks shorter and longer than prepared.
TEST(ProcessorAllocation, ProcessBlockAllocatesNothing)
{
    constexpr int prepared = 256;
    const struct
    {
        int ins, outs;
    } layouts[] = {{2, 2}, {1, 2}, {1, 1}};

    for (const auto& layout : layouts)
    {
        SCOPED_TRACE(juce::String(layout.ins) + " in, " + juce::String(layout.outs) + " out");
        PluginProcessor processor;
        setLayout(processor, layout.ins, layout.outs);
        TestPlayHead playHead;
        processor.setPlayHead(&playHead);
        processor.prepareToPlay(48000.0, prepared);

        juce::AudioBuffer<float> audio(layout.outs, 3 * prepared);
        juce::Random random(1);
        juce::MidiBuffer midi;
        std::vector<juce::AudioBuffer<float>> blocks;
        for (const int length : {prepared, 100, 1, 3 * prepared - 1})
            blocks.emplace_back(audio.getArrayOfWritePointers(), layout.outs, 0, length);

        const auto expectNoAllocation = [&](const juce::String& after, bool bypassed = false)
        {
            for (int ch = 0; ch < audio.getNumChannels(); ++ch)
                for (int i = 0; i < audio.getNumSamples(); ++i)
                    audio.setSample(ch, i, 0.5f * (random.nextFloat() - 0.5f));
            ScopedAllocationCounter counter;
            for (auto& block : blocks)
                if (bypassed)
                    processor.processBlockBypassed(block, midi);
                else
                    processor.processBlock(block, midi);
            EXPECT_EQ(counter.getCount(), 0) << "after " << after;
        };

        expectNoAllocation("preparation");
        for (auto* parameter : processor.getParameters())
        {
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(parameter);
            ASSERT_NE(ranged, nullptr);
            for (const float value : {1.0f, 0.0f, 0.5f, ranged->getDefaultValue()})
            {
                parameter->setValueNotifyingHost(value);
                expectNoAllocation(ranged->getParameterID() + " = " + parameter->getCurrentValueAsText());
            }
        }

        playHead.playing = true;
        expectNoAllocation("transport start");
        expectNoAllocation("bypass on", true);
        expectNoAllocation("bypass off");
    }
}

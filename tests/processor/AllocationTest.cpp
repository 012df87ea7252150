#include "AllocationCounter.h"
#include "LockCounter.h"
#include "ProcessorFixture.h"

#include <functional>
#include <vector>

using namespace testing_support;

// The whole processBlock allocates nothing and takes no lock, whatever the host does between
// blocks: parameter changes of every kind and to every end of their ranges, factory presets
// loaded on the message thread, a transport start, bypass on and off, on every accepted layout
// (mono input included), with blocks shorter and longer than prepared.
TEST(ProcessorAllocation, ProcessBlockAllocatesNothingAndTakesNoLock)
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

        // What happens between blocks, and whether the blocks after it are bypassed.
        struct Step
        {
            juce::String what;
            std::function<void()> change;
            bool bypassed = false;
        };
        std::vector<Step> steps{{"preparation", [] {}}};
        for (auto* parameter : processor.getParameters())
        {
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(parameter);
            ASSERT_NE(ranged, nullptr);
            for (const float value : {1.0f, 0.0f, 0.5f, ranged->getDefaultValue()})
                steps.push_back({ranged->getParameterID() + " = " + ranged->getText(value, 32),
                                 [parameter, value] { parameter->setValueNotifyingHost(value); }});
        }
        const auto& presetNames = processor.presetManager->factory.names;
        ASSERT_GE(presetNames.size(), 4);
        for (const int index :
             {0, presetNames.size() / 3, 2 * presetNames.size() / 3, presetNames.size() - 1})
            steps.push_back({"factory preset " + presetNames[index], [&processor, index]
                             { EXPECT_TRUE(processor.presetManager->loadFactoryPreset(index)); }});
        steps.push_back({"transport start", [&playHead] { playHead.playing = true; }});
        steps.push_back({"bypass on", [] {}, true});
        steps.push_back({"bypass off", [] {}});

        for (const auto& step : steps)
        {
            step.change();
            for (int ch = 0; ch < audio.getNumChannels(); ++ch)
                for (int i = 0; i < audio.getNumSamples(); ++i)
                    audio.setSample(ch, i, 0.5f * (random.nextFloat() - 0.5f));

            int allocations = 0, locks = 0;
            {
                ScopedAllocationCounter allocationCounter;
                ScopedLockCounter lockCounter;
                for (auto& block : blocks)
                    if (step.bypassed)
                        processor.processBlockBypassed(block, midi);
                    else
                        processor.processBlock(block, midi);
                allocations = allocationCounter.getCount();
                locks = lockCounter.getCount();
            }
            EXPECT_EQ(allocations, 0) << "after " << step.what;
            EXPECT_EQ(locks, 0) << "after " << step.what;
        }
    }
}

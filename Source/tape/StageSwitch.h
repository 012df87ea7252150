#pragma once

#include <JuceHeader.h>

/**
 * On/off switching of an engine stage without clicks. A stage that is off and stays off is
 * skipped; a stage whose switch changes is processed for one more (or one first) block and
 * its output is crossfaded over that block with an untouched copy of its input.
 *
 * Usage, around the stage's in-place processing of a buffer:
 *     if (stageSwitch.begin (buffer))
 *     {
 *         stage.process (buffer);
 *         stageSwitch.end (buffer);
 *     }
 * or simply stageSwitch.process (buffer, [&] (auto& b) { stage.process (b); });
 */
class StageSwitch
{
public:
    /** Finds the switch parameter's raw value in the tree (the ID must exist). */
    StageSwitch(juce::AudioProcessorValueTreeState& vts, const juce::String& switchParamID);

    /** Sizes the crossfade copy and takes the remembered state from the switch: no fade follows. */
    void prepare(int numChannels, int maxBlockSize);

    /** Reads the switch. Returns false when the stage is off and stays off: skip it. Otherwise
        copies the input for a crossfade if the switch has changed, and returns true. */
    bool begin(const juce::AudioBuffer<float>& buffer) noexcept;

    /** Reads the switch again and, when a change is pending, crossfades the processed buffer
        with the copied input and settles the remembered state. */
    void end(juce::AudioBuffer<float>& buffer) noexcept;

    template <typename StageFunction>
    void process(juce::AudioBuffer<float>& buffer, StageFunction&& processStage)
    {
        if (begin(buffer))
        {
            processStage(buffer);
            end(buffer);
        }
    }

    bool isOn() const noexcept { return switchValue->load() != 0.0f; }
    /** Whether the switch equals 1 exactly (the latency sum uses this test). */
    bool isExactlyOn() const noexcept { return switchValue->load() == 1.0f; }
    bool getRememberedState() const noexcept { return rememberedState; }
    bool isCrossfadePending() const noexcept { return crossfadePending; }

private:
    std::atomic<float>* switchValue = nullptr;
    bool rememberedState = false;
    bool crossfadePending = false;
    juce::AudioBuffer<float> crossfadeBuffer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(StageSwitch)
};

/*
 * Wraps a stage's processing. begin decides whether the stage runs and copies its input when the
 * switch changes; end crossfades and settles rememberedState. begin must therefore come before end
 * on the same buffer.
 */
#include "StageSwitch.h"
#include "velldsp_dsp_utils/GainRamps.h"

StageSwitch::StageSwitch(juce::AudioProcessorValueTreeState& vts, const juce::String& switchParamID)
    : switchValue(vts.getRawParameterValue(switchParamID))
{
    jassert(switchValue != nullptr);
}

void StageSwitch::prepare(int numChannels, int maxBlockSize)
{
    crossfadeBuffer.setSize(numChannels, maxBlockSize, false, false, true);
    // Because the remembered state starts from the current switch, no crossfade follows a prepare.
    rememberedState = isOn();
    crossfadePending = false;
}

bool StageSwitch::begin(const juce::AudioBuffer<float>& buffer) noexcept
{
    const auto on = isOn();
    if (!on && !rememberedState)
        return false;

    if (on != rememberedState)
    {
        // The copy holds the unprocessed input, taken before the stage changes the buffer.
        crossfadeBuffer.makeCopyOf(buffer, true);
        crossfadePending = true;
    }

    return true;
}

void StageSwitch::end(juce::AudioBuffer<float>& buffer) noexcept
{
    const auto on = isOn();
    if (on == rememberedState || !crossfadePending)
        return;

    const auto numChannels = juce::jmin(buffer.getNumChannels(), crossfadeBuffer.getNumChannels());
    const auto numSamples = juce::jmin(buffer.getNumSamples(), crossfadeBuffer.getNumSamples());
    if (numChannels > 0 && numSamples > 0)
    {
        // s = 0 fades the processed signal in, s = 1 fades it out.
        const auto s = on ? 0.0f : 1.0f;
        // Worked: when turning on (s = 0), the processed gain ramps from 0 to 1 and the copy's
        // gain from 1 to 0. Turning off swaps them, so the two gains always sum to 1.
        for (int ch = 0; ch < numChannels; ++ch)
        {
            auto* processed = buffer.getWritePointer(ch);
            velldsp::GainRamps::multiplyByRamp(processed, numSamples, s, 1.0f - 2.0f * s);
            velldsp::GainRamps::addWithRamp(processed, crossfadeBuffer.getReadPointer(ch), numSamples,
                                            1.0f - s, 2.0f * s - 1.0f);
        }
    }

    rememberedState = on;
    crossfadePending = false;
}

/*
 * Declares the 24 host parameters in the flat order of ParamIDs::all, and reacts when the
 * parameter state tree is replaced. Floats get a text parser that clamps to their range. Booleans
 * and the Play/Stop choice use the framework's own types, and every ID carries the same version
 * hint. The order matters: the bend lamp reads SHIFT by flat index and the reels read STOP as the
 * last parameter, so SHIFT must stay third and STOP last.
 */
#include "PluginProcessor.h"
#include "QVSafeReading.h"

namespace
{
using Layout = juce::AudioProcessorValueTreeState::ParameterLayout;

juce::ParameterID pid(const char* id)
{
    return {id, ParamIDs::versionHint};
}

void addFloat(Layout& layout, const char* id, const char* name, float min, float max, float step, float skew,
              float defaultValue, const char* unit)
{
    // Text a host types in is read without the framework's overflow on huge exponents and kept in
    // range.
    const auto fromText = [min, max](const juce::String& text)
    { return (float)juce::jlimit((double)min, (double)max, QVSafeReading::readLeadingNumber(text)); };
    // Step and skew shape the normalised range. The skew of 0.3 on Chew Speed and AM Frequency
    // gives the low end more of the control's travel.
    layout.add(std::make_unique<juce::AudioParameterFloat>(
        pid(id), name, juce::NormalisableRange<float>(min, max, step, skew), defaultValue,
        juce::AudioParameterFloatAttributes().withLabel(unit).withValueFromStringFunction(fromText)));
}

void addBool(Layout& layout, const char* id, const char* name, bool defaultValue)
{
    layout.add(std::make_unique<juce::AudioParameterBool>(pid(id), name, defaultValue));
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout PluginProcessor::createParameters()
{
    using namespace ParamIDs;
    Layout layout;
    // The arguments after the name are min, max, step, skew, default and unit, all in the
    // parameter's own units.
    addFloat(layout, chew, "Chew", 0.0f, 100.0f, 1.0f, 1.0f, 65.0f, "%");
    addFloat(layout, depth, "Depth", 0.0f, 100.0f, 1.0f, 1.0f, 60.0f, "%");
    addFloat(layout, shift, "Bend", -12.0f, 12.0f, 0.01f, 1.0f, 0.0f, "semitones");
    addBool(layout, magnetosis, "Magnetosis", false);
    addFloat(layout, drive, "Drive", 0.0f, 100.0f, 0.01f, 1.0f, 69.23f, "%");
    addFloat(layout, drops, "Drops", 0.0f, 100.0f, 0.01f, 1.0f, 0.0f, "%");
    addFloat(layout, azimuth, "Azimuth", -75.0f, 75.0f, 0.01f, 1.0f, 32.42f, "deg");
    addFloat(layout, bias, "Bias", 0.0f, 100.0f, 0.1f, 1.0f, 13.6f, "%");
    addFloat(layout, hp, "High-Pass Filter", 20.0f, 800.0f, 0.1f, 1.0f, 122.3f, "Hz");
    addFloat(layout, tone, "Tone", -100.0f, 100.0f, 0.1f, 1.0f, 0.0f, "");
    addFloat(layout, lp, "Low-Pass Filter", 1000.0f, 20000.0f, 0.1f, 1.0f, 14475.5f, "Hz");
    addBool(layout, phase, "Phase", false);
    addFloat(layout, mix, "Global Mix", 0.0f, 100.0f, 1.0f, 1.0f, 100.0f, "%");
    addBool(layout, speaker, "Speaker", false);
    addFloat(layout, speed, "Chew Speed", 0.01f, 20.0f, 0.01f, 0.3f, 0.17f, "Hz");
    addFloat(layout, randFreq, "Randomness Frequency", 10.0f, 100.0f, 0.1f, 1.0f, 21.9f, "Hz");
    addFloat(layout, randHold, "Randomness Hold", 10.0f, 2000.0f, 1.0f, 1.0f, 175.0f, "ms");
    addFloat(layout, randDepth, "Randomness Depth", 0.0f, 100.0f, 1.0f, 1.0f, 75.0f, "%");
    addFloat(layout, amRate, "AM Frequency", 0.01f, 20.0f, 0.01f, 0.3f, 0.03f, "Hz");
    addFloat(layout, amDepth, "AM Depth", 0.0f, 100.0f, 1.0f, 1.0f, 75.0f, "%");
    addBool(layout, stereo, "Mismatch", true);
    addFloat(layout, input, "In", -20.0f, 20.0f, 0.01f, 1.0f, 0.0f, "dB");
    addFloat(layout, output, "Out", -20.0f, 20.0f, 0.01f, 1.0f, 3.37f, "dB");
    // Index 0 is Play. With two choices the normalised value is 0 for Play and 1 for Stop, which
    // Reel::step compares with 0.5.
    layout.add(std::make_unique<juce::AudioParameterChoice>(pid(stop), "Play/Stop",
                                                            juce::StringArray{"Play", "Stop"}, 0));
    return layout;
}

// A state-tree listener callback that runs when the tree the listener follows is redirected, as
// when a whole stored state replaces it.
void PluginProcessor::valueTreeRedirected(juce::ValueTree&)
{
    // Closing a gesture on each side-panel parameter makes the side view drop stale value read-outs.
    for (auto* id : {ParamIDs::speed, ParamIDs::randFreq, ParamIDs::randHold, ParamIDs::randDepth,
                     ParamIDs::amRate, ParamIDs::amDepth})
    {
        // Each ID is looked up separately for each call, and an unknown ID skips that call. The
        // empty gesture changes no value.
        if (auto* p = parameters->getParameter(id))
            p->beginChangeGesture();
        if (auto* p = parameters->getParameter(id))
            p->endChangeGesture();
    }
}

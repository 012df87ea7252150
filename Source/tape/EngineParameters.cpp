/*
 * Registers every tape-engine parameter in a fixed order, grouped by stage, with ranges, defaults
 * and text conversions. Small local helpers wrap the shared factories for plain floats,
 * four-decimal floats, cutoff frequencies and on/off switches. TapeParamIndex in the header counts
 * positions in this order, so moving or inserting a parameter shifts those numbers. The file also
 * supplies the choice texts of the hysteresis mode and the mix group.
 */
#include "EngineParameters.h"
#include "VivaRoriProcessor.h"
#include "velldsp_dsp_utils/OversamplingParameters.h"

namespace TapeParamChoices
{
juce::StringArray hysteresisModes()
{
    // Six choices; the mode parameter defaults to index 0, the first.
    return {"RK2", "RK4", "NR4", "NR8", "STN", "V1"};
}

juce::StringArray mixGroups()
{
    // The mix-group parameter defaults to index 0, the "N/A" entry.
    return {"N/A", "1", "2", "3", "4"};
}
} // namespace TapeParamChoices

void VivaroriModelAudioProcessor::addParameters(Parameters& params)
{
    using namespace velldsp;
    using namespace velldsp::ParamUtils;
    namespace ID = TapeParamIDs;

    // Every ID gets version hint 0.
    const auto pid = [](const char* paramID) { return juce::ParameterID{paramID, 0}; };
    const juce::NormalisableRange<float> unitRange{0.0f, 1.0f};
    const juce::NormalisableRange<float> bipolarRange{-1.0f, 1.0f};
    constexpr float linear = -1000.0f; // a gain "centre" that leaves the range unskewed

    // A plain float parameter shown with the given text, read back as a plain number.
    const auto addFloat = [&](const char* paramID, const juce::String& name,
                              const juce::NormalisableRange<float>& range, float defaultValue,
                              const FloatParameter::ValueToText& toText)
    {
        // Typed text is parsed back with stringToFloatVal.
        emplace_param<FloatParameter>(params, pid(paramID), name, range, defaultValue, toText,
                                      &stringToFloatVal);
    };
    const auto addPlain = [&](const char* paramID, const juce::String& name,
                              const juce::NormalisableRange<float>& range, float defaultValue)
    { addFloat(paramID, name, range, defaultValue, &floatValToString); };
    // Shows four decimals, used for the loss settings whose defaults sit at their range minimum.
    const auto addFourDecimals = [&](const char* paramID, const juce::String& name,
                                     const juce::NormalisableRange<float>& range, float defaultValue)
    { addFloat(paramID, name, range, defaultValue, &floatValToStringDecimal<4>); };
    // The input filters' cut-offs: Hz up to 1000, kHz above; "k", "kHz" or "khz" at the end reads as kHz.
    const auto addCutoff = [&](const char* paramID, const juce::String& name,
                               const juce::NormalisableRange<float>& range, float defaultValue)
    {
        emplace_param<FloatParameter>(params, pid(paramID), name, range, defaultValue, &freqValToString,
                                      &stringToFreqVal);
    };
    const auto addSwitch = [&](const char* paramID, const juce::String& name, bool defaultValue)
    { emplace_param<BoolParameter>(params, pid(paramID), name, defaultValue); };

    // Engine gains and mix
    createGainDBParameter(params, pid(ID::inGain), "Input Gain", -30.0f, 6.0f, linear, 0.0f);
    // Input gain spans -30 to 6 dB and output gain -30 to 30 dB, both unskewed with 0 dB defaults.
    createGainDBParameter(params, pid(ID::outGain), "Output Gain", -30.0f, 30.0f, linear, 0.0f);
    // Defaults to the top of its 0 to 1 range.
    emplace_param<PercentParameter>(params, pid(ID::dryWet), "Dry/Wet", unitRange, 1.0f);

    // Input filters
    addSwitch(ID::inputFiltersOnOff, "Input Filters On/Off", false);
    // Both cutoffs default to the outer ends of their ranges, 20 Hz and 22 kHz.
    addCutoff(ID::inputFilterLow, "Input Low Cut", rangeWithCentre(20.0f, 2000.0f, 250.0f), 20.0f);
    addCutoff(ID::inputFilterHigh, "Input High Cut", rangeWithCentre(2000.0f, 22000.0f, 10000.0f), 22000.0f);
    addSwitch(ID::inputFilterMakeup, "Input Cut Makeup", false);

    // Tone
    addSwitch(ID::toneOnOff, "Tone On/Off", true);
    addPlain(ID::toneBass, "Tone Bass", bipolarRange, 0.0f);
    addPlain(ID::toneTreble, "Tone Treble", bipolarRange, 0.0f);
    emplace_param<FreqHzParameter>(params, pid(ID::toneTransitionFreq), "Tone Transition Frequency",
                                   rangeWithCentre(100.0f, 4000.0f, 500.0f), 500.0f);

    // Compression
    addSwitch(ID::compOnOff, "Compression On/Off", false);
    // Range 0 to 9 with 3 at the centre; at the default 0, computeGains returns unity gain for
    // every sample even with the stage switched on.
    createGainDBParameter(params, pid(ID::compAmount), "Compression Amount", 0.0f, 9.0f, 3.0f, 0.0f);
    createTimeMsParameter(params, pid(ID::compAttack), "Compression Attack",
                          rangeWithCentre(0.1f, 50.0f, 10.0f), 5.0f);
    // Release defaults to 200 ms within 10 to 1000 ms, skewed so that 100 ms sits at the centre.
    createTimeMsParameter(params, pid(ID::compRelease), "Compression Release",
                          rangeWithCentre(10.0f, 1000.0f, 100.0f), 200.0f);

    // Hysteresis
    addSwitch(ID::hystOnOff, "Tape On/Off", true);
    addPlain(ID::drive, "Tape Drive", unitRange, 0.5f);
    addPlain(ID::sat, "Tape Saturation", unitRange, 0.5f);
    addPlain(ID::width, "Tape Bias", unitRange, 0.5f);
    // Tape mode defaults to the first entry of hysteresisModes.
    emplace_param<ChoiceParameter>(params, pid(ID::mode), "Tape Mode", TapeParamChoices::hysteresisModes(),
                                   0);
    // The oversampler's parameters go in here, between mode and loss_onoff, under the os prefix.
    OversamplingChoices::addParameters(params, oversamplingPrefix);

    // Loss and azimuth
    addSwitch(ID::lossOnOff, "Loss On/Off", true);
    // Speed runs from 1 to 50 with 15 at the centre and defaults to 30.
    addPlain(ID::speed, "Tape Speed", rangeWithCentre(1.0f, 50.0f, 15.0f), 30.0f);
    addFourDecimals(ID::spacing, "Tape Spacing", rangeWithCentre(0.1f, 20.0f, 10.0f), 0.1f);
    addFourDecimals(ID::thickness, "Tape Thickness", rangeWithCentre(0.1f, 50.0f, 15.0f), 0.1f);
    addFourDecimals(ID::gap, "Playhead Gap", rangeWithCentre(1.0f, 50.0f, 10.0f), 1.0f);
    // Azimuth uses a plain linear range of plus or minus 75.
    addPlain(ID::azimuth, "Azimuth", {-75.0f, 75.0f}, 0.0f);

    // Wow and flutter
    addSwitch(ID::flutterOnOff, "Wow/Flutter On/Off", true);
    addPlain(ID::flutterRate, "Flutter Rate", unitRange, 0.3f);
    addPlain(ID::flutterDepth, "Flutter Depth", unitRange, 0.0f);
    addPlain(ID::wowRate, "Wow Rate", unitRange, 0.25f);
    addPlain(ID::wowDepth, "Wow Depth", unitRange, 0.0f);
    addPlain(ID::wowVariance, "Wow Variance", unitRange, 0.0f);
    addPlain(ID::wowDrift, "Wow Drift", unitRange, 0.0f);

    // Degrade
    addSwitch(ID::degradePoint1x, "Degrade Point1x", false);
    addSwitch(ID::degradeOnOff, "Degrade On/Off", false);
    addPlain(ID::degradeDepth, "Degrade Depth", unitRange, 0.0f);
    // Amount 0 puts the degrade filter's base cutoff at 20 kHz and the hiss at zero.
    addPlain(ID::degradeAmount, "Degrade Amount", unitRange, 0.0f);
    addPlain(ID::degradeVariance, "Degrade Variance", unitRange, 0.0f);
    // At envelope 0 the hiss does not follow the level, and the detector release is 5000 ms.
    addPlain(ID::degradeEnvelope, "Degrade Envelope", unitRange, 0.0f);

    // Chew
    addSwitch(ID::chewOnOff, "Chew On/Off", false);
    // Chew depth and frequency are also addressed by flat indices 45 and 46 in TapeParamIndex.
    addPlain(ID::chewDepth, "Chew Depth", unitRange, 0.0f);
    addPlain(ID::chewFreq, "Chew Freq", unitRange, 0.0f);
    addPlain(ID::chewVariance, "Chew Variance", unitRange, 0.0f);

    // Mid/side and stereo balance
    addSwitch(ID::midSide, "Mid/Side Mode", false);
    // Balance runs from -1 to 1 and is shown and typed as a percentage.
    emplace_param<FloatParameter>(params, pid(ID::stereoBalance), "Stereo Balance", bipolarRange, 0.0f,
                                  &percentValToString, &stringToPercentVal);
    addSwitch(ID::stereoMakeup, "Stereo Makeup", true);

    // Mix groups
    emplace_param<ChoiceParameter>(params, pid(ID::mixGroup), "Mix Group", TapeParamChoices::mixGroups(), 0);
}

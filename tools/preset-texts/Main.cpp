// skrimble-preset-texts: writes the factory preset texts (Resources/presets/*.preset) from the
// designs below, in the preset file format the shell writes: XML declaration, blank line, root
// "Parameters" with the name, maker, product, version and editor attributes, one PARAM per
// parameter, "\r\n" line ends and attributes wrapped beyond 60 columns. Values are stored the
// way the parameter tree stores them: the value as the parameter holds it (snapped to its step,
// single precision), written as a double.
//
// Usage: skrimble-preset-texts <output folder>

#include "PluginProcessor.h"

namespace
{
// Parameter order of the two preset forms. The older form also carries "WARP", a control of
// earlier versions that no longer exists.
const char* const olderOrder[] = {ParamIDs::azimuth,
                                  ParamIDs::bias,
                                  ParamIDs::chew,
                                  ParamIDs::drive,
                                  ParamIDs::drops,
                                  ParamIDs::hp,
                                  ParamIDs::input,
                                  ParamIDs::lp,
                                  ParamIDs::magnetosis,
                                  ParamIDs::mix,
                                  ParamIDs::output,
                                  ParamIDs::phase,
                                  ParamIDs::shift,
                                  ParamIDs::speaker,
                                  ParamIDs::stop,
                                  ParamIDs::tone,
                                  "WARP",
                                  ParamIDs::amDepth,
                                  ParamIDs::amRate,
                                  ParamIDs::depth,
                                  ParamIDs::randDepth,
                                  ParamIDs::randFreq,
                                  ParamIDs::randHold,
                                  ParamIDs::speed,
                                  ParamIDs::stereo};

struct Design
{
    const char* name;     // "presetName"
    const char* fileName; // resource file name without ".preset"
    const char* version;  // "0.1.2" and "0.1.3": older form; "0.9.0": newer form
    const char* lidState;
    const char* sideOpen; // nullptr: no "SIDEOPEN" attribute
    // Plain values as "ID=value" pairs; "ID=-" writes the PARAM without a value, and "ID==text"
    // writes the text as it stands instead of the stored single-precision value.
    const char* values;
};

// The factory presets in the product's list order.
const Design designs[] = {
    {"Default", "Default", "0.1.3", "1", "0",
     "AZIMUTH=32.42 BIAS==13.6 CHEW=65 DRIVE==69.22999572753906 DROPS=0 HP=122.3 INPUT=0 LP=14475.5 "
     "MAGNETOSIS=0 MIX=100 "
     "OUTPUT=3.37 PHASE=0 SHIFT=0 SPEAKER=0 STOP=0 TONE==1.490116119384766e-6 WARP=41 AMDEPTH=75 AMRATE=0.03 "
     "DEPTH=60 RANDDEPTH=75 RANDFREQ=21.9 RANDHOLD=175 SPEED==0.17 STEREO=-"},
    {"Born in 91", "Born in 91", "0.1.2", "0", nullptr,
     "AZIMUTH=0 BIAS=50 CHEW=100 DRIVE=78.19 DROPS=4.32 HP=534.2 INPUT=0 LP=12759.1 MAGNETOSIS=0 MIX=49 "
     "OUTPUT=-5.01 PHASE=0 SHIFT=0 SPEAKER=1 STOP=0 TONE=0 WARP=21 AMDEPTH=50 AMRATE=2 DEPTH=60 RANDDEPTH=60 "
     "RANDFREQ=45 RANDHOLD=2000 SPEED=0.05 STEREO=1"},
    // A record with a scratch: deep, fast chew, dropouts and a little flutter in level.
    {"Broken record", "Broken record", "0.1.3", "1", nullptr,
     "AZIMUTH=12.5 BIAS=40 CHEW=88 DRIVE=55.4 DROPS=38.6 HP=90.5 INPUT=0 LP=9800 MAGNETOSIS=0 MIX=100 "
     "OUTPUT=1.5 PHASE=0 SHIFT=-0.35 SPEAKER=0 STOP=0 TONE=-12.5 WARP=63 AMDEPTH=45 AMRATE=1.2 DEPTH=82 "
     "RANDDEPTH=85 RANDFREQ=64.3 RANDHOLD=320 SPEED=2.4 STEREO=1"},
    // The small built-in amplifier of a portable cassette player.
    {"Cassette amp", "Cassette amp", "0.1.2", "0", nullptr,
     "AZIMUTH=-8.6 BIAS=35 CHEW=30 DRIVE=62.8 DROPS=3.5 HP=160 INPUT=2.5 LP=8200 MAGNETOSIS=0 MIX=100 "
     "OUTPUT=-1.8 PHASE=0 SHIFT=0 SPEAKER=1 STOP=0 TONE=-18 WARP=25 AMDEPTH=20 AMRATE=0.6 DEPTH=35 "
     "RANDDEPTH=40 "
     "RANDFREQ=25 RANDHOLD=400 SPEED=0.45 STEREO=1"},
    // Barely touched: a clean machine to start from.
    {"Clean start", "Clean start", "0.1.2", "0", nullptr,
     "AZIMUTH=0 BIAS=50 CHEW=0 DRIVE=25 DROPS=0 HP=20 INPUT=0 LP=20000 MAGNETOSIS=0 MIX=100 OUTPUT=0 PHASE=0 "
     "SHIFT=0 SPEAKER=0 STOP=0 TONE=0 WARP=0 AMDEPTH=0 AMRATE=0.03 DEPTH=0 RANDDEPTH=0 RANDFREQ=21.9 "
     "RANDHOLD=175 SPEED=0.17 STEREO=0"},
    // Lots of random movement, held in check by a lower mix.
    {"Controlled Chaos", "Controlled chaos", "0.1.3", "1", nullptr,
     "AZIMUTH=-22.7 BIAS=28.4 CHEW=82 DRIVE=71.6 DROPS=24.8 HP=110.2 INPUT=0 LP=11500 MAGNETOSIS=0 MIX=72 "
     "OUTPUT=0.8 PHASE=0 SHIFT=0 SPEAKER=0 STOP=0 TONE=-6.5 WARP=70 AMDEPTH=55 AMRATE=3.5 DEPTH=74 "
     "RANDDEPTH=92 RANDFREQ=78.4 RANDHOLD=90 SPEED=1.35 STEREO=1"},
    // Strong magnetisation, a wrong bias and a skewed head.
    {"Deviant Magnets", "Deviant magnets", "0.1.2", "0", nullptr,
     "AZIMUTH=-41.3 BIAS=82.5 CHEW=40 DRIVE=86.7 DROPS=6.2 HP=75 INPUT=1.5 LP=13200 MAGNETOSIS=1 MIX=100 "
     "OUTPUT=-3.2 PHASE=0 SHIFT=0 SPEAKER=0 STOP=0 TONE=8 WARP=35 AMDEPTH=30 AMRATE=0.25 DEPTH=50 "
     "RANDDEPTH=55 "
     "RANDFREQ=30 RANDHOLD=600 SPEED=0.3 STEREO=1"},
    // Two mismatched machines, left and right, blended with the dry signal.
    {"Double trouble", "Double trouble", "0.1.2", "0", nullptr,
     "AZIMUTH=48.6 BIAS=45 CHEW=55 DRIVE=58.3 DROPS=8.4 HP=95 INPUT=0 LP=14000 MAGNETOSIS=0 MIX=62 OUTPUT=1 "
     "PHASE=1 SHIFT=0 SPEAKER=0 STOP=0 TONE=0 WARP=50 AMDEPTH=40 AMRATE=0.8 DEPTH=70 RANDDEPTH=65 "
     "RANDFREQ=35 "
     "RANDHOLD=250 SPEED=0.65 STEREO=1"},
    // Warm, rounded and gently wobbling.
    {"Good old days", "Good old days", "0.1.3", "1", nullptr,
     "AZIMUTH=6.4 BIAS=38 CHEW=32 DRIVE=57.2 DROPS=2.1 HP=70 INPUT=0 LP=8600 MAGNETOSIS=0 MIX=100 OUTPUT=0.5 "
     "PHASE=0 SHIFT=0 SPEAKER=0 STOP=0 TONE=-22.5 WARP=30 AMDEPTH=25 AMRATE=0.15 DEPTH=40 RANDDEPTH=45 "
     "RANDFREQ=18.5 RANDHOLD=700 SPEED=0.12 STEREO=1"},
    // Overbiased tape that smears and forgets.
    {"Memory bias", "Memory bias", "0.1.2", "0", nullptr,
     "AZIMUTH=-15 BIAS=88.5 CHEW=46 DRIVE=64.1 DROPS=11.3 HP=85 INPUT=0 LP=10400 MAGNETOSIS=0 MIX=100 "
     "OUTPUT=1.2 PHASE=0 SHIFT=0 SPEAKER=0 STOP=0 TONE=-10 WARP=45 AMDEPTH=35 AMRATE=0.4 DEPTH=55 "
     "RANDDEPTH=60 "
     "RANDFREQ=28 RANDHOLD=500 SPEED=0.22 STEREO=1"},
    // Dark and slow, for late-night keys and vocals.
    {"Midnight Poet", "Midnight Poet", "0.1.3", "1", "0",
     "AZIMUTH=-10.2 BIAS=30 CHEW=52 DRIVE=48.9 DROPS=1.5 HP=60 INPUT=0 LP=5200 MAGNETOSIS=0 MIX=100 OUTPUT=2 "
     "PHASE=0 SHIFT=-0.12 SPEAKER=0 STOP=0 TONE=-42.5 WARP=40 AMDEPTH=30 AMRATE=0.08 DEPTH=58 RANDDEPTH=50 "
     "RANDFREQ=15 RANDHOLD=900 SPEED=0.08 STEREO=1"},
    // A tape that has aged: less top, less bottom, more wobble and dropouts.
    {"Older you", "Older you", "0.1.2", "0", nullptr,
     "AZIMUTH=25 BIAS=20 CHEW=64 DRIVE=61.5 DROPS=19.6 HP=210 INPUT=0 LP=6300 MAGNETOSIS=0 MIX=100 "
     "OUTPUT=1.8 PHASE=0 SHIFT=0 SPEAKER=0 STOP=0 TONE=-15 WARP=55 AMDEPTH=40 AMRATE=0.2 DEPTH=66 "
     "RANDDEPTH=70 RANDFREQ=24 RANDHOLD=450 SPEED=0.28 STEREO=1"},
    // Bent down by a fifth.
    {"Plead the 5th", "Plead the 5th", "0.1.2", "0", nullptr,
     "AZIMUTH=0 BIAS=40 CHEW=35 DRIVE=60 DROPS=0 HP=80 INPUT=0 LP=12000 MAGNETOSIS=1 MIX=100 OUTPUT=0 "
     "PHASE=0 SHIFT=-7 SPEAKER=0 STOP=0 TONE=-5 WARP=20 AMDEPTH=20 AMRATE=0.1 DEPTH=40 RANDDEPTH=40 "
     "RANDFREQ=20 RANDHOLD=300 SPEED=0.15 STEREO=1"},
    // Narrow band, hard drive and a small speaker: a distant broadcast.
    {"Radio tower", "Radio tower", "0.1.2", "0", nullptr,
     "AZIMUTH=-30.5 BIAS=25 CHEW=38 DRIVE=82.4 DROPS=9.7 HP=620 INPUT=3 LP=3600 MAGNETOSIS=0 MIX=100 "
     "OUTPUT=-2.5 PHASE=0 SHIFT=0 SPEAKER=1 STOP=0 TONE=25 WARP=30 AMDEPTH=60 AMRATE=0.9 DEPTH=45 "
     "RANDDEPTH=70 "
     "RANDFREQ=52 RANDHOLD=220 SPEED=0.5 STEREO=0"},
    // Tight low cut, bright and pushed: snares crack through.
    {"Snare focus", "Snare focus", "0.1.2", "0", nullptr,
     "AZIMUTH=5 BIAS=18.5 CHEW=18 DRIVE=74.6 DROPS=0 HP=185.5 INPUT=2 LP=16500 MAGNETOSIS=0 MIX=85 "
     "OUTPUT=-1.5 PHASE=0 SHIFT=0 SPEAKER=0 STOP=0 TONE=32.5 WARP=10 AMDEPTH=10 AMRATE=0.05 DEPTH=25 "
     "RANDDEPTH=30 RANDFREQ=21.9 RANDHOLD=175 SPEED=0.2 STEREO=1"},
    // Tape caught in the mechanism: maximum chew, heavy dropouts, dull top.
    {"Swollowed tape", "Swollowed tape", "0.1.2", "0", nullptr,
     "AZIMUTH=-55.4 BIAS=60 CHEW=100 DRIVE=66.8 DROPS=42.5 HP=120 INPUT=0 LP=7000 MAGNETOSIS=0 MIX=100 "
     "OUTPUT=2.5 PHASE=0 SHIFT=-0.6 SPEAKER=0 STOP=0 TONE=-20 WARP=85 AMDEPTH=65 AMRATE=0.7 DEPTH=95 "
     "RANDDEPTH=90 RANDFREQ=40 RANDHOLD=150 SPEED=0.6 STEREO=1"},
    // Gentle chorus-like wobble that sits under synth pads and leads.
    {"Synth companion", "Synth companion", "0.9.0", "0", "0",
     "AMDEPTH=20 AMRATE=0.35 AZIMUTH=14.2 BIAS=42 CHEW=44 DEPTH=48 DRIVE=52.5 DROPS=0 HP=45 INPUT=0 LP=15500 "
     "MAGNETOSIS=0 MIX=100 OUTPUT=0.6 PHASE=0 RANDDEPTH=35 RANDFREQ=22 RANDHOLD=600 SHIFT=0 SPEAKER=0 "
     "SPEED=0.35 "
     "STEREO=1 STOP=0 TONE=5"},
    {"CHEWBACKY", "CHEWBACKY", "0.1.3", "1", "0",
     "AZIMUTH=18.3 BIAS=33 CHEW=92 DRIVE=70.5 DROPS=12 HP=100 INPUT=0 LP=11000 MAGNETOSIS=0 MIX=100 OUTPUT=1 "
     "PHASE=0 SHIFT=0 SPEAKER=0 STOP=0 TONE=-8 WARP=75 AMDEPTH=50 AMRATE=0.5 DEPTH=84 RANDDEPTH=80 "
     "RANDFREQ=33.3 RANDHOLD=260 SPEED=0.85 STEREO=-"},
    // Drum kit, scattered by short dropouts.
    {"KIT SCAT", "KIT SCAT", "0.1.3", "1", "0",
     "AZIMUTH=0 BIAS=22 CHEW=25 DRIVE=76 DROPS=34.5 HP=65 INPUT=1 LP=15000 MAGNETOSIS=0 MIX=100 OUTPUT=-1 "
     "PHASE=0 SHIFT=0 SPEAKER=0 STOP=0 TONE=10 WARP=20 AMDEPTH=30 AMRATE=4 DEPTH=30 RANDDEPTH=75 "
     "RANDFREQ=61 RANDHOLD=80 SPEED=0.4 STEREO=1"},
    // The same, further apart.
    {"KIT SCATTER", "KIT SCATTER", "0.1.3", "1", "0",
     "AZIMUTH=-12 BIAS=22 CHEW=35 DRIVE=78.5 DROPS=61.3 HP=70 INPUT=1 LP=14200 MAGNETOSIS=0 MIX=100 "
     "OUTPUT=-1 PHASE=0 SHIFT=0 SPEAKER=0 STOP=0 TONE=12.5 WARP=35 AMDEPTH=45 AMRATE=6.5 DEPTH=40 "
     "RANDDEPTH=88 RANDFREQ=85.5 RANDHOLD=40 SPEED=0.9 STEREO=1"},
    // Drums under water: dull, swaying and pulsing.
    {"KIT WATERLOG", "KIT WATERLOG", "0.1.3", "1", "0",
     "AZIMUTH=20 BIAS=55 CHEW=72 DRIVE=60 DROPS=5 HP=40 INPUT=0 LP=2400 MAGNETOSIS=0 MIX=100 OUTPUT=4 "
     "PHASE=0 "
     "SHIFT=-0.2 SPEAKER=0 STOP=0 TONE=-35 WARP=60 AMDEPTH=60 AMRATE=3.8 DEPTH=76 RANDDEPTH=60 RANDFREQ=20 "
     "RANDHOLD=500 SPEED=0.7 STEREO=1"},
    // Hot input into hard drive, for aggressive starts.
    {"Mongrel START", "Mongrel START", "0.1.3", "1", "0",
     "AZIMUTH=-36.5 BIAS=15.5 CHEW=58 DRIVE=92.7 DROPS=14.4 HP=135.8 INPUT=6.5 LP=12500 MAGNETOSIS=1 MIX=100 "
     "OUTPUT=-7.25 PHASE=0 SHIFT=0 SPEAKER=0 STOP=0 TONE=14.5 WARP=48 AMDEPTH=35 AMRATE=1.6 DEPTH=62 "
     "RANDDEPTH=72 RANDFREQ=47.5 RANDHOLD=180 SPEED=1.05 STEREO=1"},
    // Piano with a soft, detuned sway.
    {"PIANO TONGUES", "PIANO TONGUES", "0.1.3", "1", "0",
     "AZIMUTH=9.5 BIAS=36 CHEW=47 DRIVE=50.6 DROPS=1 HP=55 INPUT=0 LP=10800 MAGNETOSIS=0 MIX=100 OUTPUT=1.2 "
     "PHASE=0 SHIFT=0.08 SPEAKER=0 STOP=0 TONE=-12 WARP=38 AMDEPTH=25 AMRATE=0.18 DEPTH=56 RANDDEPTH=45 "
     "RANDFREQ=19 RANDHOLD=800 SPEED=0.25 STEREO=1"},
    // Mostly tone: a bright tilt with both filters in play.
    {"TONE KNOBO", "TONE KNOBO", "0.1.3", "1", "0",
     "AZIMUTH=0 BIAS=30 CHEW=20 DRIVE=60 DROPS=0 HP=250 INPUT=0 LP=16500 MAGNETOSIS=0 MIX=100 OUTPUT=-1 "
     "PHASE=0 SHIFT=0 SPEAKER=0 STOP=0 TONE=62.5 WARP=15 AMDEPTH=15 AMRATE=0.1 DEPTH=30 RANDDEPTH=35 "
     "RANDFREQ=21.9 RANDHOLD=175 SPEED=0.17 STEREO=1"},
    // Everything pushed into the red.
    {"blowed up real good", "blowed up real good", "0.9.0", "1", "0",
     "AMDEPTH=40 AMRATE=2.5 AZIMUTH=-60 BIAS=8 CHEW=70 DEPTH=65 DRIVE=100 DROPS=22 HP=150 INPUT=12 LP=9000 "
     "MAGNETOSIS=1 MIX=100 OUTPUT=-11.5 PHASE=0 RANDDEPTH=80 RANDFREQ=70 RANDHOLD=120 SHIFT=0 SPEAKER=1 "
     "SPEED=1.5 STEREO=1 STOP=0 TONE=20"},
    // Pitched up, thin and rattling.
    {"Munchkins in the radiator", "Munchkins in the radiator", "0.9.0", "1", "0",
     "AMDEPTH=55 AMRATE=7.5 AZIMUTH=35 BIAS=45 CHEW=60 DEPTH=50 DRIVE=72 DROPS=10 HP=420 INPUT=0 LP=7500 "
     "MAGNETOSIS=0 MIX=100 OUTPUT=2 PHASE=0 RANDDEPTH=65 RANDFREQ=55 RANDHOLD=200 SHIFT=9.5 SPEAKER=1 "
     "SPEED=3.2 STEREO=1 STOP=0 TONE=15"},
    // A copy of a copy: generation loss.
    {"Picture of the picture", "Picture of the picture", "0.9.0", "1", "0",
     "AMDEPTH=30 AMRATE=0.3 AZIMUTH=-28 BIAS=62 CHEW=62 DEPTH=60 DRIVE=67.5 DROPS=16.5 HP=140 INPUT=0 "
     "LP=4500 MAGNETOSIS=0 MIX=100 OUTPUT=3 PHASE=0 RANDDEPTH=60 RANDFREQ=26 RANDHOLD=550 SHIFT=0 SPEAKER=0 "
     "SPEED=0.26 STEREO=1 STOP=0 TONE=-25"},
    // Distant, uneasy and slightly flat.
    {"The Back Rooms", "The Back Rooms", "0.9.0", "1", "0",
     "AMDEPTH=45 AMRATE=0.22 AZIMUTH=-18 BIAS=48 CHEW=50 DEPTH=70 DRIVE=55 DROPS=7.5 HP=240 INPUT=0 LP=3100 "
     "MAGNETOSIS=0 MIX=88 OUTPUT=3.5 PHASE=0 RANDDEPTH=55 RANDFREQ=16 RANDHOLD=1200 SHIFT=-1.5 SPEAKER=0 "
     "SPEED=0.11 STEREO=1 STOP=0 TONE=-30"},
    {"You're hired", "You're hired", "0.9.0", "1", "0",
     "AMDEPTH=50 AMRATE=2 AZIMUTH=-36.83 BIAS=64.9 CHEW=39 DEPTH=53 DRIVE=9.83 DROPS=17.22 HP=637.8 "
     "INPUT=-12.99 LP=1000 MAGNETOSIS=0 MIX=97 OUTPUT=20 PHASE=0 RANDDEPTH=60 RANDFREQ=45 RANDHOLD=2000 "
     "SHIFT=-0.76 SPEAKER=0 SPEED=0.05 STEREO=1 STOP=0 TONE=-51.1"},
};

bool isOlderForm(const Design& d)
{
    return juce::String(d.version) != "0.9.0";
}

juce::StringPairArray parseValues(const Design& d)
{
    juce::StringPairArray values;
    for (const auto& pair : juce::StringArray::fromTokens(d.values, " ", ""))
        values.set(pair.upToFirstOccurrenceOf("=", false, false),
                   pair.fromFirstOccurrenceOf("=", false, false));
    return values;
}

juce::StringArray parameterOrder(const Design& d)
{
    if (isOlderForm(d))
        return juce::StringArray(olderOrder, (int)std::size(olderOrder));

    juce::StringArray ids(ParamIDs::all, ParamIDs::count);
    ids.sort(false);
    return ids;
}

// The plain value the parameter holds after being set to the given one; values of IDs that are
// no parameter (the old "WARP") are kept in single precision.
double heldValue(juce::AudioProcessorValueTreeState& parameters, const juce::String& id, double value)
{
    if (auto* parameter = parameters.getParameter(id))
        return (double)parameter->convertFrom0to1(parameter->convertTo0to1((float)value));
    return (double)(float)value;
}

// The preset text, or an empty string after reporting a design error.
juce::String makeText(const Design& d, juce::AudioProcessorValueTreeState& parameters)
{
    const auto values = parseValues(d);
    const auto order = parameterOrder(d);
    if (values.size() != order.size())
    {
        std::cerr << d.name << ": " << values.size() << " values for " << order.size() << " parameters\n";
        return {};
    }

    juce::XmlElement root(StateIDs::treeType);
    root.setAttribute(StateIDs::presetName, d.name);
    root.setAttribute(StateIDs::companyName, StateIDs::companyNameValue);
    root.setAttribute(StateIDs::pluginName, StateIDs::pluginNameValue);
    root.setAttribute(StateIDs::version, d.version);
    root.setAttribute(StateIDs::lidState, d.lidState);
    if (d.sideOpen != nullptr)
        root.setAttribute(StateIDs::sideOpen, d.sideOpen);

    for (const auto& id : order)
    {
        if (!values.containsKey(id))
        {
            std::cerr << d.name << ": no value for " << id << "\n";
            return {};
        }
        auto* param = root.createNewChildElement(StateIDs::paramTag);
        param->setAttribute(StateIDs::paramId, id);
        const auto text = values[id];
        if (text.startsWith("="))
            param->setAttribute(StateIDs::paramValue, text.substring(1));
        else if (text != "-")
            param->setAttribute(StateIDs::paramValue,
                                juce::var(heldValue(parameters, id, text.getDoubleValue())).toString());
    }

    juce::XmlElement::TextFormat format;
    format.newLineChars = "\r\n";
    format.lineWrapLength = 60;
    return root.toString(format);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: skrimble-preset-texts <output folder>\n";
        return 2;
    }

    const juce::File folder = juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]);
    if (!folder.createDirectory())
    {
        std::cerr << "cannot create " << folder.getFullPathName() << "\n";
        return 1;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    PluginProcessor processor;
    for (const auto& d : designs)
    {
        const auto text = makeText(d, *processor.parameters);
        const auto file = folder.getChildFile(juce::String(d.fileName) + StateIDs::presetExtension);
        if (text.isEmpty() || !file.replaceWithText(text, false, false, nullptr))
            return 1;
        std::cout << file.getFileName() << " " << file.getSize() << "\n";
    }
    return 0;
}

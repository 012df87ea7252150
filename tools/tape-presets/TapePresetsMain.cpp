// skrimble-tape-presets: writes the tape engine's preset files (".vellpreset") and state blobs
// ("vellSetting*.xml") from the engine's parameter set. Each preset starts from the engine's
// defaults and is shaped by the words in its name (chorus, lo-fi, compression, filters, chew,
// warmth) plus a small variation drawn from a generator seeded with the name, so the output is
// the same on every run.
//
// Usage: skrimble-tape-presets <resources folder>   (writes tape-presets/ and tape-states/)

#include <JuceHeader.h>
#include "VivaRoriProcessor.h"

namespace
{
namespace ID = TapeParamIDs;

// Generated names of the preset files, in table order; the file name replaces "__" by " - "
// and "_" by " ".
const char* const presetNames[] = {
    "Ulmaro_DisintegratedMemories",
    "Ulmaro_FunkThat1987",
    "Ulmaro_HelloHangover",
    "Ulmaro_IHaveARadio",
    "Ulmaro_Warehouse1997",
    "Bad_Tape_Good_Player",
    "Bass__808_Comp_and_Tone",
    "Bass__808_Maker",
    "Bass__Sub_Beef",
    "Bass__Warm_Tape",
    "Cozy_Unstable",
    "Fast_Wobble",
    "Found_Tape_Player",
    "Good_Tape_Bad_Player",
    "Guitar__Breaking_Up",
    "Guitar__Phaser_Like",
    "Guitar__Short_Plucked",
    "Guitar__Slower_Chorus",
    "Guitar__Vintage_Chorus",
    "High_Hats__Hats_Shorter",
    "High_Hats__Lofi_Vibe",
    "High_Hats__Old_MPC",
    "INIT",
    "Just_Warmth",
    "Kick__A_Little_Punch",
    "Kick__Broken_Kick",
    "Kick__In_the_Cut",
    "Kick__LoFi_Kick_Short",
    "Kick__LoFi_Kick",
    "Kick__Punch_Hi_Cut",
    "Low_Cut_High_Cut",
    "Mix__30ips_Glue",
    "Mix__Cassette_Like",
    "Mix__Super_LoFi",
    "Just_Tape_Noise",
    "Subtle_Tape_Noise",
    "Tape_Noise_Hard_Rain",
    "Tape_Noise_Rain",
    "Old_Telephone",
    "Perc__Noise_After_Hit",
    "Almost_LoFi_Piano",
    "Piano__Clean_Cassette",
    "Piano__Dirtier_Cassette",
    "Punchy_Lofi_Drums",
    "Snare__Almost_Bitcrushed",
    "Snare__Cut_the_Lows",
    "Snare__LoFi_Vibe",
    "Snare__Shorter_LoFi",
    "Snare__Shorter_Snare",
    "That_Dirty_LoFi",
    "ThatDirtyLofi_Less_Noise",
    "Underwater",
    "Brisklane_ChewLoss",
    "Brisklane_DriftwithMe",
    "Brisklane_GoodbyeHighs",
    "Brisklane_HeavyDrumloop",
    "Brisklane_StudioTime",
    "Brisklane_TapeWide",
    "Brisklane_ThatsCool",
    "Brisklane_VibeDrive",
    "Brisklane_Wack",
    "Brisklane_WowDude",
    "Default",
    "LoFi",
    "OldTape",
    "TC260",
    "Underbiased",
    "WoozyChorus",
    "Bleak",
    "Crane_I",
    "Crane_II",
    "Flavor_I",
    "High_Sauce_I",
    "High_Sauce_II",
    "Spice_I",
    "Spice_II",
    "Flavor_II",
    "Flow_I",
    "Flow_II",
    "Low_Grinder",
    "Low_Rider",
    "Low_Smasher",
    "String_Mojo",
    "Solid_Tape_I",
    "Solid_Tape_II",
    "KDR_BassPusher",
    "KDR_Chorus2",
    "KDR_Chorus3",
    "KDR_Chorus4",
    "KDR_CleanFat",
    "KDR_Fat2",
    "KDR_Gritty",
    "KDR_Gritty2",
    "KDR_SlightlyWobbly",
    "KDR_lofi",
};

// The preset that carries only its name, and the makers whose presets carry "extra_info".
const juce::String nameOnlyPreset = "ThatDirtyLofi_Less_Noise";
// Category names that count as makers: their presets get "extra_info", and their un-split names
// are categorised by this prefix.
const juce::StringArray makers{"Ulmaro", "Brisklane", "KDR"};

// State blobs: file name and the preset whose values they hold ("" = the defaults).
const std::pair<const char*, const char*> stateBlobs[] = {
    {"vellSetting.xml", ""},
    {"vellSetting2.xml", "Mix__Cassette_Like"},
    {"vellSetting3.xml", "Guitar__Vintage_Chorus"},
    {"vellSetting4.xml", "That_Dirty_LoFi"},
};

constexpr const char* pluginName = "VivaRori";
constexpr const char* vendorName = "TarnwickDSP";
constexpr const char* presetVersion = "1.0.0";

// For example, "Bass__Sub_Beef" becomes "Bass - Sub Beef"; "__" must be replaced before "_" or it
// would become two spaces.
juce::String fileNameOf(const juce::String& generatedName)
{
    return generatedName.replace("__", " - ").replace("_", " ");
}

// "High_Hats__Lofi_Vibe" gives "High Hats", a name with a maker prefix and no "__" gives that
// maker, and anything else gives "General".
juce::String categoryOf(const juce::String& generatedName)
{
    if (generatedName.contains("__"))
        return generatedName.upToFirstOccurrenceOf("__", false, false).replace("_", " ");
    for (const auto& maker : makers)
        if (generatedName.startsWith(maker + "_"))
            return maker;
    return "General";
}

// Matches case-insensitive substrings, so "Short" also hits "Shorter" and "Cut" hits both
// "In_the_Cut" and "Low_Cut_High_Cut".
bool nameHas(const juce::String& name, std::initializer_list<const char*> words)
{
    for (auto* word : words)
        if (name.containsIgnoreCase(word))
            return true;
    return false;
}

// Sets the parameters of one preset design, by normalised value.
class Designer
{
public:
    // Every parameter is reset to its default first. The same engine is reused for every preset,
    // so without this reset values from the previous preset would leak into the next.
    Designer(VivaroriModelAudioProcessor& e, const juce::String& name) : engine(e), random(seedOf(name))
    {
        for (auto* parameter : engine.getParameters())
            parameter->setValueNotifyingHost(parameter->getDefaultValue());
    }

    // Out-of-range values are clamped to 0–1, so wide ranges in design() cannot overflow a
    // parameter.
    void set(const char* id, float normalised)
    {
        parameterOf(id).setValueNotifyingHost(juce::jlimit(0.0f, 1.0f, normalised));
    }
    // Takes a value in the parameter's own units, e.g. Hz, and converts it through that
    // parameter's range.
    void setPlain(const char* id, float plain)
    {
        auto& p = parameterOf(id);
        p.setValueNotifyingHost(p.convertTo0to1(plain));
    }
    void on(const char* id) { set(id, 1.0f); }
    // A value somewhere between low and high (normalised).
    void between(const char* id, float low, float high) { set(id, low + (high - low) * random.nextFloat()); }

private:
    // Seeding with the name's 64-bit hash makes each preset's draws repeat on every run. Each
    // between() call consumes the next draw, so adding or reordering calls shifts every later
    // value of that preset.
    static juce::int64 seedOf(const juce::String& name) { return (juce::int64)name.hashCode64(); }

    juce::RangedAudioParameter& parameterOf(const char* id)
    {
        // The id must exist in the engine's parameter tree; a wrong id is caught only by the debug
        // assertion.
        auto* p = engine.getVTS().getParameter(id);
        jassert(p != nullptr);
        return *p;
    }

    VivaroriModelAudioProcessor& engine;
    juce::Random random;
};

void design(VivaroriModelAudioProcessor& engine, const juce::String& name)
{
    Designer d(engine, name);
    // The empty name (the default state blob), "INIT" and "Default" keep the defaults that the
    // Designer constructor has just restored.
    if (name.isEmpty() || name == "INIT" || name == "Default")
        return;

    // Base design shared by every shaped preset; the word groups below run in order, and a later
    // setting of the same parameter overrides an earlier one.
    d.on(ID::hystOnOff);
    d.between(ID::drive, 0.3f, 0.65f);
    d.between(ID::sat, 0.3f, 0.7f);
    d.between(ID::width, 0.3f, 0.7f);
    d.on(ID::lossOnOff);
    d.between(ID::speed, 0.2f, 0.6f);
    d.between(ID::gap, 0.1f, 0.4f);

    // Overrides the base drive and saturation with higher ranges and also switches the tone
    // section on.
    if (nameHas(name, {"Warm", "Fat", "Beef", "Sauce", "Grinder", "Smasher", "Drive", "Gritty", "Breaking",
                       "Pusher"}))
    {
        d.between(ID::drive, 0.65f, 0.95f);
        d.between(ID::sat, 0.6f, 0.9f);
        d.on(ID::toneOnOff);
        d.between(ID::toneBass, 0.55f, 0.75f);
    }
    if (nameHas(name,
                {"Chorus", "Wobble", "Wow", "Woozy", "Unstable", "Drift", "Phaser", "Vibe", "Flow", "Wide"}))
    {
        d.on(ID::flutterOnOff);
        d.between(ID::wowDepth, 0.3f, 0.7f);
        d.between(ID::wowRate, 0.2f, 0.6f);
        d.between(ID::flutterDepth, 0.1f, 0.4f);
        // "Fast_Wobble" and "Phaser" names redraw the wow rate in a higher band after the default
        // draw.
        if (nameHas(name, {"Fast", "Phaser"}))
            d.between(ID::wowRate, 0.7f, 0.95f);
    }
    // "Old" also matches "OldTape", "Old_MPC" and "Old_Telephone", so all three get degradation.
    if (nameHas(name, {"LoFi", "Noise", "Rain", "Bitcrushed", "Dirty", "MPC", "Telephone", "Bleak", "Old",
                       "Found"}))
    {
        d.on(ID::degradeOnOff);
        d.between(ID::degradeAmount, 0.3f, 0.7f);
        d.between(ID::degradeDepth, 0.2f, 0.6f);
        d.between(ID::degradeVariance, 0.1f, 0.5f);
        // Both amount overrides can apply; a name matching both lists ends with the low range,
        // because that check runs last.
        if (nameHas(name, {"Hard", "Super", "Bitcrushed"}))
            d.between(ID::degradeAmount, 0.75f, 0.95f);
        if (nameHas(name, {"Subtle", "Less", "Almost"}))
            d.between(ID::degradeAmount, 0.1f, 0.25f);
    }
    if (nameHas(name, {"Comp", "Punch", "Glue", "Pusher", "Smasher", "Solid", "Studio", "Heavy"}))
    {
        d.on(ID::compOnOff);
        d.between(ID::compAmount, 0.3f, 0.7f);
        d.between(ID::compAttack, 0.1f, 0.4f);
        d.between(ID::compRelease, 0.2f, 0.5f);
    }
    if (nameHas(name,
                {"Cut", "Telephone", "Underwater", "GoodbyeHighs", "Radio", "Cassette", "Shorter", "Short"}))
    {
        d.on(ID::inputFiltersOnOff);
        d.between(ID::inputFilterLow, 0.2f, 0.5f);
        d.between(ID::inputFilterHigh, 0.2f, 0.6f);
        // Plain Hz values replace the random draws. This inner check uses case-sensitive
        // contains(), unlike nameHas, so "Telephone" selects 400–3400 Hz and any other match gets
        // 40–2200 Hz.
        if (nameHas(name, {"Telephone", "Underwater"}))
        {
            d.setPlain(ID::inputFilterLow, name.contains("Telephone") ? 400.0f : 40.0f);
            d.setPlain(ID::inputFilterHigh, name.contains("Telephone") ? 3400.0f : 2200.0f);
        }
    }
    if (nameHas(name, {"Chew", "Broken", "Bad", "Wack", "Disintegrated", "Hangover", "Memories", "Spice"}))
    {
        d.on(ID::chewOnOff);
        d.between(ID::chewDepth, 0.3f, 0.8f);
        d.between(ID::chewFreq, 0.2f, 0.7f);
        d.between(ID::chewVariance, 0.2f, 0.6f);
    }
    // A fixed width near the bottom of its range, set after the base draw.
    if (nameHas(name, {"Underbiased"}))
        d.set(ID::width, 0.1f);
    // Runs last, so "Good_Tape_Bad_Player" ends with low drive and high speed even though other
    // word groups matched it.
    if (nameHas(name, {"Clean", "Good_Tape", "StudioTime", "30ips", "TC260"}))
    {
        d.between(ID::drive, 0.2f, 0.4f);
        d.between(ID::speed, 0.7f, 0.95f);
    }
}

void writeParameters(VivaroriModelAudioProcessor& engine, juce::XmlElement& parent)
{
    auto* parametersElement = parent.createNewChildElement("Parameters");
    for (auto* parameter : engine.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(parameter);
        if (ranged == nullptr)
            continue;
        auto* param = parametersElement->createNewChildElement("PARAM");
        param->setAttribute("id", ranged->getParameterID());
        // Stores the plain value in the parameter's own units, not the normalised 0–1 value;
        // non-ranged parameters are skipped because they have no conversion.
        param->setAttribute("value", (double)ranged->convertFrom0to1(ranged->getValue()));
    }
}

juce::String presetText(VivaroriModelAudioProcessor& engine, const juce::String& name)
{
    juce::XmlElement root("Preset");
    root.setAttribute("name", fileNameOf(name));
    // The name-only preset carries just its name and parameters, with no plugin, vendor, category
    // or version attributes.
    if (name != nameOnlyPreset)
    {
        root.setAttribute("plugin", pluginName);
        root.setAttribute("vendor", vendorName);
        root.setAttribute("category", categoryOf(name));
        root.setAttribute("version", presetVersion);
    }
    writeParameters(engine, root);
    // The category equals a maker only for maker-prefixed names that contain no "__".
    if (makers.contains(categoryOf(name)))
    {
        auto* extra = root.createNewChildElement("extra_info");
        extra->setAttribute("author", categoryOf(name));
        extra->addTextElement("Made for " + juce::String(pluginName) + ".");
    }
    return root.toString();
}

// A state blob: the host-state layout around an engine state carried as an encoded memory block.
juce::MemoryBlock stateBlob(VivaroriModelAudioProcessor& engine)
{
    // The engine's parameter XML is converted to binary and then base64-encoded as the text of the
    // "IComponent" element; the outer root is converted to binary again to form the blob.
    juce::XmlElement engineState("Parameters");
    writeParameters(engine, engineState);
    juce::MemoryBlock engineBlock;
    juce::AudioProcessor::copyXmlToBinary(engineState, engineBlock);

    juce::XmlElement root("VST3PluginState");
    root.createNewChildElement("IComponent")->addTextElement(engineBlock.toBase64Encoding());
    juce::MemoryBlock blob;
    juce::AudioProcessor::copyXmlToBinary(root, blob);
    return blob;
}

// On success, prints the file name and byte count; on failure, prints the path and returns false
// so that main stops.
bool writeFile(const juce::File& file, const void* data, size_t size)
{
    if (!file.replaceWithData(data, size))
    {
        std::cerr << "cannot write " << file.getFullPathName() << "\n";
        return false;
    }
    std::cout << file.getFileName() << " " << size << "\n";
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    // Exit code 2 for wrong usage, 1 for a folder or write failure, 0 for success.
    if (argc != 2)
    {
        std::cerr << "usage: skrimble-tape-presets <resources folder>\n";
        return 2;
    }
    // Initialises JUCE's GUI and message subsystems before the processor is built. It is declared
    // before engine, so it is destroyed after it.
    juce::ScopedJuceInitialiser_GUI juce;

    // A relative argument is resolved against the current working directory.
    const auto resources = juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]);
    const auto presetFolder = resources.getChildFile("tape-presets");
    const auto stateFolder = resources.getChildFile("tape-states");
    // createDirectory also reports success for a folder that already exists, so rerunning the tool
    // overwrites files in place.
    if (!presetFolder.createDirectory() || !stateFolder.createDirectory())
    {
        std::cerr << "cannot create the output folders in " << resources.getFullPathName() << "\n";
        return 1;
    }

    VivaroriModelAudioProcessor engine;
    // Any write failure stops the run, and files written earlier remain.
    for (const juce::String name : presetNames)
    {
        design(engine, name);
        const auto text = presetText(engine, name);
        if (!writeFile(presetFolder.getChildFile(fileNameOf(name) + ".vellpreset"), text.toRawUTF8(),
                       text.getNumBytesAsUTF8()))
            return 1;
    }

    // Runs after the presets on the same engine; design() resets it, and a preset name here
    // reproduces that preset's values because the draws are seeded by name.
    for (const auto& [fileName, presetName] : stateBlobs)
    {
        design(engine, presetName);
        const auto blob = stateBlob(engine);
        if (!writeFile(stateFolder.getChildFile(fileName), blob.getData(), blob.getSize()))
            return 1;
    }
    return 0;
}

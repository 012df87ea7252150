/*
 * Checks the factory presets against a table of expected names, versions and flags. It covers the
 * texts' exact form and attribute order, the order of their PARAM children, and the name lookups
 * and nested popup menu. It also covers loading each preset into the parameters and the modified
 * check that compares the parameters with the loaded preset. The table's order is the list order,
 * so a row's index is the factory index and its menu id minus one.
 */
#include "ShellTestUtils.h"
#include "QVStateIDs.h"

using shelltest::PresetFixture;

namespace
{
// One row per factory preset. lidState is compared as attribute text, and sideOpen decides whether
// a SIDEOPEN attribute must exist at all.
struct Expected
{
    const char* name;
    const char* version;
    const char* lidState;
    bool sideOpen;
};

// The factory presets in list order.
const Expected expectedPresets[] = {
    {"Default", "0.1.3", "1", true},
    {"Born in 91", "0.1.2", "0", false},
    {"Broken record", "0.1.3", "1", false},
    {"Cassette amp", "0.1.2", "0", false},
    {"Clean start", "0.1.2", "0", false},
    {"Controlled Chaos", "0.1.3", "1", false},
    {"Deviant Magnets", "0.1.2", "0", false},
    {"Double trouble", "0.1.2", "0", false},
    {"Good old days", "0.1.3", "1", false},
    {"Memory bias", "0.1.2", "0", false},
    {"Midnight Poet", "0.1.3", "1", true},
    {"Older you", "0.1.2", "0", false},
    {"Plead the 5th", "0.1.2", "0", false},
    {"Radio tower", "0.1.2", "0", false},
    {"Snare focus", "0.1.2", "0", false},
    {"Swollowed tape", "0.1.2", "0", false},
    {"Synth companion", "0.9.0", "0", true},
    {"CHEWBACKY", "0.1.3", "1", true},
    {"KIT SCAT", "0.1.3", "1", true},
    {"KIT SCATTER", "0.1.3", "1", true},
    {"KIT WATERLOG", "0.1.3", "1", true},
    {"Mongrel START", "0.1.3", "1", true},
    {"PIANO TONGUES", "0.1.3", "1", true},
    {"TONE KNOBO", "0.1.3", "1", true},
    {"blowed up real good", "0.9.0", "1", true},
    {"Munchkins in the radiator", "0.9.0", "1", true},
    {"Picture of the picture", "0.9.0", "1", true},
    {"The Back Rooms", "0.9.0", "1", true},
    {"You're hired", "0.9.0", "1", true},
};

// The PARAM id order for presets whose version is not 0.9.0; presets with version 0.9.0 list their
// ids sorted instead.
const char* const olderOrder[] = {
    "AZIMUTH", "BIAS",   "CHEW",      "DRIVE",    "DROPS",    "HP",    "INPUT", "LP",   "MAGNETOSIS",
    "MIX",     "OUTPUT", "PHASE",     "SHIFT",    "SPEAKER",  "STOP",  "TONE",  "WARP", "AMDEPTH",
    "AMRATE",  "DEPTH",  "RANDDEPTH", "RANDFREQ", "RANDHOLD", "SPEED", "STEREO"};

// Recurses into submenus so ids come out in menu order, counting only leaf items.
void collectIds(const juce::PopupMenu& menu, juce::Array<int>& ids)
{
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.subMenu != nullptr)
            collectIds(*item.subMenu, ids);
        else
            ids.add(item.itemID);
    }
}
} // namespace

TEST(FactoryPresets, TextsHaveTheListedNamesFormsAndAttributes)
{
    PluginProcessor processor;
    const auto texts = processor.getFactoryPresets();
    ASSERT_EQ(texts.size(), (int)std::size(expectedPresets));

    // Sorted case-sensitively, the same order the saved state chunk uses for its PARAM children.
    juce::StringArray newerOrder(ParamIDs::all, ParamIDs::count);
    newerOrder.sort(false);
    int withSideOpen = 0;
    for (int i = 0; i < texts.size(); ++i)
    {
        const auto& expected = expectedPresets[i];
        SCOPED_TRACE(expected.name);
        // Factory texts keep a declaration followed by CRLF and a blank line, unlike the
        // single-line form a saved state has.
        EXPECT_TRUE(texts[i].startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Parameters"));
        auto xml = juce::parseXML(texts[i]);
        ASSERT_NE(xml, nullptr);

        juce::StringArray attributes;
        for (int a = 0; a < xml->getNumAttributes(); ++a)
            attributes.add(xml->getAttributeName(a));
        juce::StringArray expectedAttributes{"presetName", "companyName", "pluginName", "version",
                                             "LIDSTATE"};
        if (expected.sideOpen)
            expectedAttributes.add("SIDEOPEN");
        EXPECT_EQ(attributes, expectedAttributes);
        withSideOpen += expected.sideOpen ? 1 : 0;

        EXPECT_EQ(xml->getStringAttribute("presetName"), expected.name);
        EXPECT_EQ(xml->getStringAttribute("companyName"), "Quorvane");
        EXPECT_EQ(xml->getStringAttribute("pluginName"), "QVSkrimble");
        EXPECT_EQ(xml->getStringAttribute("version"), expected.version);
        EXPECT_EQ(xml->getStringAttribute("LIDSTATE"), expected.lidState);

        juce::StringArray ids;
        for (auto* param : xml->getChildIterator())
        {
            ids.add(param->getStringAttribute("id"));
            const auto id = ids[ids.size() - 1];
            auto* parameter = processor.parameters->getParameter(id);
            // Unknown ids and PARAMs without a value skip the range check but still count toward
            // the order check.
            if (parameter == nullptr || !param->hasAttribute("value"))
                continue;
            const auto value = (float)param->getDoubleAttribute("value");
            const auto range = processor.parameters->getParameterRange(id);
            EXPECT_GE(value, range.start) << id;
            EXPECT_LE(value, range.end) << id;
            // STOP is written exactly as 0.0 in each preset that gives it a value.
            if (id == ParamIDs::stop)
                EXPECT_EQ(param->getStringAttribute("value"), "0.0");
        }
        if (juce::String(expected.version) == "0.9.0")
            EXPECT_EQ(ids, newerOrder);
        else
            EXPECT_EQ(ids, juce::StringArray(olderOrder, (int)std::size(olderOrder)));
    }
    // 15 of the 29 rows have sideOpen set; counting them checks the table as well as the texts.
    EXPECT_EQ(withSideOpen, 15);
}

TEST(FactoryPresets, NamesAndMenu)
{
    PluginProcessor processor;
    const auto& factory = processor.presetManager->factory;
    ASSERT_EQ(factory.names.size(), 29);
    for (int i = 0; i < 29; ++i)
        EXPECT_EQ(factory.names[i], expectedPresets[i].name);
    // Index 28 is the last preset. Indices 29 and -1 fall outside and give an empty name, and an
    // out-of-range preset is not valid.
    EXPECT_EQ(factory.getFactoryPresetName(28), "You're hired");
    EXPECT_EQ(factory.getFactoryPresetName(29), "");
    EXPECT_EQ(factory.getFactoryPresetName(-1), "");
    EXPECT_FALSE(factory.getFactoryPreset(29).isValid());

    juce::Array<int> ids;
    collectIds(factory.menu, ids);
    ASSERT_EQ(ids.size(), 29);
    for (int i = 0; i < 29; ++i)
        EXPECT_EQ(ids[i], i + 1);

    // Top level: item 1, then "Factory" (2-17) and "Talents" with "Artist 1" (18-24), "Artist 2" (25-29).
    juce::StringArray topLevel;
    juce::PopupMenu::MenuItemIterator it(factory.menu);
    while (it.next())
        topLevel.add(it.getItem().text);
    EXPECT_EQ(topLevel, juce::StringArray({"Default", "Factory", "Talents"}));

    // Steps to the third top-level item, Talents, whose submenu holds the two artist menus.
    juce::PopupMenu::MenuItemIterator talents(factory.menu);
    for (int i = 0; i < 3; ++i)
        talents.next();
    juce::StringArray artists;
    juce::PopupMenu::MenuItemIterator artistIt(*talents.getItem().subMenu);
    while (artistIt.next())
        artists.add(artistIt.getItem().text + ":" + juce::String(artistIt.getItem().subMenu->getNumItems()));
    EXPECT_EQ(artists, juce::StringArray({"Artist 1:7", "Artist 2:5"}));

    // Factory paths have the form $FACTORY/<name>.preset. Other strings give an empty name, and a
    // user path whose file is called like a factory preset is not treated as factory.
    EXPECT_EQ(factory.getFactoryName("$FACTORY/Default.preset"), "Default");
    EXPECT_EQ(factory.getFactoryName("abc"), "");
    EXPECT_FALSE(factory.isFactoryLoaded("/home/user/Presets/Default.preset"));
    EXPECT_EQ(factory.getFactoryIndex("$FACTORY/You're hired.preset"), 28);
}

TEST(FactoryPresets, LoadingSetsEveryStatedValue)
{
    PresetFixture f;
    auto& manager = *f.manager;
    for (int i = 0; i < manager.factory.presets.size(); ++i)
    {
        SCOPED_TRACE(manager.factory.names[i]);
        // STEREO is reset before each load, so each preset has to set it itself rather than
        // inherit it from the previous load.
        f.set(ParamIDs::stereo, 0.0f);
        ASSERT_TRUE(manager.loadFactoryPreset(i));
        EXPECT_EQ(manager.presetPath.toString(), "$FACTORY/" + manager.factory.names[i] + ".preset");
        EXPECT_EQ(manager.presetName.toString(), manager.factory.names[i]);
        EXPECT_FALSE(manager.isCurrentPresetModified()) << "a preset is unmodified right after loading";

        auto xml = juce::parseXML(manager.factory.presets[i]);
        for (auto* param : xml->getChildIterator())
        {
            const auto id = param->getStringAttribute("id");
            auto* parameter = f.processor.parameters->getParameter(id);
            if (parameter == nullptr)
                continue;
            // A PARAM without a value expects the parameter's default, converted from the
            // normalised 0 to 1 range into a plain value.
            const float expected = param->hasAttribute("value")
                                       ? (float)param->getDoubleAttribute("value")
                                       : parameter->convertFrom0to1(parameter->getDefaultValue());
            const auto range = f.processor.parameters->getParameterRange(id);
            // The tolerance is half the parameter's step and at least 0.001, so a value snapped to
            // its step still passes.
            EXPECT_NEAR(f.value(id.toRawUTF8()), expected, juce::jmax(1.0e-3f, range.interval * 0.5f)) << id;
        }
    }
}

// The comparison with the preset reads the parameters themselves: the tree holds their values only
// once its timer has written them, and writing them from inside the comparison would call the
// tree's listeners (the preset label among them) again from there.
TEST(FactoryPresets, ModifiedCheckReadsTheParametersAndWritesNothingIntoTheTree)
{
    struct ListenerCalls : juce::ValueTree::Listener
    {
        int count = 0;
        void valueTreePropertyChanged(juce::ValueTree&, const juce::Identifier&) override { ++count; }
    };

    PresetFixture f;
    ASSERT_TRUE(f.manager->loadFactoryPreset(0)); // "Default", CHEW 65
    f.processor.parameters->copyState();          // everything written into the tree
    ListenerCalls calls;
    f.processor.parameters->state.addListener(&calls);

    // Moving CHEW away from 65 and back must flip the modified flag both ways, while the tree
    // listener sees no change at all.
    f.set(ParamIDs::chew, 90.0f);
    EXPECT_TRUE(f.manager->isCurrentPresetModified());
    f.set(ParamIDs::chew, 65.0f);
    EXPECT_FALSE(f.manager->isCurrentPresetModified());
    EXPECT_EQ(calls.count, 0);
    f.processor.parameters->state.removeListener(&calls);
}

TEST(FactoryPresets, TellingPresetsHoldTheirValues)
{
    // Spot checks of the first, second and last presets against values written out here rather
    // than read from the texts, so a wrong text cannot agree with itself.
    const struct
    {
        int index;
        std::vector<std::pair<const char*, float>> values;
    } presets[] = {
        {0,
         {{"CHEW", 65},
          {"DRIVE", 69.23f},
          {"AZIMUTH", 32.42f},
          {"BIAS", 13.6f},
          {"HP", 122.3f},
          {"LP", 14475.5f},
          {"OUTPUT", 3.37f},
          {"SPEED", 0.17f},
          {"RANDHOLD", 175},
          {"AMRATE", 0.03f},
          {"STEREO", 1}}},
        {1,
         {{"CHEW", 100},
          {"DRIVE", 78.19f},
          {"DROPS", 4.32f},
          {"BIAS", 50},
          {"HP", 534.2f},
          {"LP", 12759.1f},
          {"MIX", 49},
          {"SPEAKER", 1},
          {"SPEED", 0.05f},
          {"RANDFREQ", 45},
          {"RANDHOLD", 2000},
          {"OUTPUT", -5.01f}}},
        {28,
         {{"CHEW", 39},
          {"DEPTH", 53},
          {"SHIFT", -0.76f},
          {"DRIVE", 9.83f},
          {"DROPS", 17.22f},
          {"AZIMUTH", -36.83f},
          {"BIAS", 64.9f},
          {"HP", 637.8f},
          {"TONE", -51.1f},
          {"LP", 1000},
          {"MIX", 97},
          {"INPUT", -12.99f},
          {"OUTPUT", 20}}},
    };
    PresetFixture f;
    for (const auto& preset : presets)
    {
        ASSERT_TRUE(f.manager->loadFactoryPreset(preset.index));
        for (const auto& [id, value] : preset.values)
            EXPECT_NEAR(f.value(id), value, 0.006f) << preset.index << " " << id;
    }
}

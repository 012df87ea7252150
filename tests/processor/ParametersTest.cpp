/*
 * Pins the parameter set as hosts see it: order, IDs, names, labels, ranges, steps, defaults and
 * version hint of all twenty-four. It also checks how normalised values snap to plain ones, how
 * typed text is parsed and clamped, and which gestures a state replacement sends.
 */
#include "ProcessorFixture.h"
#include "ParamIDs.h"

using namespace testing_support;

TEST(Parameters, TheTwentyFourInFlatOrderWithRangesDefaultsAndLabels)
{
    struct Row
    {
        const char* id;
        const char* name;
        float min, max, step, def;
        const char* label;
    };
    // Booleans and the choice have min 0, max 1, step 1.
    const Row rows[] = {
        {"CHEW", "Chew", 0, 100, 1, 65, "%"},
        {"DEPTH", "Depth", 0, 100, 1, 60, "%"},
        {"SHIFT", "Bend", -12, 12, 0.01f, 0, "semitones"},
        {"MAGNETOSIS", "Magnetosis", 0, 1, 1, 0, ""},
        {"DRIVE", "Drive", 0, 100, 0.01f, 69.23f, "%"},
        {"DROPS", "Drops", 0, 100, 0.01f, 0, "%"},
        {"AZIMUTH", "Azimuth", -75, 75, 0.01f, 32.42f, "deg"},
        {"BIAS", "Bias", 0, 100, 0.1f, 13.6f, "%"},
        {"HP", "High-Pass Filter", 20, 800, 0.1f, 122.3f, "Hz"},
        {"TONE", "Tone", -100, 100, 0.1f, 0, ""},
        {"LP", "Low-Pass Filter", 1000, 20000, 0.1f, 14475.5f, "Hz"},
        {"PHASE", "Phase", 0, 1, 1, 0, ""},
        {"MIX", "Global Mix", 0, 100, 1, 100, "%"},
        {"SPEAKER", "Speaker", 0, 1, 1, 0, ""},
        {"SPEED", "Chew Speed", 0.01f, 20, 0.01f, 0.17f, "Hz"},
        {"RANDFREQ", "Randomness Frequency", 10, 100, 0.1f, 21.9f, "Hz"},
        {"RANDHOLD", "Randomness Hold", 10, 2000, 1, 175, "ms"},
        {"RANDDEPTH", "Randomness Depth", 0, 100, 1, 75, "%"},
        {"AMRATE", "AM Frequency", 0.01f, 20, 0.01f, 0.03f, "Hz"},
        {"AMDEPTH", "AM Depth", 0, 100, 1, 75, "%"},
        {"STEREO", "Mismatch", 0, 1, 1, 1, ""},
        {"INPUT", "In", -20, 20, 0.01f, 0, "dB"},
        {"OUTPUT", "Out", -20, 20, 0.01f, 3.37f, "dB"},
        {"STOP", "Play/Stop", 0, 1, 1, 0, ""},
    };
    PluginProcessor processor;
    const auto& params = processor.getParameters();
    // The count must match first, because index i ties each parameter's position to its row and to
    // ParamIDs::all.
    ASSERT_EQ(params.size(), (int)std::size(rows));
    for (int i = 0; i < params.size(); ++i)
    {
        const auto& row = rows[i];
        // Every parameter must be ranged; a null cast fails the test here.
        auto* p = dynamic_cast<juce::RangedAudioParameter*>(params[i]);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->getParameterID(), row.id);
        // A length limit of 100 leaves even the longest names uncut.
        EXPECT_EQ(p->getName(100), row.name);
        EXPECT_EQ(p->getLabel(), row.label) << row.id;
        EXPECT_EQ(p->getVersionHint(), 0x10000) << row.id;
        EXPECT_TRUE(p->isAutomatable());
        const auto& range = p->getNormalisableRange();
        EXPECT_FLOAT_EQ(range.start, row.min) << row.id;
        EXPECT_FLOAT_EQ(range.end, row.max) << row.id;
        EXPECT_FLOAT_EQ(range.interval, row.step) << row.id;
        // The default is checked twice: from the parameter itself and from the raw value of a
        // fresh processor, so a new processor must start on its defaults.
        EXPECT_NEAR(p->convertFrom0to1(p->getDefaultValue()), row.def, 1e-3f) << row.id;
        EXPECT_NEAR(plain(processor, row.id), row.def, 1e-3f) << row.id;
        EXPECT_EQ(juce::String(ParamIDs::all[i]), row.id);
    }
}

TEST(Parameters, NormalisedValuesReachTheChainOnTheStepGrid)
{
    PluginProcessor processor;
    struct Case
    {
        const char* id;
        float normalised, plainValue, tolerance;
    };
    // CHEW 0.123 maps to 12.3 and snaps to 12 on its step of 1. LP is linear: 1000 + 0.5 × 19000 =
    // 10500. SPEED at 0.5 gives 1.99, not the linear midpoint 10.005, so its mapping is not
    // linear. The booleans switch between 0.49 and 0.5.
    const Case cases[] = {
        {"CHEW", 0.123f, 12.0f, 0.0f}, {"LP", 0.5f, 10500.0f, 0.0f},   {"SPEED", 0.5f, 1.99f, 0.006f},
        {"SPEED", 0.0f, 0.01f, 1e-6f}, {"AMRATE", 1.0f, 20.0f, 1e-4f}, {"STEREO", 0.49f, 0.0f, 0.0f},
        {"STEREO", 0.5f, 1.0f, 0.0f},  {"STOP", 0.49f, 0.0f, 0.0f},    {"STOP", 1.0f, 1.0f, 0.0f},
    };
    for (const auto& c : cases)
    {
        // The raw value is read right after setting, so the update must reach it at once.
        processor.parameters->getParameter(c.id)->setValueNotifyingHost(c.normalised);
        EXPECT_NEAR(plain(processor, c.id), c.plainValue, c.tolerance) << c.id << " at " << c.normalised;
    }
}

TEST(Parameters, TypedTextIsReadWithoutOverflowAndKeptInRange)
{
    PluginProcessor processor;
    auto* bend = processor.parameters->getParameter("SHIFT"); // -12 to 12 semitones
    // Overflowing exponents clamp to the range ends and a vanishing one gives 0. Trailing unit
    // text is ignored, and 1e00000000001 reads as 10 despite its leading zeros. Text with no
    // number, and nan, both give 0, while inf gives 12.
    const std::pair<const char*, float> cases[] = {
        {"1e9999999999", 12.0f},  {"-1e9999999999", -12.0f}, {"1e-9999999999", 0.0f}, {"3.5 semitones", 3.5f},
        {"1e00000000001", 10.0f}, {"-2e-0", -2.0f},          {"no number", 0.0f},     {"nan", 0.0f},
        {"inf", 12.0f},
    };
    for (const auto& [text, value] : cases)
        EXPECT_NEAR(bend->convertFrom0to1(bend->getValueForText(text)), value, 1e-4f) << text;

    // Every continuous parameter takes the ends of its range for huge values.
    for (auto* param : processor.getParameters())
        if (auto* p = dynamic_cast<juce::AudioParameterFloat*>(param))
        {
            // Exactly 1 and 0 in normalised terms, with no rounding short of the ends.
            EXPECT_EQ(param->getValueForText("1e9999999999"), 1.0f) << p->paramID;
            EXPECT_EQ(param->getValueForText("-1e9999999999"), 0.0f) << p->paramID;
        }
}

TEST(Parameters, ReplacedStateClosesAGestureOnEachSidePanelParameter)
{
    struct GestureLog : juce::AudioProcessorListener
    {
        juce::StringArray events;
        const juce::Array<juce::AudioProcessorParameter*>* params = nullptr;
        juce::String idOf(int index) const
        {
            // Maps a listener index back to its ID; params must be set before any event arrives.
            return dynamic_cast<juce::AudioProcessorParameterWithID*>((*params)[index])->paramID;
        }
        void audioProcessorParameterChanged(juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}
        void audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int index) override
        {
            events.add("begin " + idOf(index));
        }
        void audioProcessorParameterChangeGestureEnd(juce::AudioProcessor*, int index) override
        {
            events.add("end " + idOf(index));
        }
    };

    PluginProcessor processor;
    GestureLog log;
    log.params = &processor.getParameters();
    processor.addListener(&log);
    // A tree of the right type with no children.
    processor.parameters->replaceState(juce::ValueTree(StateIDs::treeType));
    // Removed before return, because log is destroyed before processor and must not be called
    // afterwards.
    processor.removeListener(&log);

    juce::StringArray expected;
    for (const auto* id : {"SPEED", "RANDFREQ", "RANDHOLD", "RANDDEPTH", "AMRATE", "AMDEPTH"})
    {
        expected.add(juce::String("begin ") + id);
        expected.add(juce::String("end ") + id);
    }
    // StringArray equality is ordered: begin and end in pairs, for these six only and in this
    // order.
    EXPECT_EQ(log.events, expected);
}

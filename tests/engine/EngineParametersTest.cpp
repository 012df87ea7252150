/*
 * Checks the engine's parameter layout against a table, plus the value/text helpers it uses. The
 * table's order must match the processor's parameter list and TapeParamIndex, because the first
 * test walks both by the same index. Later tests check the skews that put chosen values at
 * mid-travel, writes through flat indices read back by ID, conversions between values and display
 * text in both directions, monophonic modulation of a float parameter and the skew rule of gain
 * parameters. Text conversions through a parameter are also checked to stay inside its range for
 * huge, tiny and non-numeric input.
 */
#include "EngineTestUtils.h"

#include "velldsp_dsp_utils/OversamplingParameters.h"

using namespace velldsp::ParamUtils;

namespace
{
// start, end and defaultValue are plain values; defaultText is what the parameter shows at its
// default.
struct ParamRow
{
    const char* id;
    const char* name;
    float start, end, defaultValue;
    const char* defaultText;
};

// Every engine parameter in flat order; switches and choices show their default text.
const ParamRow paramTable[] = {
    {"ingain", "Input Gain", -30, 6, 0, "0.00 dB"},
    {"outgain", "Output Gain", -30, 30, 0, "0.00 dB"},
    {"drywet", "Dry/Wet", 0, 1, 1, "100%"},
    {"ifilt_onoff", "Input Filters On/Off", 0, 1, 0, "Off"},
    {"ifilt_low", "Input Low Cut", 20, 2000, 20, "20.00 Hz"},
    {"ifilt_high", "Input High Cut", 2000, 22000, 22000, "22.00 kHz"},
    {"ifilt_makeup", "Input Cut Makeup", 0, 1, 0, "Off"},
    {"tone_onoff", "Tone On/Off", 0, 1, 1, "On"},
    {"h_bass", "Tone Bass", -1, 1, 0, "0.00"},
    {"h_treble", "Tone Treble", -1, 1, 0, "0.00"},
    {"h_tfreq", "Tone Transition Frequency", 100, 4000, 500, "500.00 Hz"},
    {"comp_onoff", "Compression On/Off", 0, 1, 0, "Off"},
    {"comp_amt", "Compression Amount", 0, 9, 0, "0.00 dB"},
    {"comp_attack", "Compression Attack", 0.1f, 50, 5, "5.00 ms"},
    {"comp_release", "Compression Release", 10, 1000, 200, "200.00 ms"},
    {"hyst_onoff", "Tape On/Off", 0, 1, 1, "On"},
    {"drive", "Tape Drive", 0, 1, 0.5f, "0.50"},
    {"sat", "Tape Saturation", 0, 1, 0.5f, "0.50"},
    {"width", "Tape Bias", 0, 1, 0.5f, "0.50"},
    {"mode", "Tape Mode", 0, 5, 0, "RK2"},
    {"os_factor", "Oversampling Factor", 0, 4, 1, "2x"},
    {"os_mode", "Oversampling Mode", 0, 1, 0, "Min. Phase"},
    {"os_render_factor", "Oversampling Factor (render)", 0, 4, 1, "2x"},
    {"os_render_mode", "Oversampling Mode (render)", 0, 1, 0, "Min. Phase"},
    {"os_render_like_realtime", "Oversampling (render like real-time)", 0, 1, 1, "On"},
    {"loss_onoff", "Loss On/Off", 0, 1, 1, "On"},
    {"speed", "Tape Speed", 1, 50, 30, "30.00"},
    {"spacing", "Tape Spacing", 0.1f, 20, 0.1f, "0.1000"},
    {"thick", "Tape Thickness", 0.1f, 50, 0.1f, "0.1000"},
    {"gap", "Playhead Gap", 1, 50, 1, "1.0000"},
    {"azimuth", "Azimuth", -75, 75, 0, "0.00"},
    {"flutter_onoff", "Wow/Flutter On/Off", 0, 1, 1, "On"},
    {"rate", "Flutter Rate", 0, 1, 0.3f, "0.30"},
    {"depth", "Flutter Depth", 0, 1, 0, "0.00"},
    {"wow_rate", "Wow Rate", 0, 1, 0.25f, "0.25"},
    {"wow_depth", "Wow Depth", 0, 1, 0, "0.00"},
    {"wow_var", "Wow Variance", 0, 1, 0, "0.00"},
    {"wow_drift", "Wow Drift", 0, 1, 0, "0.00"},
    {"deg_point1x", "Degrade Point1x", 0, 1, 0, "Off"},
    {"deg_onoff", "Degrade On/Off", 0, 1, 0, "Off"},
    {"deg_depth", "Degrade Depth", 0, 1, 0, "0.00"},
    {"deg_amt", "Degrade Amount", 0, 1, 0, "0.00"},
    {"deg_var", "Degrade Variance", 0, 1, 0, "0.00"},
    {"deg_env", "Degrade Envelope", 0, 1, 0, "0.00"},
    {"chew_onoff", "Chew On/Off", 0, 1, 0, "Off"},
    {"chew_depth", "Chew Depth", 0, 1, 0, "0.00"},
    {"chew_freq", "Chew Freq", 0, 1, 0, "0.00"},
    {"chew_var", "Chew Variance", 0, 1, 0, "0.00"},
    {"mid_side", "Mid/Side Mode", 0, 1, 0, "Off"},
    {"stereo_balance", "Stereo Balance", -1, 1, 0, "0%"},
    {"stereo_makeup", "Stereo Makeup", 0, 1, 1, "On"},
    {"mix_group", "Mix Group", 0, 4, 0, "N/A"},
};
} // namespace

TEST(EngineParameters, IdsOrderRangesDefaultsAndTexts)
{
    VivaroriModelAudioProcessor engine;
    const auto& params = engine.getParameters();
    ASSERT_EQ(params.size(), (int)std::size(paramTable));
    // Both counts are checked so the table, the parameter list and TapeParamIndex can't drift
    // apart.
    ASSERT_EQ(params.size(), TapeParamIndex::numParameters);

    for (int i = 0; i < params.size(); ++i)
    {
        const auto& row = paramTable[i];
        // Every parameter must be ranged, or its range and conversions can't be compared.
        auto* param = dynamic_cast<juce::RangedAudioParameter*>(params[i]);
        ASSERT_NE(param, nullptr);
        EXPECT_EQ(param->getParameterID(), row.id) << i;
        EXPECT_EQ(param->getName(100), row.name) << row.id;
        EXPECT_FLOAT_EQ(param->getNormalisableRange().start, row.start) << row.id;
        EXPECT_FLOAT_EQ(param->getNormalisableRange().end, row.end) << row.id;
        // The default goes through the normalised value and back, so skewed ranges need the 1e-4
        // tolerance.
        EXPECT_NEAR(param->convertFrom0to1(param->getDefaultValue()), row.defaultValue, 1.0e-4f) << row.id;
        EXPECT_EQ(param->getCurrentValueAsText(), row.defaultText) << row.id;
        EXPECT_EQ(param->getVersionHint(), 0) << row.id;
    }

    // Ties selected TapeParamIndex enumerators to the names in the table, catching an index that
    // points at a neighbour.
    EXPECT_EQ(params[TapeParamIndex::sat]->getName(100), "Tape Saturation");
    EXPECT_EQ(params[TapeParamIndex::width]->getName(100), "Tape Bias");
    EXPECT_EQ(params[TapeParamIndex::azimuth]->getName(100), "Azimuth");
    EXPECT_EQ(params[TapeParamIndex::chewDepth]->getName(100), "Chew Depth");
    EXPECT_EQ(params[TapeParamIndex::chewFreq]->getName(100), "Chew Freq");
}

TEST(EngineParameters, SkewedCentresAndFlatWrites)
{
    VivaroriModelAudioProcessor engine;
    auto& vts = engine.getVTS();

    struct Centre
    {
        const char* id;
        float centre, skew;
    };
    // Each skew puts the centre at normalised 0.5: skew = ln 0.5 / ln((centre - start) / (end -
    // start)); for ifilt_low (20 to 2000, centre 250) that is ln 0.5 / ln(230 / 1980) ≈ 0.32198.
    const Centre centres[] = {{"ifilt_low", 250, 0.32197878f},  {"ifilt_high", 10000, 0.75647080f},
                              {"h_tfreq", 500, 0.30437675f},    {"comp_amt", 3, 0.63092977f},
                              {"comp_attack", 10, 0.42853358f}, {"comp_release", 100, 0.28906482f},
                              {"speed", 15, 0.55329478f},       {"spacing", 10, 0.99278438f},
                              {"thick", 15, 0.57348412f},       {"gap", 10, 0.40903395f}};
    for (const auto& c : centres)
    {
        auto* param = vts.getParameter(c.id);
        EXPECT_NEAR(param->getNormalisableRange().skew, c.skew, 1.0e-6f) << c.id;
        // The tolerance scales with the centre, so Hz values and small values get the same
        // relative precision.
        EXPECT_NEAR(param->convertFrom0to1(0.5f), c.centre, c.centre * 1.0e-5f) << c.id;
    }

    // The plug-in writes normalised values at flat indices.
    engine.getParameters()[TapeParamIndex::azimuth]->setValueNotifyingHost(0.5f);
    engine.getParameters()[TapeParamIndex::chewDepth]->setValueNotifyingHost(0.5f);
    EXPECT_FLOAT_EQ(dynamic_cast<velldsp::FloatParameter*>(vts.getParameter("azimuth"))->getCurrentValue(),
                    0.0f);
    EXPECT_FLOAT_EQ(dynamic_cast<velldsp::FloatParameter*>(vts.getParameter("chew_depth"))->getCurrentValue(),
                    0.5f);
}

TEST(EngineParameters, ValueToText)
{
    struct Case
    {
        juce::String (*convert)(float);
        float value;
        const char* text;
    };
    // The cases sit on unit boundaries: 1000 Hz stays in Hz while 1500 shows as kHz, 999.99 ms
    // stays in ms while 1000 shows as seconds, percentages drop the fraction (0.999 gives 99%),
    // and -0.001 dB keeps its sign.
    const Case cases[] = {
        {freqValToString, 1000.0f, "1000.00 Hz"},     {freqValToString, 1500.0f, "1.50 kHz"},
        {freqValToString, 22000.0f, "22.00 kHz"},     {freqValToString, 20.0f, "20.00 Hz"},
        {timeMsValToString, 999.99f, "999.99 ms"},    {timeMsValToString, 1000.0f, "1.00 s"},
        {timeMsValToString, 0.1f, "0.10 ms"},         {percentValToString, 0.5f, "50%"},
        {percentValToString, 0.999f, "99%"},          {percentValToString, -0.25f, "-25%"},
        {percentValToString, -1.0f, "-100%"},         {gainValToString, -30.0f, "-30.00 dB"},
        {gainValToString, -0.001f, "-0.00 dB"},       {floatValToString, 0.5f, "0.50"},
        {floatValToStringDecimal<4>, 0.1f, "0.1000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.convert(c.value), c.text) << c.value;
}

TEST(EngineParameters, TextToValue)
{
    struct Case
    {
        float (*convert)(const juce::String&);
        const char* text;
        float value;
    };
    // Suffix matching depends on case and spacing: "khz" and "kHz" multiply by 1000 but "KHz" does
    // not, "1.5 s" is seconds but "1.5s" stays 1.5, a bare number is read as a percentage, and a
    // unit with no number gives 0.
    const Case cases[] = {
        {stringToFreqVal, "2k", 2000.0f},       {stringToFreqVal, "2 kHz", 2000.0f},
        {stringToFreqVal, "2 khz", 2000.0f},    {stringToFreqVal, "2 KHz", 2.0f},
        {stringToFreqVal, "150 Hz", 150.0f},    {stringToFreqVal, "1.50 kHz", 1500.0f},
        {stringToTimeMsVal, "1.5 s", 1500.0f},  {stringToTimeMsVal, "1.5s", 1.5f},
        {stringToTimeMsVal, "250 ms", 250.0f},  {stringToTimeMsVal, "2 Seconds", 2000.0f},
        {stringToTimeMsVal, "1.00 s", 1000.0f}, {stringToPercentVal, "50%", 0.5f},
        {stringToPercentVal, "50", 0.5f},       {stringToGainVal, "-6.00 dB", -6.0f},
        {stringToFloatVal, "0.25", 0.25f},      {stringToFreqVal, "Hz", 0.0f},
        {stringToGainVal, "dB", 0.0f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(c.convert(c.text), c.value) << c.text;

    // Through the parameters, which keep the result in range.
    VivaroriModelAudioProcessor engine;
    auto* high = engine.getVTS().getParameter("ifilt_high");
    const auto top = high->getNormalisableRange().end;
    // The range is 2000 to 22000 Hz: out-of-range, overflowing, vanishing and "nan" text must all
    // clamp to an end, with 0.5 Hz tolerance.
    const std::pair<const char*, float> highCases[] = {{"10.00 kHz", 10000.0f},    {"2k", 2000.0f},
                                                       {"500", 2000.0f},           {"1e9999999999", top},
                                                       {"1e9999999999 kHz", top},  {"-1e9999999999", 2000.0f},
                                                       {"1e-9999999999", 2000.0f}, {"nan", 2000.0f}};
    for (const auto& [text, value] : highCases)
        EXPECT_NEAR(high->convertFrom0to1(high->getValueForText(text)), value, 0.5f) << text;
}

TEST(EngineParameters, ModulationAndGainSkew)
{
    // The range is 0 to 1 with a base value of 0.8.
    velldsp::FloatParameter param({"p", 0}, "P", {0.0f, 1.0f}, 0.8f, floatValToString, stringToFloatVal);
    EXPECT_TRUE(param.supportsMonophonicModulation());
    EXPECT_FALSE(param.supportsPolyphonicModulation());
    EXPECT_FLOAT_EQ(param.getCurrentValue(), 0.8f);
    // 0.8 + 0.5 is clamped to 1, and a modulation of -1 reaches the bottom, 0.
    param.applyMonophonicModulation(0.5);
    EXPECT_FLOAT_EQ(param.getCurrentValue(), 1.0f);
    param.applyMonophonicModulation(-1.0);
    EXPECT_FLOAT_EQ(param.getCurrentValue(), 0.0f);

    Parameters list;
    // The arguments are minimum, maximum, centre and default: a centre of -1000, outside the
    // range, leaves the range linear, while a centre of 3 on 0 to 9 gives ln 0.5 / ln(1/3) ≈
    // 0.6309.
    createGainDBParameter(list, {"lin", 0}, "Lin", -30.0f, 6.0f, -1000.0f, 0.0f);
    createGainDBParameter(list, {"skew", 0}, "Skew", 0.0f, 9.0f, 3.0f, 0.0f);
    EXPECT_FLOAT_EQ(list[0]->getNormalisableRange().skew, 1.0f);
    EXPECT_NEAR(list[1]->getNormalisableRange().skew, std::log(0.5) / std::log(1.0 / 3.0), 1.0e-6);

    // Five choices match os_factor's 0 to 4 range.
    EXPECT_EQ(velldsp::OversamplingChoices::factorChoices(),
              juce::StringArray({"1x", "2x", "4x", "8x", "16x"}));
}

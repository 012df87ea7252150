/*
 * Lamps that draw their lit picture only while a condition on the processor's parameters holds,
 * evaluated afresh at every paint. Most conditions read raw values through the parameter tree. The
 * bend lamp reads SHIFT's normalised value by flat index and remembers the state it last painted,
 * so its periodic refresh repaints only on a change.
 */
#include "IndicatorLights.h"
#include "PluginProcessor.h"

namespace
{
// A parameter's current value in its own units.
float rawValue(const PluginProcessor& processor, const char* parameterId)
{
    auto* value = processor.parameters->getRawParameterValue(parameterId);
    // A missing ID reads as 0, which leaves each lamp that uses it dark.
    return value != nullptr ? value->load(std::memory_order_relaxed) : 0.0f;
}
} // namespace

IndicatorLight::IndicatorLight(PluginProcessor& p, const char* pictureName)
    : processor(&p), picture(EditorPictures::load(pictureName))
{
}

void IndicatorLight::paint(juce::Graphics& g)
{
    if (isLit())
        EditorPictures::drawCentred(g, picture, getLocalBounds().toFloat());
}

float IndicatorLight::raw(const char* parameterId) const
{
    return rawValue(*processor, parameterId);
}

PhaseLight::PhaseLight(PluginProcessor& p) : IndicatorLight(p, EditorPictures::phaseLight) {}
bool PhaseLight::isLit() const
{
    return raw(ParamIDs::phase) != 0.0f;
}

GlideLight::GlideLight(PluginProcessor& p) : IndicatorLight(p, EditorPictures::magnetosisLight) {}
bool GlideLight::isLit() const
{
    return raw(ParamIDs::magnetosis) > 0.5f;
}

bool chewIsEngaged(const PluginProcessor& processor)
{
    // CHEW and DEPTH step by 1 %, so 1 % on both already lights the lamps.
    return rawValue(processor, ParamIDs::depth) > 0.01f && rawValue(processor, ParamIDs::chew) > 0.01f;
}

ChewLight::ChewLight(PluginProcessor& p) : IndicatorLight(p, EditorPictures::chewLight) {}
bool ChewLight::isLit() const
{
    return chewIsEngaged(*processor);
}

WrapLight::WrapLight(PluginProcessor& p) : IndicatorLight(p, EditorPictures::depthLight) {}
bool WrapLight::isLit() const
{
    return chewIsEngaged(*processor);
}

BendLight::BendLight(PluginProcessor& p) : IndicatorLight(p, EditorPictures::bendLight) {}

bool BendLight::isLit() const
{
    const float v = processor->getParameters()[ParamIDs::shiftIndex]->getValue();
    // The centre is 0.5, and the band of 0.001 either side is 0.024 semitones of the 24-semitone
    // range. So 0.02 semitones stays dark and 0.03 lights.
    return v < 0.499f || v > 0.501f;
}

void BendLight::paint(juce::Graphics& g)
{
    // Recording the drawn state lets refresh compare it with what is on screen.
    paintedLit = isLit();
    IndicatorLight::paint(g);
}

void BendLight::refresh()
{
    if (isLit() != paintedLit)
        repaint();
}

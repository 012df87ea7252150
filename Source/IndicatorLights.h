#pragma once
#include "EditorPictures.h"

class PluginProcessor;

// A lamp of the machine picture: draws its lit picture while its condition holds and nothing
// otherwise (the background carries the unlit lamp). The condition is read when it paints.
class IndicatorLight : public juce::Component
{
public:
    IndicatorLight(PluginProcessor& processor, const char* pictureName);

    void paint(juce::Graphics& g) override;
    virtual bool isLit() const = 0;

protected:
    float raw(const char* parameterId) const;
    PluginProcessor* processor;

private:
    juce::Image picture;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(IndicatorLight)
};

// Lit while PHASE is on.
class PhaseLight : public IndicatorLight
{
public:
    explicit PhaseLight(PluginProcessor& p);
    bool isLit() const override;
};

// Lit while MAGNETOSIS is on.
class GlideLight : public IndicatorLight
{
public:
    explicit GlideLight(PluginProcessor& p);
    bool isLit() const override;
};

// Chew and depth labels: lit while both CHEW and DEPTH are above 0.01.
bool chewIsEngaged(const PluginProcessor& processor);

class ChewLight : public IndicatorLight
{
public:
    explicit ChewLight(PluginProcessor& p);
    bool isLit() const override;
};

class WrapLight : public IndicatorLight
{
public:
    explicit WrapLight(PluginProcessor& p);
    bool isLit() const override;
};

// Lit while the bend is away from its centre (normalised SHIFT outside 0.499 to 0.501). Its owner
// asks it every 40 ms to check, so that host automation shows; it repaints when its state changed.
class BendLight : public IndicatorLight
{
public:
    explicit BendLight(PluginProcessor& p);

    bool isLit() const override;
    void paint(juce::Graphics& g) override;
    void refresh();

private:
    bool paintedLit = false;
};

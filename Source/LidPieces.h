#pragma once
#include "EditorPictures.h"

class PluginProcessor;

// The closed lid over the lower panel: drawn while the lid flag says closed; a mouse release
// after a press on it opens the lid (the editor shows the right pieces on its next tick).
class LidOn : public juce::Component
{
public:
    explicit LidOn(PluginProcessor& processor);
    void mouseUp(const juce::MouseEvent&) override;
    void paint(juce::Graphics& g) override;

private:
    PluginProcessor* processor;
    juce::Image picture;
};

// What stays visible of the opened lid, a bar along the top of its bounds: drawn while the lid
// is open; a mouse release after a press anywhere on it closes the lid.
class LidOff : public juce::Component
{
public:
    static constexpr int barHeight = 147;

    explicit LidOff(PluginProcessor& processor);
    void mouseUp(const juce::MouseEvent&) override;
    void paint(juce::Graphics& g) override;

private:
    PluginProcessor* processor;
    juce::Image picture;
};

// In front of the open lid over the left half of the lower panel: takes the clicks between the
// knobs there, so that they leave the lid open. Draws nothing.
class LidGuard : public juce::Component
{
public:
    LidGuard() = default;
};

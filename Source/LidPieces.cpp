/*
 * Two clickable lid pictures share the processor's lid flag. Each draws only in its own state and
 * its mouse release sets the flag, while the editor's tick switches which piece is visible.
 */
#include "LidPieces.h"
#include "PluginProcessor.h"

LidOn::LidOn(PluginProcessor& p) : processor(&p), picture(EditorPictures::load(EditorPictures::lidClosed))
{
    setMouseCursor(juce::MouseCursor::PointingHandCursor);
}

void LidOn::mouseUp(const juce::MouseEvent&)
{
    processor->lidState = true;
}

void LidOn::paint(juce::Graphics& g)
{
    if (!processor->lidState.load())
        EditorPictures::drawCentred(g, picture, getLocalBounds().toFloat());
}

LidOff::LidOff(PluginProcessor& p) : processor(&p), picture(EditorPictures::load(EditorPictures::lidOpen))
{
    setMouseCursor(juce::MouseCursor::PointingHandCursor);
}

void LidOff::mouseUp(const juce::MouseEvent&)
{
    processor->lidState = false;
}

void LidOff::paint(juce::Graphics& g)
{
    // Only the top barHeight rows are drawn, or fewer if the component is shorter.
    if (processor->lidState.load())
        EditorPictures::drawCentred(
            g, picture, getLocalBounds().withHeight(juce::jmin(getHeight(), barHeight)).toFloat());
}

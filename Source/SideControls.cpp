/*
 * The stereo-mismatch switch, whose help text names its current mode.
 */
#include "SideControls.h"

MISMSwitchSide::MISMSwitchSide(juce::AudioProcessorValueTreeState& state,
                               juce::ActionListener& actionListener)
    : ImageSwitch(state, actionListener, SwitchLooks::stereoMismatch)
{
    showMode("MISM: Chew Mismatched Stereo", "STRD: Chew Standard Stereo");
    // Later toggles use texts without "Chew"; showMode re-sends the text only while the mouse is
    // over the switch.
    onStateChange = [this] { showMode("MISM: Mismatched Stereo", "STRD: Standard Stereo"); };
}

void MISMSwitchSide::showMode(const char* onText, const char* offText)
{
    setHelpText(getToggleState() ? onText : offText);
    if (isMouseOverOrDragging())
        sendHelpText(getHelpText());
}

#pragma once
#include "EditorPictures.h"
#include "ParamIDs.h"
#include "QVWidgets.h"

// What a two-state switch shows: its parameter, the picture of its active state (drawn centred
// and unscaled, through the mask if there is one), the toggle state in which it is drawn, and its
// help text (null: the parameter's name, cut to 20 characters). In the other state the switch
// draws nothing and the background picture shows it.
struct SwitchLook
{
    const char* parameterId;
    const char* image;
    const char* mask; // null: no mask
    bool drawnWhenOn;
    const char* helpText;
};

class ImageSwitch : public QVButtonWidget
{
public:
    ImageSwitch(juce::AudioProcessorValueTreeState& state, juce::ActionListener& actionListener,
                const SwitchLook& look);
    ~ImageSwitch() override;

    void paint(juce::Graphics& g) override;

    // Whether the switch draws its picture in its current state.
    bool showsPicture() const { return getToggleState() == drawnWhenOn; }

private:
    juce::Image mask;
    juce::Image image;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> attachment;
    const bool masked;
    const bool drawnWhenOn;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ImageSwitch)
};

template <const SwitchLook& look> class ImageSwitchOf : public ImageSwitch
{
public:
    ImageSwitchOf(juce::AudioProcessorValueTreeState& state, juce::ActionListener& actionListener)
        : ImageSwitch(state, actionListener, look)
    {
    }
};

namespace SwitchLooks
{
inline constexpr SwitchLook magnetosis{ParamIDs::magnetosis, EditorPictures::magnetosisSwitch, nullptr, true,
                                       "Magnetosis: Broken capstan"};
inline constexpr SwitchLook phase{ParamIDs::phase, EditorPictures::phaseSwitch, nullptr, true, nullptr};
inline constexpr SwitchLook speaker{ParamIDs::speaker, EditorPictures::speakerSwitch, nullptr, true, nullptr};
// Play and Stop are two toggles on STOP (on = "Stop"): exactly one of the pictures shows.
inline constexpr SwitchLook play{ParamIDs::stop, EditorPictures::playButton, EditorPictures::playMask, false,
                                 "Play"};
inline constexpr SwitchLook stop{ParamIDs::stop, EditorPictures::stopButton, EditorPictures::stopMask, true,
                                 "Stop"};
} // namespace SwitchLooks

using MagSwitch = ImageSwitchOf<SwitchLooks::magnetosis>;
using PhaseSwitch = ImageSwitchOf<SwitchLooks::phase>;
using SpeakerSwitch = ImageSwitchOf<SwitchLooks::speaker>;
using PlaySwitch = ImageSwitchOf<SwitchLooks::play>;
using StopSwitch = ImageSwitchOf<SwitchLooks::stop>;

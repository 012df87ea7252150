#pragma once
#include "FilmstripKnob.h"
#include "ParamIDs.h"

// The knobs of the upper deck and the tape section.
namespace KnobLooks
{
using EditorPictures::FrameRule;
inline constexpr KnobLook chew{ParamIDs::chew, EditorPictures::chewSheet, nullptr, FrameRule::plain,
                               "Chew amount"};
inline constexpr KnobLook warp{ParamIDs::depth, EditorPictures::warpSheet, nullptr, FrameRule::plain,
                               "Depth: Chew intensity"};
inline constexpr KnobLook drive{ParamIDs::drive, EditorPictures::driveSheet, nullptr, FrameRule::plain,
                                "Drive: Tape saturation"};
inline constexpr KnobLook drops{ParamIDs::drops, EditorPictures::dropsSheet, nullptr, FrameRule::plain,
                                "Drops: Random audio drops"};
inline constexpr KnobLook azimuth{ParamIDs::azimuth, EditorPictures::azimuthSheet, nullptr,
                                  FrameRule::centre51, "Azimuth: Playhead angle"};
inline constexpr KnobLook bias{ParamIDs::bias, EditorPictures::biasSheet, nullptr, FrameRule::centre51,
                               "Bias tape adjustment"};
} // namespace KnobLooks

using ChewController = FilmstripKnobOf<KnobLooks::chew>;
using WarpController = FilmstripKnobOf<KnobLooks::warp>;
using DriveController = FilmstripKnobOf<KnobLooks::drive>;
using DropsController = FilmstripKnobOf<KnobLooks::drops>;
using AzimuthController = FilmstripKnobOf<KnobLooks::azimuth>;
using BiasController = FilmstripKnobOf<KnobLooks::bias>;

// The pitch-bend fader. It paints itself from the processor's own value of SHIFT, and its owner
// asks it every 40 ms to check that value, so that host automation shows even when no slider
// update reaches it.
class BendController : public QVSliderWidget
{
public:
    BendController(juce::AudioProcessor& processor, juce::AudioProcessorValueTreeState& state,
                   juce::ActionListener& actionListener);
    ~BendController() override;

    void paint(juce::Graphics& g) override;
    // Repaints when the processor's value asks for another frame than the one shown.
    void refresh();

    // The frame the processor's current value of SHIFT asks for.
    int currentFrame() const;

private:
    juce::AudioProcessorParameter& shift;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;
    juce::Image filmstrip;
    int paintedFrame = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(BendController)
};

#pragma once
#include <JuceHeader.h>

#include <vector>

// The editor's pictures: their names in the plug-in's resource table, how they are decoded, and
// the frame rules of the picture sheets (10 x 10 tiles, frame f at column f % 10, row f / 10).
namespace EditorPictures
{
// Main view.
inline constexpr const char* background = "BGskrimblemain_png";
inline constexpr const char* meter = "VU_square_png";
inline constexpr const char* reelLeft = "Motor1_square_png";
inline constexpr const char* reelRight = "Motor2_square_png";
inline constexpr const char* lidClosed = "Lid_on_png";
inline constexpr const char* lidOpen = "lid_off_png";
inline constexpr const char* phaseLight = "phase_reverse_reflect_png";
inline constexpr const char* magnetosisLight = "Magne_on_png";
inline constexpr const char* chewLight = "Chewlight_png";
inline constexpr const char* depthLight = "Depth_ON_png";
inline constexpr const char* bendLight = "Bendlight_png";

// Knob sheets and masks.
inline constexpr const char* chewSheet = "Chew_square_png";
inline constexpr const char* warpSheet = "Warp_square_png";
inline constexpr const char* bendSheet = "Bend_square_png";
inline constexpr const char* driveSheet = "Drive_square_png";
inline constexpr const char* dropsSheet = "Drops_square_png";
inline constexpr const char* azimuthSheet = "Azimuth_square_png";
inline constexpr const char* biasSheet = "Bias_square_png";
inline constexpr const char* highPassSheet = "HP_square_png";
inline constexpr const char* highPassMask = "maskHP_png";
inline constexpr const char* toneSheet = "Tone_square_png";
inline constexpr const char* lowPassSheet = "LP_square_png";
inline constexpr const char* lowPassMask = "maskLP_png";
inline constexpr const char* mixSheet = "Mix_square_png";
inline constexpr const char* inputSheet = "Rate_square_png";
inline constexpr const char* outputSheet = "Output_square_png";

// Switches.
inline constexpr const char* magnetosisSwitch = "Glide_sw_ON_png";
inline constexpr const char* phaseSwitch = "Phase_reverse_png";
inline constexpr const char* speakerSwitch = "Speaker_onVU_png";
inline constexpr const char* playButton = "Play_button_png";
inline constexpr const char* playMask = "Play_mask_png";
inline constexpr const char* stopButton = "stop_button_png";
inline constexpr const char* stopMask = "mask_stop_png";

// Side view.
inline constexpr const char* sideBackground = "Side_view_BG_png";
inline constexpr const char* backArrow = "Back_to_main_png";
inline constexpr const char* sideHighlight = "side_panel_highlight_png";
inline constexpr const char* redSheet = "Red_square_png";
inline constexpr const char* whiteSheet = "white_square_png";
inline constexpr const char* greenSheet = "Green_square_png";
inline constexpr const char* randomFrequencyMask = "rand_freq_mask_png";
inline constexpr const char* randomDepthMask = "rand_depth_mask_png";
inline constexpr const char* modulationDepthMask = "green_maskmodulation_png";
inline constexpr const char* stereoSwitch = "Mismstereo_png";

// Every picture the editor and its side view show.
inline constexpr const char* allPictures[] = {background,       meter,
                                              reelLeft,         reelRight,
                                              lidClosed,        lidOpen,
                                              phaseLight,       magnetosisLight,
                                              chewLight,        depthLight,
                                              bendLight,        chewSheet,
                                              warpSheet,        bendSheet,
                                              driveSheet,       dropsSheet,
                                              azimuthSheet,     biasSheet,
                                              highPassSheet,    highPassMask,
                                              toneSheet,        lowPassSheet,
                                              lowPassMask,      mixSheet,
                                              inputSheet,       outputSheet,
                                              magnetosisSwitch, phaseSwitch,
                                              speakerSwitch,    playButton,
                                              playMask,         stopButton,
                                              stopMask,         sideBackground,
                                              backArrow,        sideHighlight,
                                              redSheet,         whiteSheet,
                                              greenSheet,       randomFrequencyMask,
                                              randomDepthMask,  modulationDepthMask,
                                              stereoSwitch};

// Finds a resource's bytes by its exact name; null (and 0) when the table has no such resource.
using ResourceLookup = const char* (*)(const char* name, int& size);

// The named picture, decoded through the image cache (so that every widget and every editor of
// the process shares its pixels) as an in-memory image. An invalid image when the resource is
// missing or does not decode: whoever shows it then draws nothing.
juce::Image load(const char* resourceName);

// Decodes the named pictures that the image cache does not hold yet, several at a time on
// short-lived worker threads, puts them into the cache (on the calling thread, the message
// thread) and holds them until destroyed, so that the widgets built meanwhile find them decoded.
// Decoding is most of the cost of a first opening; the big filmstrips decode side by side.
class Preload
{
public:
    template <size_t count> explicit Preload(const char* const (&names)[count]) : Preload(names, count) {}
    Preload(const char* const* names, size_t count);

    void release() { held.clear(); }

private:
    std::vector<juce::Image> held;
};

// Replaces the resource lookup (null restores the plug-in's table); returns the previous one.
// Lets a build whose table lacks pictures be reproduced.
ResourceLookup setResourceLookup(ResourceLookup lookup);

// How a knob chooses the frame of its sheet for its position.
enum class FrameRule
{
    plain,    // ceil(p * 99)
    centre51, // plain, but frame 50 shows as 51
    centre49, // plain, but frame 50 shows as 49
    reversed  // ceil((1 - p) * 99)
};

inline constexpr int framesPerSheet = 100;
inline constexpr int lastFrame = framesPerSheet - 1;

// The frame a knob at proportional position p (0 to 1) shows.
int knobFrame(float proportion, FrameRule rule) noexcept;

// The meter frame for a level in dB: -42 dB and below frame 0, +8 dB and above frame 99.
int meterFrame(float levelDb) noexcept;

// Frame f's tile in a sheet whose tiles are w x h.
juce::Rectangle<int> tile(int frame, int width, int height) noexcept;

// Draws frame f of the sheet 1:1 into (0, 0, w, h). Nothing when the sheet is invalid.
void drawFrame(juce::Graphics& g, const juce::Image& sheet, int frame, int width, int height);

// Draws a picture at its own size, centred in the area (never scaled). Nothing when invalid.
void drawCentred(juce::Graphics& g, const juce::Image& picture, juce::Rectangle<float> area);
} // namespace EditorPictures

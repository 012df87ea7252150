/*
 * Builds once the list of every picture the generator must produce: file, pixel size, kind, alpha,
 * and the view and bounds where it is placed. Filmstrip sheets hold 100 frames of a control in a
 * 10 by 10 grid, so their size is ten times the control's bounds on each axis. The free functions
 * map between frame numbers 0 to 99 and knob positions, VU levels, needle angles and reel angles,
 * so drawing and playback agree on what each frame shows.
 */
#include "Catalogue.h"

#include <cmath>

namespace skrimble::art
{
namespace
{
using R = juce::Rectangle<int>;

// The size comes from the first placement: Chew's 140 by 524 bounds give a 1400 by 5240 sheet.
// Every placement of a sheet here has the same size, and at least one is required.
PictureInfo sheet(const char* file, View view, std::vector<Placement> at)
{
    const auto b = at.front().bounds;
    return {file, b.getWidth() * 10, b.getHeight() * 10, Kind::filmstrip, false, view, std::move(at)};
}

PictureInfo picture(const char* file, Kind kind, bool alpha, View view, R bounds)
{
    return {file, bounds.getWidth(), bounds.getHeight(), kind, alpha, view, {{bounds}}};
}

std::vector<PictureInfo> build()
{
    std::vector<PictureInfo> c;
    const auto main = View::main, side = View::side;

    // Main view filmstrips.
    c.push_back(sheet("Chew_square.png", main, {{R(112, 85, 140, 524)}}));
    c.push_back(sheet("Warp_square.png", main, {{R(345, 85, 134, 524)}}));
    c.push_back(sheet("Bend_square.png", main, {{R(577, 89, 128, 533)}}));
    c.push_back(sheet("Drive_square.png", main, {{R(131, 851, 131, 112)}}));
    c.push_back(sheet("Drops_square.png", main, {{R(299, 851, 131, 112)}}));
    c.push_back(sheet("Azimuth_square.png", main, {{R(481, 855, 106, 108)}}));
    c.push_back(sheet("Bias_square.png", main, {{R(649, 855, 106, 108)}}));
    // The second field of a placement names the mask picture applied there.
    c.push_back(sheet("HP_square.png", main, {{R(114, 994, 163, 129), "maskHP.png"}}));
    c.push_back(sheet("Tone_square.png", main, {{R(305, 1011, 111, 117)}}));
    c.push_back(sheet("LP_square.png", main, {{R(456, 994, 161, 129), "maskLP.png"}}));
    c.push_back(sheet("Mix_square.png", main, {{R(639, 1010, 113, 115)}}));
    c.push_back(sheet("Rate_square.png", main, {{R(409, 1392, 68, 69)}}));
    c.push_back(sheet("Output_square.png", main, {{R(1117, 1390, 75, 72)}}));
    c.push_back(sheet("VU_square.png", main, {{R(1352, 1393, 145, 63)}}));
    c.push_back(sheet("Motor1_square.png", main, {{R(952, 947, 81, 84)}}));
    c.push_back(sheet("Motor2_square.png", main, {{R(1248, 948, 81, 82)}}));

    // Main view masks, switches, lights and lid.
    c.push_back(picture("maskHP.png", Kind::mask, true, main, R(114, 994, 163, 129)));
    c.push_back(picture("maskLP.png", Kind::mask, true, main, R(456, 994, 161, 129)));
    c.push_back(picture("Play_mask.png", Kind::mask, true, main, R(778, 1395, 166, 74)));
    c.push_back(picture("mask_stop.png", Kind::mask, true, main, R(642, 1399, 107, 70)));
    c.push_back(picture("Glide_sw_ON.png", Kind::image, true, main, R(755, 318, 47, 65)));
    c.push_back(picture("Phase_reverse.png", Kind::image, true, main, R(79, 1115, 38, 54)));
    c.push_back(picture("Speaker_onVU.png", Kind::image, true, main, R(1010, 68, 136, 48)));
    // Masks for single pictures are set after building, on their only placement.
    auto play = picture("Play_button.png", Kind::image, true, main, R(778, 1395, 166, 74));
    play.placements.front().mask = "Play_mask.png";
    c.push_back(play);
    auto stop = picture("stop_button.png", Kind::image, true, main, R(642, 1399, 107, 70));
    stop.placements.front().mask = "mask_stop.png";
    c.push_back(stop);
    c.push_back(picture("phase_reverse_reflect.png", Kind::image, true, main, R(65, 1168, 72, 55)));
    c.push_back(picture("Magne_on.png", Kind::image, true, main, R(723, 429, 109, 69)));
    c.push_back(picture("Chewlight.png", Kind::image, true, main, R(139, 688, 103, 39)));
    c.push_back(picture("Depth_ON.png", Kind::image, true, main, R(366, 686, 101, 43)));
    c.push_back(picture("Bendlight.png", Kind::image, true, main, R(590, 688, 96, 39)));
    // The lit lettering of the magnetosis lamp alone (nothing shows it).
    c.push_back(picture("Glide_text_ON.png", Kind::image, true, View::none, R(723, 429, 109, 69)));
    c.push_back(picture("Lid_on.png", Kind::image, true, main, R(38, 778, 1525, 443)));
    c.push_back(picture("lid_off.png", Kind::image, true, main, R(3, 820, 1596, 147)));
    c.push_back(picture("side_panel_highlight.png", Kind::image, true, main, R(8, 76, 41, 571)));
    c.push_back(
        picture("BGskrimblemain.png", Kind::background, false, main, R(0, 0, editorWidth, editorHeight)));
    // Must match the 800 by 105 image renderAboutLogo makes, or checkCatalogue fails.
    c.push_back(picture("__ABOUTLOGO__.png", Kind::image, true, View::none, R(0, 0, 800, 105)));

    // Side view.
    c.push_back(
        picture("Side_view_BG.png", Kind::background, false, side, R(0, 0, editorWidth, editorHeight)));
    c.push_back(picture("Back_to_main.png", Kind::image, true, side, R(30, 43, 73, 110)));
    c.push_back(sheet("Red_square.png", side, {{R(273, 141, 103, 103)}}));
    // One sheet is placed at three spots, two of them under masks.
    c.push_back(sheet("white_square.png", side,
                      {{R(653, 141, 104, 103)},
                       {R(492, 141, 104, 103), "rand_freq_mask.png"},
                       {R(815, 141, 104, 103), "rand_depth_mask.png"}}));
    c.push_back(sheet("Green_square.png", side,
                      {{R(1237, 141, 104, 103)}, {R(1399, 141, 104, 103), "green_maskmodulation.png"}}));
    c.push_back(picture("rand_freq_mask.png", Kind::mask, true, side, R(492, 141, 104, 103)));
    c.push_back(picture("rand_depth_mask.png", Kind::mask, true, side, R(815, 141, 104, 103)));
    c.push_back(picture("green_maskmodulation.png", Kind::mask, true, side, R(1399, 141, 104, 103)));
    c.push_back(picture("Mismstereo.png", Kind::image, true, side, R(1032, 167, 91, 95)));
    return c;
}
} // namespace

const std::vector<PictureInfo>& catalogue()
{
    // Built on first use and shared afterwards.
    static const std::vector<PictureInfo> c = build();
    return c;
}

const PictureInfo& pictureInfo(const juce::String& file)
{
    // A linear search by file name; when nothing matches it asserts in debug builds and returns
    // the first entry.
    for (const auto& p : catalogue())
        if (file == p.file)
            return p;
    jassertfalse;
    return catalogue().front();
}

// With centreFrame 60, frame 30 gives 0.25 and frame 80 gives 0.5 + 0.5·20/39 ≈ 0.756; without a
// centre the mapping is frame/99, and reversed mirrors the result.
float positionOfFrame(int frame, int centreFrame, bool reversed)
{
    float p;
    if (centreFrame == noCentre)
        p = (float)frame / 99.0f;
    else if (frame <= centreFrame)
        p = 0.5f * (float)frame / (float)centreFrame;
    else
        p = 0.5f + 0.5f * (float)(frame - centreFrame) / (float)(99 - centreFrame);
    return reversed ? 1.0f - p : p;
}

int vuFrameForLevel(float dB)
{
    // Covers a 50 dB span: -42 dB maps to frame 0, +8 dB to 99, and -17 dB to ceil(49.5) = 50.
    dB = juce::jlimit(-42.0f, 8.0f, dB);
    return (int)std::ceil(((dB + 42.0f) / 50.0f) * 99.0f);
}

float vuNeedleAngle(float frame)
{
    // Frame 0 gives -0.33, frame 99 gives +0.33, and 49.5 would stand upright.
    constexpr float swing = 0.33f; // radians either side of upright
    return -swing + 2.0f * swing * frame / 99.0f;
}

float reelAngle(int reel, int frame)
{
    // Two turns for the supply hub, three for the take-up hub; counted so that the frames as the
    // editor plays them (99, 98, ... 0, 99) turn the hubs anticlockwise, as a cassette plays.
    const float turns = reel == 1 ? 2.0f : 3.0f;
    // Dividing by 100 rather than 99 keeps the step from frame 0 back to 99 the same size as every
    // other step: reel 1 at frame 50 has turned 2π.
    return 2.0f * juce::MathConstants<float>::pi * turns * (float)frame / 100.0f;
}
} // namespace skrimble::art

/*
 * Builds a contact sheet of six scaled editor views from the generated pictures. Composer draws a
 * named picture at the bounds that pictureInfo records for it, in one of three ways: whole,
 * clipped through a mask image, or as one frame cut from a tile sheet. mainView and sideView stack
 * those calls in the editor's order, for a given State or knob position. renderPreview then
 * shrinks each view to 40 percent and places them in a three-by-two grid, with a caption strip
 * under each.
 */
#include "Artwork.h"
#include "ArtKit.h"

#include <cmath>

// The preview: the editor's pictures composed as the editor stacks them, at a few positions.
namespace skrimble::art
{
namespace
{
// One pose of the main view. vuFrame and reelFrame are frame numbers passed straight to tile, and
// mainView counts reelFrame backwards for both motors.
struct State
{
    float knobs; // proportional position of every knob
    bool lidOpen;
    bool lit; // every light and switch on, transport stopped
    int vuFrame, reelFrame;
    bool highlight; // side button under the mouse
};

// How a knob position maps to a frame. centre51 and centre49 move the exact middle frame 50 one
// step either way, and reversed mirrors the position.
enum class Rule
{
    plain,
    centre51,
    centre49,
    reversed
};

// Maps p in 0..1 onto frames 0..99 by rounding p*99 up. For p = 0.5, 49.5 becomes 50, which
// centre51 turns into 51 and centre49 into 49. For reversed and p = 1 the frame is 0.
int frameFor(float p, Rule rule)
{
    int f = (int)std::ceil((rule == Rule::reversed ? 1.0f - p : p) * 99.0f);
    if (f == 50 && rule == Rule::centre51)
        f = 51;
    if (f == 50 && rule == Rule::centre49)
        f = 49;
    return f;
}

class Composer
{
public:
    Composer(const PictureSet& p, juce::Graphics& context) : pictures(p), g(context) {}

    // Draws the picture unscaled at the top-left of its first placement, so a picture with several
    // placements shows only the first.
    void image(const char* file)
    {
        const auto& info = pictureInfo(file);
        const auto& placement = info.placements.front();
        g.drawImageAt(pictures.at(file), placement.bounds.getX(), placement.bounds.getY());
    }

    // Shows file only where the mask image is non-transparent. The mask is moved to the same
    // origin so the two line up pixel for pixel, and the saved state drops the clip again on
    // return.
    void masked(const char* file, const char* mask, juce::Rectangle<int> at)
    {
        juce::Graphics::ScopedSaveState save(g);
        g.reduceClipRegion(pictures.at(mask),
                           juce::AffineTransform::translation((float)at.getX(), (float)at.getY()));
        g.drawImageAt(pictures.at(file), at.getX(), at.getY());
    }

    // Cuts the frame out of the sheet with tileArea, sized to the placement, and draws it there.
    // If the placement names a mask, the frame is clipped by it as in masked. placement indexes
    // info.placements, so a sheet used in several places is drawn once per index.
    void tile(const char* file, int frame, size_t placement = 0)
    {
        const auto& info = pictureInfo(file);
        const auto& place = info.placements[placement];
        const auto b = place.bounds;
        const auto src = tileArea(frame, b.getWidth(), b.getHeight());
        juce::Graphics::ScopedSaveState save(g);
        if (place.mask != nullptr)
            g.reduceClipRegion(pictures.at(place.mask),
                               juce::AffineTransform::translation((float)b.getX(), (float)b.getY()));
        g.drawImage(pictures.at(file), b.getX(), b.getY(), b.getWidth(), b.getHeight(), src.getX(),
                    src.getY(), src.getWidth(), src.getHeight());
    }

private:
    const PictureSet& pictures;
    juce::Graphics& g;
};

// Composes one main-view pose into an opaque editor-sized image. Every knob takes the same
// position, converted by the rule that matches its sheet.
juce::Image mainView(const PictureSet& pictures, const State& s)
{
    juce::Image view(juce::Image::RGB, editorWidth, editorHeight, true);
    juce::Graphics g(view);
    Composer c(pictures, g);
    c.image("BGskrimblemain.png");
    const float p = s.knobs;
    // Back to front, as the editor stacks its children.
    c.tile("Chew_square.png", frameFor(p, Rule::plain));
    c.tile("Warp_square.png", frameFor(p, Rule::plain));
    c.tile("Bend_square.png", frameFor(p, Rule::plain));
    c.tile("Rate_square.png", frameFor(p, Rule::plain));
    c.tile("Output_square.png", frameFor(p, Rule::plain));
    if (s.lit)
    {
        c.image("Speaker_onVU.png");
        c.image("Glide_sw_ON.png");
        c.masked("stop_button.png", "mask_stop.png",
                 pictureInfo("stop_button.png").placements.front().bounds);
        c.image("phase_reverse_reflect.png");
        c.image("Magne_on.png");
        c.image("Chewlight.png");
        c.image("Depth_ON.png");
        c.image("Bendlight.png");
    }
    else
        c.masked("Play_button.png", "Play_mask.png",
                 pictureInfo("Play_button.png").placements.front().bounds);
    c.tile("VU_square.png", s.vuFrame);
    // Both motors show the same frame, counted down from 99.
    c.tile("Motor1_square.png", 99 - s.reelFrame);
    c.tile("Motor2_square.png", 99 - s.reelFrame);
    if (s.lidOpen)
        c.image("lid_off.png");
    c.tile("Drive_square.png", frameFor(p, Rule::plain));
    c.tile("Drops_square.png", frameFor(p, Rule::plain));
    c.tile("Azimuth_square.png", frameFor(p, Rule::centre51));
    c.tile("Bias_square.png", frameFor(p, Rule::centre51));
    c.tile("HP_square.png", frameFor(p, Rule::plain));
    c.tile("Tone_square.png", frameFor(p, Rule::centre51));
    c.tile("LP_square.png", frameFor(p, Rule::reversed));
    c.tile("Mix_square.png", frameFor(p, Rule::centre49));
    if (s.lit)
        c.image("Phase_reverse.png");
    if (!s.lidOpen)
        c.image("Lid_on.png");
    if (s.highlight)
        c.image("side_panel_highlight.png");
    return view;
}

// Composes the side view. Some placements get scaled or mirrored positions, so copies of one sheet
// show different frames. At p = 0.5 the white placements 1, 0 and 2 get frames 40, 50 and 50, and
// the green placements 0 and 1 get 25 and 50.
juce::Image sideView(const PictureSet& pictures, float p, bool mism)
{
    juce::Image view(juce::Image::RGB, editorWidth, editorHeight, true);
    juce::Graphics g(view);
    Composer c(pictures, g);
    c.image("Side_view_BG.png");
    {
        // The back arrow is drawn at a quarter opacity inside a saved state, so the reduced
        // opacity does not carry over to the knobs drawn after it.
        juce::Graphics::ScopedSaveState save(g);
        g.setOpacity(0.25f);
        c.image("Back_to_main.png");
    }
    c.tile("Red_square.png", frameFor(p, Rule::plain));
    c.tile("white_square.png", frameFor(p * 0.8f, Rule::plain), 1);
    c.tile("white_square.png", frameFor(p, Rule::plain), 0);
    c.tile("white_square.png", frameFor(1.0f - p, Rule::plain), 2);
    c.tile("Green_square.png", frameFor(p * 0.5f, Rule::plain), 0);
    c.tile("Green_square.png", frameFor(p, Rule::plain), 1);
    if (mism)
        c.image("Mismstereo.png");
    return view;
}
} // namespace

// Lays out six panels in three columns and two rows, each view scaled by 0.4 with a 26-pixel
// caption band beneath it.
juce::Image renderPreview(const PictureSet& pictures)
{
    constexpr float scale = 0.4f;
    const int w = (int)(editorWidth * scale), h = (int)(editorHeight * scale), caption = 26;
    juce::Image preview(juce::Image::RGB, w * 3, (h + caption) * 2, true);
    juce::Graphics g(preview);
    g.fillAll(juce::Colour(0xff101010));

    struct Panel
    {
        juce::Image view;
        const char* caption;
    };
    const Panel panels[] = {
        {mainView(pictures, {0.0f, false, false, 0, 99, false}), "lid closed, knobs at minimum, playing"},
        {mainView(pictures, {0.5f, true, true, vuFrameForLevel(0.0f), 40, true}),
         "lid open, knobs centred, lights and switches on, stopped, meter at 0 dB"},
        {mainView(pictures, {1.0f, true, false, 99, 70, false}),
         "lid open, knobs at maximum, meter at +8 dB"},
        {sideView(pictures, 0.0f, false), "side panel, knobs at minimum, standard stereo"},
        {sideView(pictures, 0.5f, true), "side panel, knobs around the middle, mismatched stereo"},
        {sideView(pictures, 1.0f, true), "side panel, knobs at maximum"},
    };
    // High-quality resampling smooths the 0.4 downscale of each view.
    g.setImageResamplingQuality(juce::Graphics::highResamplingQuality);
    for (int i = 0; i < 6; ++i)
    {
        // Panel i goes to column i % 3 and row i / 3; i = 4, for example, lands at x = w and y = h
        // + caption.
        const int x = (i % 3) * w, y = (i / 3) * (h + caption);
        g.drawImage(panels[i].view, x, y, w, h, 0, 0, editorWidth, editorHeight);
        g.setColour(juce::Colour(0xffd8d2c4));
        g.setFont(inter(Weight::medium, 13.0f));
        g.drawText(panels[i].caption, x + 8, y + h + 2, w - 16, caption - 4, juce::Justification::centredLeft,
                   true);
    }
    return preview;
}
} // namespace skrimble::art

#pragma once

#include <JuceHeader.h>
#include <vector>

// Every picture of the editor: file name, pixel size, kind and where each one is drawn, and the
// frame rules by which the editor picks a tile. The generator reads this one table.
namespace skrimble::art
{
enum class View
{
    none,
    main,
    side
};

enum class Kind
{
    background, // a whole view, opaque
    filmstrip,  // 10 x 10 opaque tiles
    mask,       // one tile; only its alpha counts
    image,      // one picture drawn at its bounds
};

struct Placement
{
    juce::Rectangle<int> bounds; // in view pixels (one tile for a filmstrip)
    const char* mask = nullptr;  // file name of the mask the picture is drawn through
};

struct PictureInfo
{
    const char* file;
    int width, height;
    Kind kind;
    bool alpha; // written with an alpha channel
    View view = View::none;
    std::vector<Placement> placements; // where it is drawn; several for a shared sheet
};

const std::vector<PictureInfo>& catalogue();
const PictureInfo& pictureInfo(const juce::String& file);

constexpr int editorWidth = 1600, editorHeight = 1524;
constexpr int framesPerSheet = 100;
constexpr int gridColumns = 10;

inline juce::Rectangle<int> tileArea(int frame, int tileW, int tileH)
{
    return {tileW * (frame % gridColumns), tileH * (frame / gridColumns), tileW, tileH};
}

// The knob position (0..1) a sheet shows in a frame. Sheets of knobs that swap their centre frame
// put the middle of the range exactly at that frame (51 or 49; 50 for a plain centred control);
// the others move evenly from frame 0 to 99. A reversed sheet holds the maximum at frame 0.
constexpr int noCentre = -1;
float positionOfFrame(int frame, int centreFrame, bool reversed = false);

// The level meter shows frame ceil(((dB + 42) / 50) * 99), clamped to -42..+8 dB.
int vuFrameForLevel(float dB);
// The needle's angle from upright, in radians, in each frame (evenly from frame 0 to 99).
float vuNeedleAngle(float frame);

// The reels: the editor shows frame 99 - counter, so frames play backwards. Whole turns over
// the 100 frames make the step from frame 0 to frame 99 as even as every other step.
float reelAngle(int reel, int frame);
} // namespace skrimble::art

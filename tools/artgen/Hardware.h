#pragma once

#include "ArtKit.h"

// The machine's recurring parts: rotary knobs, faders, bat-handle toggles, label lamps, transport
// keys, the level meter and the cassette hubs. Most are drawn in two halves: the part that never
// moves (seat, printed scale), which belongs to the background, and the part that moves or
// lights, which the filmstrips and switch pictures hold. All coordinates are view pixels.
namespace skrimble::art
{
enum class Cap
{
    aluminium,
    red,
    white,
    green
};

struct KnobSpec
{
    juce::Point<float> centre;
    float skirt = 26.0f; // radius of the knob
    Cap cap = Cap::aluminium;
    float tickInner = 31.0f, tickOuter = 36.0f;
    int ticks = 11;
    bool bipolar = false;           // an amber centre mark at the top
    juce::String label;             // printed under the knob
    float labelTop = 0.0f;          // top of the label line
    juce::String lowText, highText; // printed at the two ends of the scale
    float endTextSize = 9.5f;
    bool seatPlate = false; // a round black plate under the scale
    float plateRadius = 0.0f;
};

float knobAngle(float position); // 0..1 -> -135..+135 degrees
void drawKnobSeat(juce::Graphics& g, const KnobSpec& k);
void drawKnob(juce::Graphics& g, const KnobSpec& k, float position);

struct FaderSpec
{
    float centreX;
    float travelTop, travelBottom; // cap centre at maximum and minimum
    float slotTop, slotBottom;
    bool bipolar = false;
    juce::StringArray marks; // printed from the bottom mark to the top one
};

void drawFaderSeat(juce::Graphics& g, const FaderSpec& f);
void drawFader(juce::Graphics& g, const FaderSpec& f, float position);

// Bat-handle toggle centred at c; up = on.
void drawToggleSeat(juce::Graphics& g, juce::Point<float> c, float scale);
void drawToggle(juce::Graphics& g, juce::Point<float> c, float scale, bool up);

// A label lamp: an amber glass window with the name printed on it.
void drawLampWindowSeat(juce::Graphics& g, juce::Rectangle<float> window);
void drawLampWindow(juce::Graphics& g, juce::Rectangle<float> window, const juce::StringArray& lines,
                    bool lit);

// A round jewel lamp.
void drawJewel(juce::Graphics& g, juce::Point<float> c, float r, juce::Colour litColour, bool lit);

// A piano-key transport button with its symbol; pressed keys sit lower and light their symbol.
enum class TransportSymbol
{
    play,
    stop
};
void drawKeyWell(juce::Graphics& g, juce::Rectangle<float> key);
void drawTransportKey(juce::Graphics& g, juce::Rectangle<float> key, TransportSymbol symbol, bool pressed);
juce::Path transportKeyShape(juce::Rectangle<float> key);

// The level meter: bezel, warm lit face, printed scale and the needle at a frame (0..99).
void drawVuMeter(juce::Graphics& g, juce::Rectangle<float> area, float frame);

// Rows of rounded cooling slots: the first slot at `first`, the others `pitch` apart.
void drawVentSlots(juce::Graphics& g, juce::Rectangle<float> first, int columns, int rows,
                   juce::Point<float> pitch, juce::Colour hole);

// A cassette hub seen through its hole in the cassette label.
void drawHubHole(juce::Graphics& g, juce::Point<float> c, float holeRadius);
void drawHub(juce::Graphics& g, juce::Point<float> c, float radius, float angle);
} // namespace skrimble::art

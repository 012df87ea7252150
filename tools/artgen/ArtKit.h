#pragma once

#include <JuceHeader.h>
#include <cstdint>
#include <vector>

// Small drawing kit shared by every picture of the machine: a seeded random source, the
// Inter typefaces, surface textures, printed lettering and the recurring light and shade.
namespace skrimble::art
{
// Fixed-seed random source (splitmix64), so every run draws the same grain.
class Rng
{
public:
    explicit Rng(uint64_t seed) : state(seed) {}

    uint64_t next()
    {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    // Uniform in [0, 1).
    float uniform() { return (float)(next() >> 40) / (float)(1ull << 24); }
    float range(float lo, float hi) { return lo + (hi - lo) * uniform(); }
    // Roughly normal, mean 0, deviation 1.
    float gauss() { return (uniform() + uniform() + uniform() + uniform() - 2.0f) * 1.7320508f; }

private:
    uint64_t state;
};

enum class Weight
{
    regular,
    medium,
    semiBold,
    bold,
    extraBold
};

// Inter from the system's fonts-inter package, loaded once.
juce::Font inter(Weight weight, float height, float kerning = 0.0f);
bool fontsAvailable(juce::String& error);

// Common colours of the machine.
namespace colours
{
const juce::Colour deck{0xff404347};
const juce::Colour lowerPanel{0xff2c2f32};
const juce::Colour strip{0xff3a3d41};
const juce::Colour cream{0xfff1e6cc};
const juce::Colour creamDim{0xffc9bea4};
const juce::Colour amber{0xffffb347};
const juce::Colour amberDeep{0xffff8a1f};
const juce::Colour walnut{0xff5a3520};
} // namespace colours

// A metal surface whose grain runs vertically: every column has one brightness, so the picture
// looks the same when it is shifted up or down by a few rows (the shell draws the background
// 5.5 rows higher than the controls) and compresses well.
struct Surface
{
    juce::Colour base;
    float grain = 4.0f;      // strength of the column grain, in 8-bit levels
    float lightLeft = 10.0f; // extra brightness at the left edge (light comes from the left)
    float shadeRight = 8.0f; // darkening at the right edge
    uint64_t seed = 1;
};

juce::Image makeSurface(int width, int height, const Surface& surface);

// Walnut with a 2-D grain, used only where no control sits.
juce::Image makeWood(int width, int height, bool grainAcross, uint64_t seed);

// Draws a texture at full opacity, whatever colour the context was left with.
void stamp(juce::Graphics& g, const juce::Image& image, int x, int y);

// Fills a path with a texture image laid at the given offset.
void fillTextured(juce::Graphics& g, const juce::Path& path, const juce::Image& texture,
                  juce::Point<float> textureOrigin = {});

// Light and shade along a shape's rim: highlight on the upper left, shade on the lower right.
void bevel(juce::Graphics& g, const juce::Path& path, float width, float lightAlpha, float shadeAlpha);
void dropShadow(juce::Graphics& g, const juce::Path& path, juce::Point<float> offset, float radius,
                float alpha);
void innerShadow(juce::Graphics& g, const juce::Path& path, float radius, float alpha);

void drawScrew(juce::Graphics& g, juce::Point<float> centre, float radius, float slotAngle);

// Text from UTF-8 source literals (the middle dot, the slashed O).
inline juce::String utf8(const char* text)
{
    return juce::String(juce::CharPointer_UTF8(text));
}

// Printed lettering with a slight depth.
void printText(juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
               const juce::Font& font, juce::Colour colour,
               juce::Justification justification = juce::Justification::centred);

// Polished metal lit from above: bright along the top edge of `area`, dark along its bottom
// (or, with `acrossWidth`, from its left edge to its right).
juce::ColourGradient chromeGradient(juce::Rectangle<float> area, bool acrossWidth = false);

// Lettering that reads upwards, centred on `centre`, in a line `width` long.
void printUpwards(juce::Graphics& g, const juce::String& text, juce::Point<float> centre, float width,
                  const juce::Font& font, juce::Colour colour);

// A heading with a bracket line from x0 to x1 at height y, the text centred in a gap of the line.
void bracketHeading(juce::Graphics& g, float x0, float x1, float y, const juce::String& text,
                    const juce::Font& font, juce::Colour lineColour, juce::Colour textColour);

// Soft round glow of a lamp.
void glow(juce::Graphics& g, juce::Point<float> centre, float radiusX, float radiusY, juce::Colour colour,
          float alpha);

juce::Path roundedRect(juce::Rectangle<float> r, float corner);
juce::Path circle(juce::Point<float> c, float r);

// Copies a region of an image into a new image of the given format.
juce::Image crop(const juce::Image& source, juce::Rectangle<int> area, juce::Image::PixelFormat format);

constexpr float pi = juce::MathConstants<float>::pi;
inline juce::Point<float> polar(juce::Point<float> c, float angle, float r)
{
    return {c.x + r * std::sin(angle), c.y - r * std::cos(angle)};
}
} // namespace skrimble::art

/*
 * Provides the drawing kit used by every picture. The five Inter weights are read once from a
 * fixed system folder, and fontsAvailable reports any that failed. makeSurface and makeWood build
 * textures from the seeded Rng, so the same seed gives the same pixels on every run. The remaining
 * helpers paint light, shade, screws and lettering onto a caller's Graphics. Helpers that change
 * the clip or the transform restore the context through ScopedSaveState; stamp and fillTextured
 * leave their opacity or fill type set afterwards.
 */
#include "ArtKit.h"

#include <array>
#include <cmath>

namespace skrimble::art
{
namespace
{
// faces follows the order of Weight; a slot stays null when its file failed, and error gets one
// line per failed file.
struct FontSet
{
    std::array<juce::Typeface::Ptr, 5> faces;
    juce::String error;
};

const FontSet& fontSet()
{
    // A function-local static is built once, and thread-safely; a load that failed is not retried
    // on later calls.
    static const FontSet set = []
    {
        FontSet s;
        // Index i must match Weight: regular is 0 and extraBold is 4, as inter() indexes faces
        // with the enum value.
        const char* files[] = {"Inter-Regular.otf", "Inter-Medium.otf", "Inter-SemiBold.otf",
                               "Inter-Bold.otf", "Inter-ExtraBold.otf"};
        const juce::File folder("/usr/share/fonts/opentype/inter");
        for (size_t i = 0; i < s.faces.size(); ++i)
        {
            juce::MemoryBlock data;
            const auto file = folder.getChildFile(files[i]);
            if (!file.loadFileAsData(data) || data.getSize() == 0)
            {
                s.error << "missing font " << file.getFullPathName() << " (package fonts-inter)\n";
                continue;
            }
            auto face = juce::Typeface::createSystemTypefaceFor(data.getData(), data.getSize());
            // Rejects data JUCE could not turn into a typeface, as well as a face whose family
            // name does not start with Inter.
            if (face == nullptr || !face->getName().startsWithIgnoreCase("Inter"))
            {
                s.error << "unreadable font " << file.getFullPathName() << "\n";
                continue;
            }
            s.faces[i] = face;
        }
        return s;
    }();
    return set;
}

// Rounds to the nearest level, then clamps: 260.4 becomes 255, and -3.2 becomes 0.
juce::uint8 clampByte(float v)
{
    return (juce::uint8)juce::jlimit(0, 255, (int)std::lround(v));
}
} // namespace

bool fontsAvailable(juce::String& error)
{
    error = fontSet().error;
    return error.isEmpty();
}

juce::Font inter(Weight weight, float height, float kerning)
{
    const auto& face = fontSet().faces[(size_t)weight];
    // Falls back to JUCE's default font when the face failed to load; main stops earlier in that
    // case, so only other callers could reach this.
    juce::Font font = face != nullptr ? juce::Font(face) : juce::Font();
    return font.withHeight(height).withExtraKerningFactor(kerning);
}

juce::Image makeSurface(int width, int height, const Surface& s)
{
    // Each column draws its random numbers in a fixed order, so changing the order or count of rng
    // calls changes every surface, and --check would then report the committed images as
    // different.
    Rng rng(s.seed);

    // One brightness per column: white grain, a smoother streak and a few deeper scratches.
    std::vector<float> column((size_t)width);
    float smooth = 0.0f;
    for (size_t x = 0; x < column.size(); ++x)
    {
        const float white = rng.gauss() * 0.45f;
        // smooth is a running blend that keeps 80% of its previous value, so it wanders over
        // several columns, while white changes at every column.
        smooth = smooth * 0.8f + rng.gauss() * 0.2f;
        float c = (white + smooth * 1.6f) * s.grain;
        // About one column in a hundred gets a scratch of up to ±1.6 times the grain.
        if (rng.uniform() < 0.01f)
            c += rng.range(-1.6f, 1.6f) * s.grain;
        // The light and shade are quadratic in t. With the defaults the left edge gains 10 levels
        // and the right loses 8, and the middle column gets 10·0.25 − 8·0.25 = +0.5.
        const float t = width > 1 ? (float)x / (float)(width - 1) : 0.0f;
        c += s.lightLeft * (1.0f - t) * (1.0f - t) - s.shadeRight * t * t;
        column[x] = c;
    }

    // Every row repeats the same column values; the 1.04 factor lets blue swing a little more than
    // red and green.
    juce::Image image(juce::Image::RGB, width, height, false);
    juce::Image::BitmapData data(image, juce::Image::BitmapData::writeOnly);
    const float br = s.base.getRed(), bg = s.base.getGreen(), bb = s.base.getBlue();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const float d = column[(size_t)x];
            data.setPixelColour(
                x, y, juce::Colour(clampByte(br + d), clampByte(bg + d), clampByte(bb + d * 1.04f)));
        }
    return image;
}

juce::Image makeWood(int width, int height, bool grainAcross, uint64_t seed)
{
    // Straight-grained walnut: growth lines of irregular spacing and darkness, bent gently by a
    // slow drift along the board, a broad colour figure, and sparse pores drawn along the grain.
    Rng rng(seed);
    // Grain lines run along the axis named by along. drift and figure vary along it, and the line
    // profile is sampled across it.
    const int along = grainAcross ? width : height;

    constexpr int profileLength = 4096;
    std::vector<float> profile(profileLength);
    {
        float spacing = 0.0f, depth = 0.0f;
        for (auto& p : profile)
        {
            // Each growth line picks a random spacing of 3 to 14 steps and a darkness. p rises
            // exponentially as the countdown nears zero, so each line is darkest at the end of its
            // interval.
            if (spacing <= 0.0f)
            {
                spacing = rng.range(3.0f, 14.0f);
                depth = rng.range(0.25f, 1.0f);
            }
            spacing -= 1.0f;
            p = depth * std::exp(-spacing * 0.9f) * 0.7f + rng.uniform() * 0.08f;
        }
        // Soften into lines two or three pixels wide.
        std::vector<float> soft(profile.size());
        // A 1-2-1 blur that wraps at both ends, so the profile stays periodic over its 4096
        // samples.
        for (size_t i = 0; i < profile.size(); ++i)
            soft[i] = 0.25f * profile[(i + profile.size() - 1) % profile.size()] + 0.5f * profile[i] +
                      0.25f * profile[(i + 1) % profile.size()];
        profile.swap(soft);
    }
    std::vector<float> drift((size_t)along);
    std::vector<float> figure((size_t)along);
    {
        float d = 0.0f, dd = 0.0f, f = 0.0f, df = 0.0f;
        for (size_t i = 0; i < drift.size(); ++i)
        {
            // dd is a slowly decaying random slope and d its running sum, which gives a smooth
            // bend; the figure f is held within [-1, 1].
            dd = dd * 0.997f + rng.gauss() * 0.0008f;
            d += dd;
            drift[i] = d;
            df = df * 0.99f + rng.gauss() * 0.002f;
            f = juce::jlimit(-1.0f, 1.0f, f + df);
            figure[i] = f;
        }
    }
    auto sample = [&](float u)
    {
        // A floor-based modulo, so a negative u also wraps into [0, 4096).
        const float pos = u - std::floor(u / (float)profileLength) * (float)profileLength;
        const int i = (int)pos;
        const float t = pos - (float)i;
        // Linear interpolation between neighbouring samples; the index i + 1 wraps back to 0 at
        // the end.
        return profile[(size_t)i % profileLength] * (1.0f - t) + profile[(size_t)(i + 1) % profileLength] * t;
    };

    juce::Image image(juce::Image::RGB, width, height, false);
    juce::Image::BitmapData data(image, juce::Image::BitmapData::writeOnly);
    const juce::Colour light(0xff8a5634), dark(0xff3a1f10);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const int a = grainAcross ? x : y;
            const int c = grainAcross ? y : x;
            // The bend grows by 0.4% per pixel across the grain, so neighbouring lines spread
            // apart slightly.
            const float bend = drift[(size_t)a] * (1.0f + 0.004f * (float)c);
            const float u = (float)c + bend * 12.0f + 700.0f;
            // A sample of 0 gives t = 0.62. A strong line of about 0.7 gives 0.62 − 0.385 ≈ 0.24,
            // nearer the dark colour; the figure adds ±0.06 and the sine ±0.05.
            float t = 0.62f - sample(u) * 0.55f + figure[(size_t)a] * 0.06f +
                      0.05f * std::sin((float)c * 0.013f + figure[(size_t)a] * 2.0f);
            // Pores: short dark dashes along the grain.
            const auto cell = (uint64_t)(juce::int64)(u * 0.5f) * (uint64_t)0x9E3779B97F4A7C15ull ^
                              (uint64_t)(a / 9) * (uint64_t)0xC2B2AE3D27D4EB4Full;
            // Hashes cells two units of u long and nine pixels of a wide; about one cell in 97 is
            // darkened by 0.12, forming the dashes.
            if ((cell >> 40) % 97 == 0)
                t -= 0.12f;
            t = juce::jlimit(0.0f, 1.0f, t);
            // t of 0 gives the dark colour and 1 the light one.
            data.setPixelColour(x, y, dark.interpolatedWith(light, t));
        }
    return image;
}

// Resets the opacity, because drawImageAt draws at whatever opacity the context was left with.
void stamp(juce::Graphics& g, const juce::Image& image, int x, int y)
{
    g.setOpacity(1.0f);
    g.drawImageAt(image, x, y);
}

void fillTextured(juce::Graphics& g, const juce::Path& path, const juce::Image& texture,
                  juce::Point<float> origin)
{
    // The translation places the texture's top-left corner at origin. The fill type stays set on
    // the context after the call.
    g.setFillType(juce::FillType(texture, juce::AffineTransform::translation(origin)));
    g.fillPath(path);
}

// Clipping to the path hides the outer half of the doubled stroke, leaving a rim width pixels wide
// just inside the shape. The diagonal gradient fades towards the middle, so the rim is lit at the
// top left and shaded at the bottom right.
void bevel(juce::Graphics& g, const juce::Path& path, float width, float lightAlpha, float shadeAlpha)
{
    const auto b = path.getBounds();
    juce::Graphics::ScopedSaveState save(g);
    g.reduceClipRegion(path);
    juce::ColourGradient grad(juce::Colours::white.withAlpha(lightAlpha), b.getX(), b.getY(),
                              juce::Colours::black.withAlpha(shadeAlpha), b.getRight(), b.getBottom(), false);
    grad.addColour(0.45, juce::Colours::white.withAlpha(lightAlpha * 0.2f));
    grad.addColour(0.55, juce::Colours::black.withAlpha(shadeAlpha * 0.2f));
    g.setGradientFill(grad);
    g.strokePath(path, juce::PathStrokeType(width * 2.0f));
}

void dropShadow(juce::Graphics& g, const juce::Path& path, juce::Point<float> offset, float radius,
                float alpha)
{
    // The blur radius is at least 1, and the offset is rounded to whole pixels.
    juce::DropShadow shadow(juce::Colours::black.withAlpha(alpha), juce::jmax(1, (int)radius),
                            {juce::roundToInt(offset.x), juce::roundToInt(offset.y)});
    shadow.drawForPath(g, path);
}

// The even-odd union of a large rectangle and the shape is a frame with the shape as its hole. Its
// shadow, offset down and right and clipped to the shape, shows inside along the upper and left
// edges.
void innerShadow(juce::Graphics& g, const juce::Path& path, float radius, float alpha)
{
    juce::Graphics::ScopedSaveState save(g);
    g.reduceClipRegion(path);
    juce::Path outside;
    outside.addRectangle(path.getBounds().expanded(radius * 4.0f));
    outside.addPath(path);
    outside.setUsingNonZeroWinding(false);
    dropShadow(g, outside, {radius * 0.35f, radius * 0.55f}, radius, alpha);
}

void drawScrew(juce::Graphics& g, juce::Point<float> c, float r, float slotAngle)
{
    auto head = circle(c, r);
    dropShadow(g, head, {1.0f, 1.5f}, r * 0.7f, 0.5f);
    juce::ColourGradient grad(juce::Colour(0xffdad7cf), c.x - r * 0.6f, c.y - r * 0.7f,
                              juce::Colour(0xff55544f), c.x + r * 0.8f, c.y + r * 0.9f, true);
    g.setGradientFill(grad);
    g.fillPath(head);
    g.setColour(juce::Colours::black.withAlpha(0.5f));
    g.strokePath(head, juce::PathStrokeType(0.8f));
    // Two slots at right angles form a cross; each is a dark bar with a thin highlight set half a
    // pixel down and right.
    for (int i = 0; i < 2; ++i)
    {
        const float ang = slotAngle + (float)i * pi * 0.5f;
        const auto p1 = polar(c, ang, r * 0.66f), p2 = polar(c, ang + pi, r * 0.66f);
        g.setColour(juce::Colour(0xff1d1c1a));
        g.drawLine({p1, p2}, r * 0.26f);
        g.setColour(juce::Colours::white.withAlpha(0.25f));
        g.drawLine({p1.translated(0.5f, 0.7f), p2.translated(0.5f, 0.7f)}, r * 0.08f);
    }
}

void printText(juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
               const juce::Font& font, juce::Colour colour, juce::Justification justification)
{
    g.setFont(font);
    // The shadow's alpha is scaled by the text colour's alpha, so faint lettering casts a faint
    // shadow.
    g.setColour(juce::Colours::black.withAlpha(0.4f * colour.getFloatAlpha()));
    g.drawText(text, area.translated(0.6f, 0.8f), justification, false);
    g.setColour(colour);
    g.drawText(text, area, justification, false);
}

juce::ColourGradient chromeGradient(juce::Rectangle<float> a, bool acrossWidth)
{
    // The end point keeps y and moves to the right edge when acrossWidth is set; otherwise it
    // keeps x and moves to the bottom.
    juce::ColourGradient grad(juce::Colour(0xfff2f0ea), a.getX(), a.getY(), juce::Colour(0xff4f4d49),
                              acrossWidth ? a.getRight() : a.getX(), acrossWidth ? a.getY() : a.getBottom(),
                              false);
    grad.addColour(0.4, juce::Colour(0xffc4c2bc));
    grad.addColour(0.6, juce::Colour(0xff8a8883));
    return grad;
}

void printUpwards(juce::Graphics& g, const juce::String& text, juce::Point<float> centre, float width,
                  const juce::Font& font, juce::Colour colour)
{
    juce::Graphics::ScopedSaveState save(g);
    // Rotates a quarter turn anticlockwise about centre. The rectangle is laid out level in that
    // rotated space, so the text reads from bottom to top.
    g.addTransform(juce::AffineTransform::rotation(-pi * 0.5f, centre.x, centre.y));
    const float h = font.getHeight() + 2.0f;
    printText(g, text, {centre.x - width * 0.5f, centre.y - h * 0.5f, width, h}, font, colour);
}

void bracketHeading(juce::Graphics& g, float x0, float x1, float y, const juce::String& text,
                    const juce::Font& font, juce::Colour lineColour, juce::Colour textColour)
{
    // The gap is 16 px wider than the text. With x0 100, x1 300 and text 84 wide, w is 100, and
    // the lines run from 100 to 150 and from 250 to 300.
    const float w = font.getStringWidthFloat(text) + 16.0f;
    const float mid = (x0 + x1) * 0.5f;
    g.setColour(lineColour);
    g.drawLine(x0, y, mid - w * 0.5f, y, 1.0f);
    g.drawLine(mid + w * 0.5f, y, x1, y, 1.0f);
    g.drawLine(x0, y, x0, y + 5.0f, 1.0f);
    g.drawLine(x1, y, x1, y + 5.0f, 1.0f);
    printText(g, text, {mid - w * 0.5f, y - 7.0f, w, 14.0f}, font, textColour);
}

void glow(juce::Graphics& g, juce::Point<float> c, float rx, float ry, juce::Colour colour, float alpha)
{
    juce::Graphics::ScopedSaveState save(g);
    // Scaling y by ry/rx about c turns the radial gradient's circle of radius rx into an rx by ry
    // ellipse.
    g.addTransform(juce::AffineTransform::scale(1.0f, ry / rx, c.x, c.y));
    juce::ColourGradient grad(colour.withAlpha(alpha), c.x, c.y, colour.withAlpha(0.0f), c.x + rx, c.y, true);
    grad.addColour(0.3, colour.withAlpha(alpha * 0.5f));
    grad.addColour(0.65, colour.withAlpha(alpha * 0.12f));
    g.setGradientFill(grad);
    g.fillEllipse(c.x - rx, c.y - rx, rx * 2, rx * 2);
}

juce::Path roundedRect(juce::Rectangle<float> r, float corner)
{
    juce::Path p;
    p.addRoundedRectangle(r, corner);
    return p;
}

juce::Path circle(juce::Point<float> c, float r)
{
    juce::Path p;
    p.addEllipse(c.x - r, c.y - r, 2 * r, 2 * r);
    return p;
}

juce::Image crop(const juce::Image& source, juce::Rectangle<int> area, juce::Image::PixelFormat format)
{
    // The new image starts cleared; drawing at minus the area's origin puts that corner at (0, 0).
    juce::Image out(format, area.getWidth(), area.getHeight(), true);
    juce::Graphics g(out);
    g.drawImageAt(source, -area.getX(), -area.getY());
    return out;
}

} // namespace skrimble::art

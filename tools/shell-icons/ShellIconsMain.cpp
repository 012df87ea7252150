// skrimble-shell-icons: draws the shell's icons and logos as PNG files of fixed pixel sizes:
// light grey line art on a transparent ground, the logos set in Inter Medium.
//
// Usage: skrimble-shell-icons <resources folder>   (reads fonts/, writes shell/)

#include <juce_graphics/juce_graphics.h>
#include <functional>
#include <iostream>

namespace
{
// Set by writeIcon before each drawing, so shapes drawn without their own colour come out in this
// grey.
const juce::Colour ink(0xffbcbcbc);
const juce::Colour accent(0xffe2574c);
const juce::Colour panel(0xff1d1d1f);

// Loaded by main before any icon is drawn; drawText builds its font from it, so it must be set
// before writeIcon runs.
juce::Typeface::Ptr logoTypeface;

using Drawing = std::function<void(juce::Graphics&, juce::Rectangle<float>)>;

// writeIcon makes a transparent image of width by height pixels and passes its full bounds to
// draw.
struct Icon
{
    const char* fileName;
    int width;
    int height;
    Drawing draw;
};

// Two mirrored cubic curves run from the bottom tip at (0.5w, 0.95h) up to the notch at (0.5w,
// 0.25h); their control points reach 5% past the left and right edges, so the lobes fill the
// width. For the 60 by 56 icons reduced by 8, the tip is at (30, 46) and the notch at (30, 18).
juce::Path heart(juce::Rectangle<float> r)
{
    juce::Path p;
    const auto x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();
    p.startNewSubPath(x + w * 0.5f, y + h * 0.95f);
    p.cubicTo(x - w * 0.05f, y + h * 0.55f, x + w * 0.05f, y + h * 0.02f, x + w * 0.5f, y + h * 0.25f);
    p.cubicTo(x + w * 0.95f, y + h * 0.02f, x + w * 1.05f, y + h * 0.55f, x + w * 0.5f, y + h * 0.95f);
    p.closeSubPath();
    return p;
}

// An open two-segment path with the apex at the top centre (up) or bottom centre (down); it is not
// closed, so it is only stroked.
juce::Path chevron(juce::Rectangle<float> r, bool up)
{
    juce::Path p;
    const auto top = up ? r.getY() : r.getBottom();
    const auto bottom = up ? r.getBottom() : r.getY();
    p.startNewSubPath(r.getX(), bottom);
    p.lineTo(r.getCentreX(), top);
    p.lineTo(r.getRight(), bottom);
    return p;
}

// The mark: a tape reel, a ring with three spokes around a hub.
void drawReel(juce::Graphics& g, juce::Rectangle<float> r, float stroke)
{
    const auto c = r.getCentre();
    // Taking the stroke off the radius keeps the ring's stroke, which is centred on the outline,
    // inside r.
    const auto radius = juce::jmin(r.getWidth(), r.getHeight()) * 0.5f - stroke;
    g.drawEllipse(juce::Rectangle<float>(radius * 2, radius * 2).withCentre(c), stroke);
    g.fillEllipse(juce::Rectangle<float>(radius * 0.5f, radius * 0.5f).withCentre(c));
    for (int i = 0; i < 3; ++i)
    {
        // Starts at -pi/2, straight up because y grows downward, and steps by 120 degrees.
        const auto angle =
            juce::MathConstants<float>::twoPi * (float)i / 3.0f - juce::MathConstants<float>::halfPi;
        // Spokes run from 0.3 to 0.85 of the radius, clear of the hub (radius 0.25) and short of
        // the ring.
        const juce::Point<float> inner(c.x + std::cos(angle) * radius * 0.3f,
                                       c.y + std::sin(angle) * radius * 0.3f);
        const juce::Point<float> outer(c.x + std::cos(angle) * radius * 0.85f,
                                       c.y + std::sin(angle) * radius * 0.85f);
        g.drawLine({inner, outer}, stroke);
    }
}

void drawText(juce::Graphics& g, const juce::String& text, juce::Rectangle<float> r, float height,
              juce::Justification justification)
{
    // Extra kerning of 0.12 times the height spaces the letters; the final false in drawText means
    // text that doesn't fit is not cut off with an ellipsis.
    juce::Font font(logoTypeface);
    font.setHeight(height);
    font.setExtraKerningFactor(0.12f);
    g.setFont(font);
    g.drawText(text, r, justification, false);
}

std::vector<Icon> icons()
{
    return {
        {"QVFooterLogo.png", 84, 75,
         [](juce::Graphics& g, juce::Rectangle<float> r) { drawReel(g, r.reduced(10.0f, 6.0f), 4.0f); }},
        {"QVHeaderLogo.png", 323, 75,
         [](juce::Graphics& g, juce::Rectangle<float> r)
         {
             // removeFromLeft cuts a 75-pixel slice off the lambda's own copy of r, so the text
             // gets the rest: the reel sits in a 59-pixel square, and the text runs from x = 83 to
             // 323.
             drawReel(g, r.removeFromLeft(75.0f).reduced(8.0f), 4.0f);
             drawText(g, "QUORVANE", r.withTrimmedLeft(8.0f), 38.0f, juce::Justification::centredLeft);
         }},
        {"QVHeaderPresetBG.png", 750, 74,
         [](juce::Graphics& g, juce::Rectangle<float> r)
         {
             g.setColour(panel);
             // The 1-pixel inset fill and the 1.5-pixel inset 2-pixel outline keep both shapes
             // inside the image.
             g.fillRoundedRectangle(r.reduced(1.0f), 14.0f);
             g.setColour(ink.withAlpha(0.35f));
             g.drawRoundedRectangle(r.reduced(1.5f), 14.0f, 2.0f);
         }},
        {"QVHeaderUpdateNotification.png", 96, 75,
         [](juce::Graphics& g, juce::Rectangle<float> r)
         {
             const auto badge = juce::Rectangle<float>(52.0f, 52.0f).withCentre(r.getCentre());
             g.setColour(accent);
             g.fillEllipse(badge);
             g.setColour(juce::Colours::white);
             // The badge reduced by 16 and 19 gives a 20 by 14 arrowhead, raised 3 pixels; the
             // line below it forms the shaft.
             juce::Path arrow = chevron(badge.reduced(16.0f, 19.0f).translated(0.0f, -3.0f), true);
             g.strokePath(arrow, juce::PathStrokeType(4.0f, juce::PathStrokeType::curved,
                                                      juce::PathStrokeType::rounded));
             g.drawLine(badge.getCentreX(), badge.getY() + 16.0f, badge.getCentreX(),
                        badge.getBottom() - 12.0f, 4.0f);
         }},
        {"QVHeaderIconHeartOutline.png", 60, 56,
         [](juce::Graphics& g, juce::Rectangle<float> r)
         { g.strokePath(heart(r.reduced(8.0f)), juce::PathStrokeType(3.5f, juce::PathStrokeType::curved)); }},
        {"QVHeaderIconHeartSolid.png", 60, 56,
         [](juce::Graphics& g, juce::Rectangle<float> r)
         {
             g.setColour(accent);
             g.fillPath(heart(r.reduced(8.0f)));
         }},
        {"QVIconAbout.png", 75, 75,
         [](juce::Graphics& g, juce::Rectangle<float> r)
         {
             // An "i" mark: a dot 16 pixels below the circle's top and a bar centred 7 pixels
             // below its centre.
             const auto circle = r.reduced(10.0f);
             g.drawEllipse(circle, 4.0f);
             g.fillEllipse(
                 juce::Rectangle<float>(7.0f, 7.0f).withCentre({circle.getCentreX(), circle.getY() + 16.0f}));
             g.fillRoundedRectangle(juce::Rectangle<float>(6.0f, 22.0f)
                                        .withCentre({circle.getCentreX(), circle.getCentreY() + 7.0f}),
                                    2.0f);
         }},
        {"QVIconManual.png", 66, 75,
         [](juce::Graphics& g, juce::Rectangle<float> r)
         {
             const auto book = r.reduced(10.0f, 12.0f);
             g.drawRoundedRectangle(book, 3.0f, 4.0f);
             g.drawLine(book.getX() + 10.0f, book.getY(), book.getX() + 10.0f, book.getBottom(), 3.0f);
             for (int i = 0; i < 3; ++i)
                 g.drawLine(book.getX() + 17.0f, book.getY() + 12.0f + 9.0f * (float)i,
                            book.getRight() - 7.0f, book.getY() + 12.0f + 9.0f * (float)i, 2.5f);
         }},
        {"QVIconUpdate.png", 90, 75,
         [](juce::Graphics& g, juce::Rectangle<float> r)
         {
             const auto c = r.getCentre();
             const float radius = 24.0f;
             const juce::PathStrokeType stroke(4.0f, juce::PathStrokeType::curved,
                                               juce::PathStrokeType::rounded);
             // Each half spans pi - 0.7 radians, starting at 0.35 and pi + 0.35, which leaves two
             // 0.7-radian gaps between the arcs.
             for (int half = 0; half < 2; ++half)
             {
                 const auto start = juce::MathConstants<float>::pi * (float)half + 0.35f;
                 juce::Path arc;
                 arc.addCentredArc(c.x, c.y, radius, radius, 0.0f, start,
                                   start + juce::MathConstants<float>::pi - 0.7f, true);
                 g.strokePath(arc, stroke);
                 // The arc's end point, where the arrowhead goes.
                 const auto end = arc.getCurrentPosition();
                 juce::Path head;
                 // Built pointing toward +y, then turned about the end point by the arc's end
                 // angle.
                 head.addTriangle(end.x - 7.0f, end.y - 2.0f, end.x + 7.0f, end.y - 2.0f, end.x,
                                  end.y + 8.0f);
                 head.applyTransform(juce::AffineTransform::rotation(
                     start + juce::MathConstants<float>::pi - 0.7f, end.x, end.y));
                 g.fillPath(head);
             }
         }},
        {"QVIconArrowUp.png", 118, 90,
         [](juce::Graphics& g, juce::Rectangle<float> r)
         {
             // The chevron is 42 by 26 pixels inside the 118 by 90 icon.
             g.strokePath(
                 chevron(r.reduced(38.0f, 32.0f), true),
                 juce::PathStrokeType(6.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
         }},
        {"QVIconArrowDown.png", 118, 90,
         [](juce::Graphics& g, juce::Rectangle<float> r)
         {
             g.strokePath(
                 chevron(r.reduced(38.0f, 32.0f), false),
                 juce::PathStrokeType(6.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
         }},
        {"QVIconX.png", 38, 38,
         [](juce::Graphics& g, juce::Rectangle<float> r)
         {
             // An 18 by 18 box whose diagonals form the cross.
             const auto box = r.reduced(10.0f);
             g.drawLine({box.getTopLeft(), box.getBottomRight()}, 3.5f);
             g.drawLine({box.getTopRight(), box.getBottomLeft()}, 3.5f);
         }},
    };
}

bool writeIcon(const Icon& icon, const juce::File& folder)
{
    // The true argument clears the image, so everything not drawn stays transparent.
    juce::Image image(juce::Image::ARGB, icon.width, icon.height, true, juce::SoftwareImageType());
    {
        // Kept in its own block so the Graphics is destroyed before the image is encoded.
        juce::Graphics g(image);
        g.setColour(ink);
        icon.draw(g, image.getBounds().toFloat());
    }

    const auto file = folder.getChildFile(icon.fileName);
    // JUCE's FileOutputStream appends to an existing file, so the old PNG is deleted first.
    file.deleteFile();
    juce::FileOutputStream out(file);
    juce::PNGImageFormat png;
    // A false return makes main stop at the first icon that fails.
    if (!out.openedOk() || !png.writeImageToStream(image, out))
    {
        std::cerr << "cannot write " << file.getFullPathName() << "\n";
        return false;
    }
    std::cout << icon.fileName << "\n";
    return true;
}
} // namespace

// Exits with 2 on bad usage and 1 when the font cannot be read, the folder cannot be made or an
// icon cannot be written.
int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: skrimble-shell-icons <resources folder>\n";
        return 2;
    }
    const auto resources = juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]);
    juce::MemoryBlock fontData;
    if (!resources.getChildFile("fonts/QVFontInterMedium.otf").loadFileAsData(fontData))
    {
        std::cerr << "cannot read fonts/QVFontInterMedium.otf in " << resources.getFullPathName() << "\n";
        return 1;
    }
    // Builds the typeface from the font bytes in memory, without installing the font.
    logoTypeface = juce::Typeface::createSystemTypefaceFor(fontData.getData(), fontData.getSize());

    const auto folder = resources.getChildFile("shell");
    if (!folder.createDirectory())
        return 1;
    for (const auto& icon : icons())
        if (!writeIcon(icon, folder))
            return 1;
    // Releases the typeface on the success path before returning.
    logoTypeface = nullptr;
    return 0;
}

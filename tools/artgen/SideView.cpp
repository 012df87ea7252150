/*
 * Paints the left-side view of the machine and stores its pictures in a PictureSet. paintSideBase
 * draws the walnut side panel and then the control plate, with its seats, labels and toggle seat,
 * into one opaque editor-sized image. renderSideView uses that base as the ground for three knob
 * sheets, three circular masks, the lit stereo toggle and the final background. sideSpec ties the
 * knob drawings and the masks together: both centre on a point 50 pixels below the top of the
 * knob's bounds.
 */
#include "Artwork.h"
#include "Hardware.h"

// The side view: the machine turned round to its left side. A control plate along the top holds
// the advanced chew controls (speed, randomness, stereo mismatch, amplitude modulation); below
// it the walnut side panel with its vents, name plate, connector plate and feet.
namespace skrimble::art
{
namespace
{
using R = juce::Rectangle<int>;
using RF = juce::Rectangle<float>;
using P = juce::Point<float>;

// Control plate rectangle in editor pixels. Its bottom edge is at 360, 12 pixels above sideTop.
const RF controlPlate{24.0f, 24.0f, 1552.0f, 336.0f};
constexpr int sideTop = 372; // top edge of the side panel below the control plate
// Knob picture bounds in editor pixels, all starting at y = 141. That puts them between the name
// row at 121 and the range row at 252 printed by paintControlPlate.
const R speedBounds(273, 141, 103, 103), freqBounds(492, 141, 104, 103), holdBounds(653, 141, 104, 103),
    depthBounds(815, 141, 104, 103), amFreqBounds(1237, 141, 104, 103), amDepthBounds(1399, 141, 104, 103);
// mismToggle is the exact middle of mismBounds: 1032 + 91/2 = 1077.5 and 167 + 95/2 = 214.5.
const R mismBounds(1032, 167, 91, 95), backBounds(30, 43, 73, 110);
const P mismToggle{1077.5f, 214.5f}, mismJewel{1108.0f, 181.0f};
// Radius of the mask discs, 3 pixels inside the seat plate radius of 41 set in sideSpec.
constexpr float maskRadius = 38.0f;

// One knob on the plate: where its picture lies, its cap colour, and the name and range printed
// above and below it.
struct SideKnob
{
    R bounds;
    Cap cap;
    const char* name;
    const char* range;
};

// Order matters, because renderSideView picks its sheets by index 0, 2 and 4.
const SideKnob sideKnobs[] = {
    {speedBounds, Cap::red, "CHEW SPEED", "0.01 - 20 Hz"}, {freqBounds, Cap::white, "FREQ", "10 - 100 Hz"},
    {holdBounds, Cap::white, "HOLD", "10 - 2000 ms"},      {depthBounds, Cap::white, "DEPTH", "0 - 100"},
    {amFreqBounds, Cap::green, "FREQ", "0.01 - 20 Hz"},    {amDepthBounds, Cap::green, "DEPTH", "0 - 100"},
};

// Derives the drawing spec from the bounds: centred horizontally and 50 pixels down from the top.
// speedBounds (273, 141, 103, 103), for example, gives a centre of (324.5, 191). sideMask uses the
// same centre, so masks and knobs line up.
KnobSpec sideSpec(const SideKnob& k)
{
    KnobSpec s;
    s.centre = {(float)k.bounds.getX() + (float)k.bounds.getWidth() * 0.5f, (float)k.bounds.getY() + 50.0f};
    s.skirt = 24.0f;
    s.cap = k.cap;
    s.tickInner = 29.0f;
    s.tickOuter = 35.0f;
    s.seatPlate = true;
    s.plateRadius = 41.0f;
    return s;
}

// Paints the plate and everything fixed on it into the base, so the knob sheets built over the
// base already sit on seats and labels.
void paintControlPlate(juce::Graphics& g)
{
    // Smooth enamel whose shade depends on the height alone, so that every knob seat of one
    // colour sits on exactly the same ground.
    auto plate = roundedRect(controlPlate, 14.0f);
    dropShadow(g, plate, {0.0f, 6.0f}, 10.0f, 0.8f);
    juce::ColourGradient enamel(juce::Colour(0xff34373b), 0, controlPlate.getY(), juce::Colour(0xff222427), 0,
                                controlPlate.getBottom(), false);
    g.setGradientFill(enamel);
    g.fillPath(plate);
    bevel(g, plate, 2.5f, 0.3f, 0.6f);
    // Screws go in three corners; the top-left corner is where backBounds lies. The last argument
    // grows with x, so each screw gets its own value.
    for (P p : {P(42.0f, 342.0f), P(1558.0f, 42.0f), P(1558.0f, 342.0f)})
        drawScrew(g, p, 5.0f, p.x * 0.004f);

    const auto cream = colours::cream;
    printText(g, "ADVANCED CHEW CONTROLS", RF(130.0f, 50.0f, 600.0f, 28.0f),
              inter(Weight::extraBold, 22.0f, 0.25f), cream, juce::Justification::centredLeft);
    printText(g, "modulation of the chew: speed, randomness, stereo and amplitude",
              RF(132.0f, 80.0f, 700.0f, 16.0f), inter(Weight::medium, 11.5f, 0.06f), cream.withAlpha(0.55f),
              juce::Justification::centredLeft);

    const auto heading = inter(Weight::bold, 11.0f, 0.35f);
    bracketHeading(g, 486.0f, 925.0f, 108.0f, "RANDOMNESS", heading, cream.withAlpha(0.5f),
                   colours::amber.withAlpha(0.9f));
    bracketHeading(g, 1231.0f, 1509.0f, 108.0f, "AMPLITUDE MODULATION", heading, cream.withAlpha(0.5f),
                   colours::amber.withAlpha(0.9f));

    // Engraved dividers between the groups.
    for (float x : {440.0f, 970.0f, 1185.0f})
    {
        g.setColour(juce::Colours::black.withAlpha(0.55f));
        g.drawLine(x, 104.0f, x, 322.0f, 1.2f);
        g.setColour(juce::Colours::white.withAlpha(0.08f));
        g.drawLine(x + 1.2f, 104.0f, x + 1.2f, 322.0f, 1.0f);
    }

    const auto nameFont = inter(Weight::bold, 11.5f, 0.22f);
    const auto rangeFont = inter(Weight::medium, 9.5f, 0.08f);
    for (const auto& k : sideKnobs)
    {
        const auto b = k.bounds.toFloat();
        // Label boxes reach 20 pixels past each side of the knob bounds, so names wider than the
        // knob still centre over it. For speedBounds the box runs from x = 253 to 396.
        printText(g, k.name, RF(b.getX() - 20.0f, 121.0f, b.getWidth() + 40.0f, 14.0f), nameFont, cream);
        printText(g, k.range, RF(b.getX() - 20.0f, 252.0f, b.getWidth() + 40.0f, 12.0f), rangeFont,
                  cream.withAlpha(0.6f));
        drawKnobSeat(g, sideSpec(k));
    }

    // Stereo mismatch toggle.
    printText(g, "STEREO", RF(1027.0f, 121.0f, 101.0f, 14.0f), nameFont, cream);
    const auto small = inter(Weight::bold, 9.5f, 0.25f);
    printText(g, "MISM", RF(1047.0f, 151.0f, 61.0f, 12.0f), small, cream.withAlpha(0.85f));
    printText(g, "STRD", RF(1047.0f, 266.0f, 61.0f, 12.0f), small, cream.withAlpha(0.85f));
    // Only the seat and the unlit jewel go into the base. The lever itself is added later, in its
    // off or on form.
    drawToggleSeat(g, mismToggle, 1.0f);
    drawJewel(g, mismJewel, 4.0f, juce::Colour(0xffffa030), false);
}

// Paints everything below the plate in editor coordinates: the walnut side, a floor strip beneath
// it, the chrome trim, vents, name plate, connector plate and feet.
void paintSidePanel(juce::Graphics& g)
{
    // The panel runs from sideTop down to editorHeight - 40, leaving a 40-pixel strip at the
    // bottom for the floor.
    const RF side(0.0f, (float)sideTop, (float)editorWidth, (float)(editorHeight - sideTop) - 40.0f);
    stamp(g, makeWood(editorWidth, (int)side.getHeight(), true, 77), 0, sideTop);
    juce::ColourGradient sheen(juce::Colour(0x30ffe0b8), 0, side.getY(), juce::Colour(0x40000000), 0,
                               side.getBottom(), false);
    g.setGradientFill(sheen);
    g.fillRect(side);
    // Floor below the machine.
    juce::ColourGradient floor(juce::Colour(0xff141210), 0, side.getBottom(), juce::Colour(0xff050505), 0,
                               (float)editorHeight, false);
    g.setGradientFill(floor);
    g.fillRect(RF(0.0f, side.getBottom(), (float)editorWidth, (float)editorHeight - side.getBottom()));
    // Chrome trim along the top edge of the side panel.
    const RF trim(0.0f, (float)sideTop, (float)editorWidth, 9.0f);
    g.setGradientFill(chromeGradient(trim));
    g.fillRect(trim);

    // Cooling vents.
    drawVentSlots(g, {220.0f, 500.0f, 34.0f, 12.0f}, 22, 3, {52.0f, 46.0f}, juce::Colour(0xff0b0807));

    // Name plate.
    const RF plate(560.0f, 760.0f, 480.0f, 120.0f);
    auto platePath = roundedRect(plate, 8.0f);
    dropShadow(g, platePath, {3.0f, 5.0f}, 7.0f, 0.7f);
    {
        // The surface image is clipped to the rounded plate path so its square corners do not
        // show. The saved state restores the clip before the bevel is drawn.
        juce::Graphics::ScopedSaveState save(g);
        g.reduceClipRegion(platePath);
        stamp(g,
              makeSurface((int)plate.getWidth(), (int)plate.getHeight(),
                          {juce::Colour(0xffc9c7c0), 5.0f, 18.0f, 16.0f, 81}),
              (int)plate.getX(), (int)plate.getY());
    }
    bevel(g, platePath, 2.0f, 0.5f, 0.5f);
    const auto ink = juce::Colour(0xff1f1c18);
    g.setColour(ink);
    g.setFont(inter(Weight::extraBold, 38.0f, 0.3f));
    g.drawText("SKRIMBLE", plate.withHeight(70.0f).translated(0.0f, 6.0f), juce::Justification::centred,
               false);
    g.setFont(inter(Weight::semiBold, 11.0f, 0.3f));
    g.drawText(utf8("MODEL SK-1   \xc2\xb7   SERIAL 04170   \xc2\xb7   QUORVANE"),
               RF(plate.getX(), plate.getY() + 76.0f, plate.getWidth(), 16.0f), juce::Justification::centred,
               false);
    for (P p :
         {P(plate.getX() + 14.0f, plate.getY() + 14.0f), P(plate.getRight() - 14.0f, plate.getY() + 14.0f),
          P(plate.getX() + 14.0f, plate.getBottom() - 14.0f),
          P(plate.getRight() - 14.0f, plate.getBottom() - 14.0f)})
        drawScrew(g, p, 4.0f, p.x * 0.02f);

    // Connector plate with the line sockets.
    const RF conn(1180.0f, 980.0f, 330.0f, 190.0f);
    auto connPath = roundedRect(conn, 6.0f);
    dropShadow(g, connPath, {3.0f, 4.0f}, 6.0f, 0.7f);
    g.setColour(juce::Colour(0xff1c1d1f));
    g.fillPath(connPath);
    bevel(g, connPath, 1.5f, 0.25f, 0.6f);
    const auto label = inter(Weight::bold, 10.0f, 0.3f);
    printText(g, "LINE IN", RF(conn.getX(), conn.getY() + 14.0f, conn.getWidth() * 0.5f, 12.0f), label,
              colours::cream.withAlpha(0.85f));
    printText(g, "LINE OUT", RF(conn.getCentreX(), conn.getY() + 14.0f, conn.getWidth() * 0.5f, 12.0f), label,
              colours::cream.withAlpha(0.85f));
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 2; ++row)
        {
            // Sockets sit in four columns 80 pixels apart and two rows 70 apart; column 3, row 1
            // is at (1465, 1120). The labels split the plate at its centre x of 1345, so columns 0
            // and 1 fall under LINE IN and columns 2 and 3 under LINE OUT.
            const P c(conn.getX() + 45.0f + (float)col * 80.0f, conn.getY() + 70.0f + (float)row * 70.0f);
            auto ring = circle(c, 20.0f);
            juce::ColourGradient gold(juce::Colour(0xfff3dc9a), c.x - 14.0f, c.y - 14.0f,
                                      juce::Colour(0xff7c6630), c.x + 14.0f, c.y + 14.0f, false);
            dropShadow(g, ring, {2.0f, 2.0f}, 3.0f, 0.6f);
            g.setGradientFill(gold);
            g.fillPath(ring);
            // Row 0 gets a light inner ring and row 1 a red one, matching the L and R labels
            // printed beside the rows.
            g.setColour(row == 0 ? juce::Colour(0xffc8c4ba) : juce::Colour(0xffb8312a));
            g.fillPath(circle(c, 12.0f));
            g.setColour(juce::Colour(0xff0a0a0a));
            g.fillPath(circle(c, 6.0f));
            g.setColour(juce::Colour(0xffd9c58a));
            g.fillPath(circle(c, 2.0f));
        }
    printText(g, "L", RF(conn.getX() + 8.0f, conn.getY() + 64.0f, 14.0f, 12.0f), label,
              colours::cream.withAlpha(0.7f));
    printText(g, "R", RF(conn.getX() + 8.0f, conn.getY() + 134.0f, 14.0f, 12.0f), label,
              colours::cream.withAlpha(0.7f));

    // Rubber feet.
    for (float x : {150.0f, 1450.0f})
    {
        // Each foot starts 4 pixels above the panel's bottom edge, so it overlaps the wood and
        // stands on the floor strip.
        const RF foot(x - 60.0f, side.getBottom() - 4.0f, 120.0f, 30.0f);
        auto p = roundedRect(foot, 8.0f);
        g.setColour(juce::Colour(0xff0e0e0e));
        g.fillPath(p);
        bevel(g, p, 1.5f, 0.12f, 0.5f);
    }
}

// The panel is painted before the control plate, so none of the wood or trim covers the plate or
// its shadow.
juce::Image paintSideBase()
{
    juce::Image base(juce::Image::RGB, editorWidth, editorHeight, true);
    juce::Graphics g(base);
    g.fillAll(juce::Colour(0xff0d0c0b));
    paintSidePanel(g);
    paintControlPlate(g);
    return base;
}

// Draws the back button in editor coordinates inside backBounds. pictureAlone receives both the
// bounds and the painter.
juce::Image backArrow()
{
    return pictureAlone(backBounds,
                        [](juce::Graphics& g)
                        {
                            const auto b = backBounds.toFloat().reduced(3.0f);
                            g.setColour(juce::Colour(0xcc000000));
                            g.fillRoundedRectangle(b, 12.0f);
                            g.setColour(colours::cream);
                            g.drawRoundedRectangle(b.reduced(1.0f), 11.0f, 2.0f);
                            // Arrow pointing left, back to the top view.
                            const P c(b.getCentreX(), b.getY() + 38.0f);
                            juce::Path arrow;
                            // The shaft and the head are separate subpaths, so the stroke draws
                            // two open lines rather than one closed shape.
                            arrow.startNewSubPath(c.x + 16.0f, c.y);
                            arrow.lineTo(c.x - 14.0f, c.y);
                            arrow.startNewSubPath(c.x - 2.0f, c.y - 13.0f);
                            arrow.lineTo(c.x - 15.0f, c.y);
                            arrow.lineTo(c.x - 2.0f, c.y + 13.0f);
                            g.strokePath(arrow, juce::PathStrokeType(5.0f, juce::PathStrokeType::curved,
                                                                     juce::PathStrokeType::rounded));
                            const auto font = inter(Weight::extraBold, 13.0f, 0.2f);
                            g.setFont(font);
                            g.drawText("TOP", RF(b.getX(), b.getY() + 62.0f, b.getWidth(), 16.0f),
                                       juce::Justification::centred, false);
                            g.drawText("VIEW", RF(b.getX(), b.getY() + 78.0f, b.getWidth(), 16.0f),
                                       juce::Justification::centred, false);
                        });
}

// A white disc at the centre sideSpec gives for the same bounds, with radius maskRadius.
juce::Image sideMask(R bounds)
{
    return pictureAlone(bounds,
                        [bounds](juce::Graphics& g)
                        {
                            g.setColour(juce::Colours::white);
                            g.fillPath(circle({(float)bounds.getX() + (float)bounds.getWidth() * 0.5f,
                                               (float)bounds.getY() + 50.0f},
                                              maskRadius));
                        });
}
} // namespace

// Builds the base once and derives every side-view picture from it, storing each under its file
// name in out.
void renderSideView(PictureSet& out)
{
    const auto base = paintSideBase();

    auto sheet = [&](const SideKnob& k)
    {
        // The spec is captured by value, so every frame of the sheet redraws the same knob at
        // positionOfFrame(frame, noCentre).
        const auto spec = sideSpec(k);
        return sheetFromTiles(base, k.bounds,
                              [spec](juce::Graphics& g, int frame)
                              { drawKnob(g, spec, positionOfFrame(frame, noCentre)); });
    };
    // Shared sheets are drawn at their unmasked place; the masked places cut out the knob.
    out["Red_square.png"] = sheet(sideKnobs[0]);
    // The white and green sheets are drawn at the HOLD and AM FREQ knobs (indices 2 and 4). Masks
    // are made below for the FREQ, DEPTH and AM DEPTH bounds.
    out["white_square.png"] = sheet(sideKnobs[2]);
    out["Green_square.png"] = sheet(sideKnobs[4]);
    out["rand_freq_mask.png"] = sideMask(freqBounds);
    out["rand_depth_mask.png"] = sideMask(depthBounds);
    out["green_maskmodulation.png"] = sideMask(amDepthBounds);

    // The lit toggle, drawn as an ARGB picture over the base inside mismBounds, with a glow and
    // the jewel lit.
    out["Mismstereo.png"] = pictureOver(base, mismBounds, juce::Image::ARGB,
                                        [](juce::Graphics& g)
                                        {
                                            drawToggle(g, mismToggle, 1.0f, true);
                                            glow(g, mismJewel, 13.0f, 13.0f, juce::Colour(0xffffa030), 0.35f);
                                            drawJewel(g, mismJewel, 4.0f, juce::Colour(0xffffa030), true);
                                        });
    out["Back_to_main.png"] = backArrow();

    // The background is a copy, so the base the sheets used stays without a lever; only the
    // background gets the toggle in its off position.
    juce::Image background = base.createCopy();
    {
        juce::Graphics g(background);
        drawToggle(g, mismToggle, 1.0f, false);
    }
    out["Side_view_BG.png"] = background;
}
} // namespace skrimble::art

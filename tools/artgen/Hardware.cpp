/*
 * Draws the machine's hardware parts, mostly as pairs: a seat function paints what stays fixed
 * (scale, slot, plate, nut, bezel, key well), and the matching draw function paints the moving or
 * lit part for a position, state or angle. Both halves take the same spec, centre or rectangle, so
 * the moving part lands exactly on its seat. Two local helpers give knob cap colours and a
 * diagonal aluminium gradient shared by knobs, faders, toggles, lamp bezels and jewels. Knob
 * angles come from knobAngle, and the meter's scale and needle from the catalogue's vuNeedleAngle
 * and vuFrameForLevel.
 */
#include "Hardware.h"
#include "Catalogue.h"

#include <cmath>

namespace skrimble::art
{
namespace
{
// Aluminium breaks out to the light grey after the switch, as would any value not listed; drawKnob
// does not call this for aluminium caps, which get fillAluminium instead.
juce::Colour capColour(Cap cap)
{
    switch (cap)
    {
        case Cap::red:
            return juce::Colour(0xffb23a2c);
        case Cap::white:
            return juce::Colour(0xffe6e1d4);
        case Cap::green:
            return juce::Colour(0xff3f7a52);
        case Cap::aluminium:
            break;
    }
    return juce::Colour(0xffc9c7c1);
}

// The gradient runs along b's diagonal, from light at the top-left through a mid grey halfway to
// dark at the bottom-right; callers pass the shape's own bounds so the whole range spans it.
void fillAluminium(juce::Graphics& g, const juce::Path& shape, juce::Rectangle<float> b)
{
    juce::ColourGradient grad(juce::Colour(0xffe9e7e1), b.getX(), b.getY(), juce::Colour(0xff85837d),
                              b.getRight(), b.getBottom(), false);
    grad.addColour(0.5, juce::Colour(0xffbdbbb4));
    g.setGradientFill(grad);
    g.fillPath(shape);
}
} // namespace

// Linear and unclamped: position 0 gives -0.75 pi (-135 degrees), 0.5 gives 0, the angle at which
// drawKnobSeat puts its top centre mark, and 1 gives +0.75 pi.
float knobAngle(float position)
{
    return -0.75f * pi + 1.5f * pi * position;
}

void drawKnobSeat(juce::Graphics& g, const KnobSpec& k)
{
    const auto c = k.centre;
    const auto cream = colours::cream.withAlpha(0.9f);

    // The plate goes first so the ticks, end texts and label drawn after it sit on top of it;
    // plateRadius defaults to 0, so a visible plate needs both fields set.
    if (k.seatPlate)
    {
        auto plate = circle(c, k.plateRadius);
        juce::ColourGradient grad(juce::Colour(0xff2a2b2d), c.x - k.plateRadius, c.y - k.plateRadius,
                                  juce::Colour(0xff121314), c.x + k.plateRadius, c.y + k.plateRadius, false);
        g.setGradientFill(grad);
        g.fillPath(plate);
        bevel(g, plate, 1.2f, 0.22f, 0.5f);
    }

    for (int i = 0; i < k.ticks; ++i)
    {
        // Ticks are spread evenly over positions 0..1 and placed with knobAngle, so they line up
        // with where drawKnob's pointer points; with the default 11 ticks, tick 5 is t = 0.5,
        // straight up.
        const float t = (float)i / (float)(k.ticks - 1);
        const float a = knobAngle(t);
        // Major ticks are the two ends plus, for an odd count, the middle one (0, 5 and 10 of 11);
        // they start 1.5 pixels further in and are thicker and fully opaque, while minor ones
        // start 1 pixel further out.
        const bool major = i == 0 || i == k.ticks - 1 || (k.ticks % 2 == 1 && i == k.ticks / 2);
        const float inner = major ? k.tickInner - 1.5f : k.tickInner + 1.0f;
        g.setColour(cream.withMultipliedAlpha(major ? 1.0f : 0.7f));
        g.drawLine({polar(c, a, inner), polar(c, a, k.tickOuter)}, major ? 1.8f : 1.1f);
    }
    if (k.bipolar)
    {
        juce::Path tri;
        // The triangle's flat side lies 4.5 pixels above a point just outside tickOuter at angle
        // 0, and its tip points down toward the knob.
        const auto tip = polar(c, 0.0f, k.tickOuter + 1.0f);
        tri.addTriangle(tip.x - 3.0f, tip.y - 4.5f, tip.x + 3.0f, tip.y - 4.5f, tip.x, tip.y + 0.5f);
        g.setColour(colours::amber.withAlpha(0.95f));
        g.fillPath(tri);
    }

    const auto endFont = inter(Weight::semiBold, k.endTextSize, 0.03f);
    // Each end text starts just outside tickOuter at an extreme angle: the low text is
    // right-aligned in a box that ends there and the high text left-aligned from there, so both
    // run away from the scale. Boxes are 4 pixels wider than the string; empty strings draw
    // nothing.
    auto endText = [&](const juce::String& s, float a, bool left)
    {
        if (s.isEmpty())
            return;
        const auto p = polar(c, a, k.tickOuter + 1.0f);
        const float w = endFont.getStringWidthFloat(s) + 4.0f;
        juce::Rectangle<float> r(left ? p.x - w + 1.0f : p.x - 1.0f, p.y + 1.0f, w, k.endTextSize + 2.0f);
        printText(g, s, r, endFont, cream,
                  left ? juce::Justification::centredRight : juce::Justification::centredLeft);
    };
    endText(k.lowText, knobAngle(0.0f), true);
    endText(k.highText, knobAngle(1.0f), false);

    // labelTop is an absolute view y, not an offset from the centre; the 120-pixel box is centred
    // on the knob's x.
    if (k.label.isNotEmpty())
        printText(g, k.label, {c.x - 60.0f, k.labelTop, 120.0f, 13.0f}, inter(Weight::bold, 11.0f, 0.14f),
                  colours::cream);

    // Seat: a dark recess ring and the knob's soft shadow, cast to the lower right.
    g.setColour(juce::Colours::black.withAlpha(0.5f));
    // The recess is 2 pixels wider than the skirt, so once drawKnob paints the skirt only a dark
    // ring of it stays visible around the knob.
    g.fillPath(circle(c, k.skirt + 2.0f));
    dropShadow(g, circle(c, k.skirt), {2.5f, 3.5f}, k.skirt * 0.3f, 0.7f);
}

void drawKnob(juce::Graphics& g, const KnobSpec& k, float position)
{
    const auto c = k.centre;
    const float r = k.skirt;
    const float a = knobAngle(position);

    // Skirt: black bakelite, lit from the upper left, with a fluted rim that turns with the knob.
    auto body = circle(c, r);
    juce::ColourGradient bodyGrad(juce::Colour(0xff4c4b49), c.x - r * 0.6f, c.y - r * 0.7f,
                                  juce::Colour(0xff0c0c0c), c.x + r * 0.7f, c.y + r * 0.8f, false);
    g.setGradientFill(bodyGrad);
    g.fillPath(body);

    // Each of the 36 flutes is offset from the pointer angle a, so they turn with the knob from
    // frame to frame. facing peaks at ka = -pi/4, where a flute gets alpha 0.17, and drops to 0.03
    // on the opposite side, so the shading itself stays fixed.
    const int flutes = 36;
    for (int i = 0; i < flutes; ++i)
    {
        const float ka = a + 2.0f * pi * (float)i / (float)flutes;
        const float facing = 0.5f + 0.5f * std::cos(ka + 0.25f * pi);
        g.setColour(juce::Colours::white.withAlpha(0.03f + 0.14f * facing));
        g.drawLine({polar(c, ka, r * 0.8f), polar(c, ka, r - 0.8f)}, 1.0f);
    }
    juce::Path rim;
    // This highlight arc from -0.95 pi to 0.05 pi ignores a, so it stays put while the flutes and
    // pointer turn.
    rim.addCentredArc(c.x, c.y, r - 0.8f, r - 0.8f, 0.0f, -0.95f * pi, 0.05f * pi, true);
    g.setColour(juce::Colours::white.withAlpha(0.22f));
    g.strokePath(rim, juce::PathStrokeType(1.2f));
    g.setColour(juce::Colours::black.withAlpha(0.8f));
    g.strokePath(body, juce::PathStrokeType(0.9f));

    // Pointer line on the skirt.
    g.setColour(colours::cream);
    // Line width follows the skirt but never drops below 1.8: the default skirt of 26 gives 2.08.
    g.drawLine({polar(c, a, r * 0.7f), polar(c, a, r - 1.0f)}, juce::jmax(1.8f, r * 0.08f));

    // Cap.
    const float rc = r * 0.62f;
    auto cap = circle(c, rc);
    dropShadow(g, cap, {1.0f, 1.5f}, 2.5f, 0.6f);
    if (k.cap == Cap::aluminium)
    {
        fillAluminium(g, cap, cap.getBounds());
        // Spun metal: the light sweeps across the machined rings in a bow-tie that stays put.
        for (int side = 0; side < 2; ++side)
        {
            // The two bow-tie halves are centred at -pi/4 and 3pi/4, opposite each other. Each
            // stacks three wedges with half-widths of 0.09, 0.18 and 0.27 pi at alpha 0.09, so the
            // middle of each half is covered three times and its outer parts once. None of this
            // depends on a, so the sheen holds still as the knob turns.
            const float mid = -0.25f * pi + (float)side * pi;
            for (int j = 0; j < 3; ++j)
            {
                const float w = 0.09f * pi * (float)(j + 1);
                juce::Path wedge;
                wedge.addPieSegment(c.x - rc, c.y - rc, 2 * rc, 2 * rc, mid - w, mid + w, 0.0f);
                g.setColour(juce::Colours::white.withAlpha(0.09f));
                g.fillPath(wedge);
            }
        }
    }
    else
    {
        // Coloured caps shade from a brightened to a darkened base along the diagonal, then get a
        // radial white gloss at the upper left.
        const auto base = capColour(k.cap);
        juce::ColourGradient grad(base.brighter(0.35f), c.x - rc * 0.6f, c.y - rc * 0.7f, base.darker(0.55f),
                                  c.x + rc * 0.8f, c.y + rc * 0.9f, false);
        g.setGradientFill(grad);
        g.fillPath(cap);
        juce::ColourGradient gloss(juce::Colours::white.withAlpha(0.45f), c.x - rc * 0.35f, c.y - rc * 0.45f,
                                   juce::Colours::white.withAlpha(0.0f), c.x + rc * 0.25f, c.y - rc * 0.45f,
                                   true);
        g.setGradientFill(gloss);
        g.fillEllipse(c.x - rc * 0.95f, c.y - rc * 1.0f, rc * 1.3f, rc * 1.1f);
    }
    g.setColour(juce::Colours::black.withAlpha(0.55f));
    g.strokePath(cap, juce::PathStrokeType(0.9f));

    // Engraved, filled pointer on the cap.
    const auto p1 = polar(c, a, rc * 0.2f), p2 = polar(c, a, rc * 0.9f);
    // The wide dark line drawn first shows as an outline around the narrower coloured line drawn
    // over it.
    g.setColour(juce::Colours::black.withAlpha(0.7f));
    g.drawLine({p1, p2}, juce::jmax(2.2f, rc * 0.15f));
    // A white cap takes a dark pointer fill, which stays visible on it; every other cap takes
    // cream.
    g.setColour(k.cap == Cap::white ? juce::Colour(0xff2a2a2a) : colours::cream);
    g.drawLine({p1, p2}, juce::jmax(1.3f, rc * 0.09f));
}

void drawFaderSeat(juce::Graphics& g, const FaderSpec& f)
{
    const float cx = f.centreX;
    const auto cream = colours::cream.withAlpha(0.9f);

    const int n = f.marks.size();
    // One minor tick sits between each pair of marks, so n marks give 2n - 1 ticks (5 marks give
    // 9), and the even ticks print marks[i / 2]. With no marks, ticks is -1 and the loop draws
    // nothing.
    const int ticks = (n - 1) * 2 + 1;
    const auto font = inter(Weight::semiBold, 11.0f, 0.02f);
    for (int i = 0; i < ticks; ++i)
    {
        const float t = (float)i / (float)(ticks - 1);
        // Tick 0 sits at travelBottom and the last one at travelTop, the same mapping drawFader
        // uses for positions 0 and 1.
        const float y = f.travelBottom - t * (f.travelBottom - f.travelTop);
        const bool major = i % 2 == 0;
        // On a bipolar fader the middle tick, ticks / 2, is drawn amber instead of cream; with 9
        // ticks that is tick 4.
        const bool centre = f.bipolar && i == ticks / 2;
        g.setColour(centre ? colours::amber : cream.withMultipliedAlpha(major ? 1.0f : 0.65f));
        const float len = major ? 12.0f : 7.0f;
        // Ticks are drawn on both sides and stop 16 pixels from the centre line; labels fill a
        // 30-pixel box ending 32 pixels left of centre.
        g.drawLine(cx - 16.0f - len, y, cx - 16.0f, y, major ? 1.6f : 1.1f);
        g.drawLine(cx + 16.0f, y, cx + 16.0f + len, y, major ? 1.6f : 1.1f);
        if (major)
            printText(g, f.marks[i / 2], {cx - 62.0f, y - 7.0f, 30.0f, 14.0f}, font, cream,
                      juce::Justification::centredRight);
    }

    // The slot: a narrow dark groove with a lit lower lip.
    juce::Rectangle<float> slot(cx - 5.0f, f.slotTop, 10.0f, f.slotBottom - f.slotTop);
    auto path = roundedRect(slot, 5.0f);
    g.setColour(juce::Colour(0xff070707));
    g.fillPath(path);
    innerShadow(g, path, 4.0f, 0.9f);
    g.setColour(juce::Colours::white.withAlpha(0.14f));
    g.drawLine(slot.getRight() + 0.7f, slot.getY() + 4.0f, slot.getRight() + 0.7f, slot.getBottom() - 4.0f,
               1.0f);
}

void drawFader(juce::Graphics& g, const FaderSpec& f, float position)
{
    // Position 0 puts the cap centre at travelBottom and 1 at travelTop: with travelTop 100,
    // travelBottom 300 and position 0.25, cy is 300 - 0.25 * 200 = 250.
    const float cy = f.travelBottom - position * (f.travelBottom - f.travelTop);
    // The 64 x 44 cap is centred on (centreX, cy).
    const juce::Rectangle<float> cap(f.centreX - 32.0f, cy - 22.0f, 64.0f, 44.0f);
    auto body = roundedRect(cap, 6.0f);
    dropShadow(g, body, {4.0f, 6.0f}, 8.0f, 0.75f);

    juce::ColourGradient side(juce::Colour(0xff3b3b3a), cap.getX(), cap.getY(), juce::Colour(0xff0d0d0d),
                              cap.getRight(), cap.getBottom(), false);
    g.setGradientFill(side);
    g.fillPath(body);

    // Aluminium top face with grip ridges across it.
    const auto face = cap.reduced(5.0f, 4.0f).translated(-1.0f, 0.0f);
    auto facePath = roundedRect(face, 4.0f);
    fillAluminium(g, facePath, face);
    // Ridges sit at eighths of the face height, skipping the fourth (the middle), where the dark
    // bar and cream line drawn next go; each ridge is a dark line with a light line one pixel
    // below it.
    for (int i = 1; i < 8; ++i)
    {
        if (i == 4)
            continue;
        const float y = face.getY() + face.getHeight() * (float)i / 8.0f;
        g.setColour(juce::Colours::black.withAlpha(0.22f));
        g.drawLine(face.getX() + 3.0f, y, face.getRight() - 3.0f, y, 1.0f);
        g.setColour(juce::Colours::white.withAlpha(0.35f));
        g.drawLine(face.getX() + 3.0f, y + 1.0f, face.getRight() - 3.0f, y + 1.0f, 0.8f);
    }
    g.setColour(juce::Colour(0xff161616));
    g.fillRect(face.getX(), face.getCentreY() - 2.0f, face.getWidth(), 4.0f);
    g.setColour(colours::cream);
    g.fillRect(face.getX() + 1.0f, face.getCentreY() - 1.0f, face.getWidth() - 2.0f, 2.0f);
    g.setColour(juce::Colours::black.withAlpha(0.6f));
    g.strokePath(facePath, juce::PathStrokeType(0.8f));
    bevel(g, body, 1.5f, 0.25f, 0.4f);
}

void drawToggleSeat(juce::Graphics& g, juce::Point<float> c, float s)
{
    auto plate = circle(c, 13.0f * s);
    dropShadow(g, plate, {2.0f, 3.0f}, 4.0f * s, 0.6f);
    fillAluminium(g, plate, plate.getBounds());
    juce::Path nut;
    for (int i = 0; i < 6; ++i)
    {
        // Six vertices 9 * s from c, starting at pi/6 and 60 degrees apart, trace the hexagonal
        // nut; s scales every size on the seat.
        const auto p = polar(c, pi / 6.0f + (float)i * pi / 3.0f, 9.0f * s);
        if (i == 0)
            nut.startNewSubPath(p);
        else
            nut.lineTo(p);
    }
    nut.closeSubPath();
    juce::ColourGradient nutGrad(juce::Colour(0xffe8e6e0), c.x - 8 * s, c.y - 8 * s, juce::Colour(0xff74726c),
                                 c.x + 8 * s, c.y + 8 * s, false);
    g.setGradientFill(nutGrad);
    g.fillPath(nut);
    g.setColour(juce::Colours::black.withAlpha(0.5f));
    g.strokePath(nut, juce::PathStrokeType(0.8f));
    g.setColour(juce::Colour(0xff1a1a1a));
    g.fillEllipse(c.x - 4.5f * s, c.y - 4.5f * s, 9.0f * s, 9.0f * s);
}

void drawToggle(juce::Graphics& g, juce::Point<float> c, float s, bool up)
{
    // The bat leans up or down from its pivot; seen from above it is foreshortened.
    const float dir = up ? -1.0f : 1.0f;
    const float len = 22.0f * s;
    const auto tip = juce::Point<float>(c.x, c.y + dir * len);
    juce::Path bat;
    bat.startNewSubPath(c.x - 3.0f * s, c.y);
    bat.lineTo(tip.x - 4.4f * s, tip.y);
    bat.lineTo(tip.x + 4.4f * s, tip.y);
    bat.lineTo(c.x + 3.0f * s, c.y);
    bat.closeSubPath();
    // The ellipse adds a ball at the tip, 4.4 * s in radius, matching the bat's half-width there.
    bat.addEllipse(tip.x - 4.4f * s, tip.y - 4.4f * s, 8.8f * s, 8.8f * s);
    dropShadow(g, bat, {3.0f * s, 3.5f * s}, 3.0f * s, 0.7f);
    juce::ColourGradient grad(juce::Colour(0xfff4f2ec), c.x - 5 * s, c.y, juce::Colour(0xff6e6c67),
                              c.x + 5 * s, c.y, false);
    // The gradient runs across the bat from left to right, with a white peak at 30% that gives a
    // round, lit edge.
    grad.addColour(0.3, juce::Colour(0xffffffff));
    g.setGradientFill(grad);
    g.fillPath(bat);
    g.setColour(juce::Colours::black.withAlpha(0.45f));
    g.strokePath(bat, juce::PathStrokeType(0.7f));
    g.setColour(juce::Colours::white.withAlpha(0.85f));
    g.fillEllipse(tip.x - 2.6f * s, tip.y - 2.8f * s, 2.4f * s, 2.0f * s);
}

void drawLampWindowSeat(juce::Graphics& g, juce::Rectangle<float> w)
{
    auto bezel = roundedRect(w.expanded(3.0f), 5.0f);
    dropShadow(g, bezel, {1.0f, 1.5f}, 2.0f, 0.55f);
    fillAluminium(g, bezel, bezel.getBounds());
    g.setColour(juce::Colours::black.withAlpha(0.5f));
    g.strokePath(bezel, juce::PathStrokeType(0.7f));
}

void drawLampWindow(juce::Graphics& g, juce::Rectangle<float> w, const juce::StringArray& lines, bool lit)
{
    auto glass = roundedRect(w, 3.0f);
    if (lit)
    {
        juce::ColourGradient grad(juce::Colour(0xffffe2a6), w.getCentreX(), w.getCentreY(),
                                  juce::Colour(0xffe07a1e), w.getRight(), w.getBottom(), true);
        grad.addColour(0.6, juce::Colour(0xfffbb554));
        g.setGradientFill(grad);
    }
    else
    {
        juce::ColourGradient grad(juce::Colour(0xff4a3625), w.getX(), w.getY(), juce::Colour(0xff1d150e),
                                  w.getRight(), w.getBottom(), false);
        g.setGradientFill(grad);
    }
    g.fillPath(glass);

    // Each line gets an equal share of the window height. The first line is bold, at up to 13
    // points or 60% of its share; the others are semi-bold, at up to 9 points or 55%.
    const float lineH = w.getHeight() / (float)lines.size();
    for (int i = 0; i < lines.size(); ++i)
    {
        const float size = i == 0 ? juce::jmin(13.0f, lineH * 0.6f) : juce::jmin(9.0f, lineH * 0.55f);
        auto font = inter(i == 0 ? Weight::bold : Weight::semiBold, size, 0.12f);
        const float room = w.getWidth() - 10.0f, needed = font.getStringWidthFloat(lines[i]);
        // Text wider than the window less 10 pixels has its size scaled by room / needed: a
        // 13-point line that needs 130 pixels in 100 pixels of room drops to 10 points.
        if (needed > room)
            font = inter(i == 0 ? Weight::bold : Weight::semiBold, size * room / needed, 0.12f);
        const juce::Rectangle<float> r(w.getX(), w.getY() + lineH * (float)i, w.getWidth(), lineH);
        g.setFont(font);
        g.setColour(lit ? juce::Colour(0xff4e2305).withAlpha(0.92f)
                        : juce::Colour(0xffb39068).withAlpha(0.6f));
        g.drawText(lines[i], r, juce::Justification::centred, false);
    }

    // The saved clip lasts until the function returns, keeping the sheen and inner shadow inside
    // the glass.
    juce::Graphics::ScopedSaveState save(g);
    g.reduceClipRegion(glass);
    juce::ColourGradient sheen(juce::Colours::white.withAlpha(lit ? 0.3f : 0.15f), w.getX(), w.getY(),
                               juce::Colours::white.withAlpha(0.0f), w.getX(), w.getCentreY(), false);
    g.setGradientFill(sheen);
    g.fillRect(w.withHeight(w.getHeight() * 0.5f));
    innerShadow(g, glass, 3.0f, lit ? 0.3f : 0.8f);
}

void drawJewel(juce::Graphics& g, juce::Point<float> c, float r, juce::Colour litColour, bool lit)
{
    auto bezel = circle(c, r + 2.5f);
    dropShadow(g, bezel, {1.0f, 1.5f}, 2.0f, 0.5f);
    fillAluminium(g, bezel, bezel.getBounds());
    auto lens = circle(c, r);
    if (lit)
    {
        juce::ColourGradient grad(litColour.brighter(0.8f), c.x - r * 0.2f, c.y - r * 0.2f,
                                  litColour.darker(0.3f), c.x + r, c.y + r, true);
        g.setGradientFill(grad);
    }
    else
    {
        // The unlit lens still starts from litColour, darkened and half desaturated, so an off
        // lamp keeps a trace of its hue.
        juce::ColourGradient grad(litColour.darker(2.2f).withSaturation(0.5f), c.x - r * 0.3f, c.y - r * 0.3f,
                                  juce::Colour(0xff140d08), c.x + r, c.y + r, true);
        g.setGradientFill(grad);
    }
    g.fillPath(lens);
    g.setColour(juce::Colours::white.withAlpha(lit ? 0.8f : 0.45f));
    g.fillEllipse(c.x - r * 0.55f, c.y - r * 0.6f, r * 0.5f, r * 0.4f);
    g.setColour(juce::Colours::black.withAlpha(0.6f));
    g.strokePath(lens, juce::PathStrokeType(0.7f));
}

juce::Path transportKeyShape(juce::Rectangle<float> key)
{
    return roundedRect(key, 5.0f);
}

void drawKeyWell(juce::Graphics& g, juce::Rectangle<float> key)
{
    auto well = roundedRect(key.expanded(3.0f), 7.0f);
    g.setColour(juce::Colour(0xff060606));
    g.fillPath(well);
    innerShadow(g, well, 3.0f, 0.9f);
    bevel(g, roundedRect(key.expanded(4.0f), 8.0f), 0.8f, 0.05f, 0.25f);
}

void drawTransportKey(juce::Graphics& g, juce::Rectangle<float> key, TransportSymbol symbol, bool pressed)
{
    // A pressed key shrinks by 1 pixel on each side and drops 2 pixels, so it sits lower in the
    // unmoved well.
    const auto k = pressed ? key.reduced(1.0f).translated(0.0f, 2.0f) : key;
    auto body = transportKeyShape(k);
    {
        juce::Graphics::ScopedSaveState save(g);
        // The shadow is clipped to the same outline drawKeyWell fills (key expanded by 3, corner
        // 7), using key and not k, so it stays inside the well in both states.
        g.reduceClipRegion(roundedRect(key.expanded(3.0f), 7.0f));
        dropShadow(g, body, {1.5f, pressed ? 1.0f : 3.0f}, pressed ? 2.0f : 4.0f, 0.8f);
    }
    // Brushed aluminium front with a rounded top edge catching the light.
    juce::ColourGradient grad(juce::Colour(pressed ? 0xffb5b3ad : 0xffdcdad4), k.getX(), k.getY(),
                              juce::Colour(pressed ? 0xff6d6b66 : 0xff8f8d87), k.getX(), k.getBottom(),
                              false);
    grad.addColour(0.18, juce::Colour(pressed ? 0xffa6a49e : 0xffcfcdc7));
    g.setGradientFill(grad);
    g.fillPath(body);
    // Brushed lines every 2 pixels; each alpha comes from fmod(x * 0.37, 1) * 0.06, which varies
    // from line to line but is fixed for a given x (x = 10 gives 0.7 * 0.06 = 0.042).
    for (float x = k.getX() + 2.0f; x < k.getRight() - 2.0f; x += 2.0f)
    {
        g.setColour(juce::Colours::white.withAlpha((std::fmod(x * 0.37f, 1.0f)) * 0.06f));
        g.drawVerticalLine((int)x, k.getY() + 3.0f, k.getBottom() - 3.0f);
    }
    g.setColour(juce::Colours::white.withAlpha(pressed ? 0.25f : 0.6f));
    g.drawLine(k.getX() + 5.0f, k.getY() + 1.2f, k.getRight() - 5.0f, k.getY() + 1.2f, 1.2f);
    g.setColour(juce::Colours::black.withAlpha(0.55f));
    g.strokePath(body, juce::PathStrokeType(0.8f));

    // Symbol: printed dark when idle, a lit lens when pressed.
    const auto c = k.getCentre().translated(0.0f, -2.0f);
    const float s = juce::jmin(k.getHeight(), k.getWidth()) * 0.2f;
    juce::Path sym;
    if (symbol == TransportSymbol::play)
        sym.addTriangle(c.x - s * 0.8f, c.y - s, c.x - s * 0.8f, c.y + s, c.x + s * 1.0f, c.y);
    else
        sym.addRoundedRectangle(c.x - s * 0.85f, c.y - s * 0.85f, s * 1.7f, s * 1.7f, 1.5f);
    // Play lights green and stop red; any symbol that is not play draws the stop square.
    const auto litColour =
        symbol == TransportSymbol::play ? juce::Colour(0xff6bff7a) : juce::Colour(0xffff4a36);
    if (pressed)
    {
        glow(g, c, s * 2.6f, s * 2.0f, litColour, 0.45f);
        g.setColour(litColour.brighter(0.4f));
        g.fillPath(sym);
        g.setColour(litColour.darker(0.5f));
        g.strokePath(sym, juce::PathStrokeType(0.8f));
    }
    else
    {
        g.setColour(juce::Colour(0xff2a2a2a));
        g.fillPath(sym);
        g.setColour(juce::Colours::white.withAlpha(0.4f));
        // When idle, the symbol's white outline is offset by (0.5, 0.8), so a light edge shows
        // below and to the right of the dark print.
        g.strokePath(sym, juce::PathStrokeType(0.6f), juce::AffineTransform::translation(0.5f, 0.8f));
    }
    const auto labelFont = inter(Weight::bold, 8.5f, 0.2f);
    g.setFont(labelFont);
    g.setColour(juce::Colour(0xff2b2b2b).withAlpha(pressed ? 0.7f : 0.85f));
    g.drawText(symbol == TransportSymbol::play ? "PLAY" : "STOP",
               juce::Rectangle<float>(k.getX(), k.getBottom() - 15.0f, k.getWidth(), 11.0f),
               juce::Justification::centred, false);
}

void drawVuMeter(juce::Graphics& g, juce::Rectangle<float> area, float frame)
{
    auto bezel = roundedRect(area, 6.0f);
    dropShadow(g, bezel, {1.0f, 2.0f}, 3.0f, 0.55f);
    g.setGradientFill(chromeGradient(area));
    g.fillPath(bezel);

    const auto face = area.reduced(4.0f);
    auto facePath = roundedRect(face, 3.5f);
    // Warm, backlit paper face: brightest in the middle, where the lamp sits behind it.
    juce::ColourGradient paper(juce::Colour(0xfffff0c8), face.getCentreX(), face.getBottom() - 4.0f,
                               juce::Colour(0xffd99a4a), face.getX(), face.getY(), true);
    paper.addColour(0.55, juce::Colour(0xfff6d99a));
    g.setGradientFill(paper);
    g.fillPath(facePath);

    juce::Graphics::ScopedSaveState save(g);
    g.reduceClipRegion(facePath);
    // The needle pivots far below the face, so the scale is a shallow arc across it.
    const juce::Point<float> pivot(face.getCentreX(), face.getBottom() + 120.0f);
    const float radius = 150.0f;

    // Coloured band along the scale, green into yellow into red, the red starting at 0 dB.
    const float a0 = vuNeedleAngle(0.0f), a1 = vuNeedleAngle(99.0f);
    // The red band starts at the frame of 0 dB: ceil((42 / 50) * 99) = ceil(83.16) = 84.
    const float aZero = vuNeedleAngle((float)vuFrameForLevel(0.0f));
    const int steps = 60;
    for (int i = 0; i < steps; ++i)
    {
        // 60 segments split the scale; each is stretched 0.002 radians into the next so the
        // butt-capped strokes meet with no gap.
        const float b0 = a0 + (a1 - a0) * (float)i / steps, b1 = a0 + (a1 - a0) * (float)(i + 1) / steps;
        // Segments starting at or past 0 dB are red; earlier ones blend green into yellow by the
        // square of their share of the way to 0 dB, so halfway there is a 0.25 mix and yellow
        // comes in late.
        const auto col = b0 >= aZero ? juce::Colour(0xffd0261a)
                                     : juce::Colour(0xff3f9b45)
                                           .interpolatedWith(juce::Colour(0xffe6b421),
                                                             std::pow((b0 - a0) / (aZero - a0), 2.0f));
        juce::Path seg;
        seg.addCentredArc(pivot.x, pivot.y, radius - 3.0f, radius - 3.0f, 0.0f, b0, b1 + 0.002f, true);
        g.setColour(col.withAlpha(0.9f));
        g.strokePath(seg,
                     juce::PathStrokeType(3.2f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }

    const float marks[] = {-40.0f, -30.0f, -20.0f, -15.0f, -10.0f, -7.0f,
                           -5.0f,  -3.0f,  0.0f,   3.0f,   5.0f,   8.0f};
    const auto ink = juce::Colour(0xff2a1d12), red = juce::Colour(0xffa8180e);
    for (auto dB : marks)
    {
        const float ang = vuNeedleAngle((float)vuFrameForLevel(dB));
        // The five major marks are the ones the next loop labels; marks above 0 dB are drawn in
        // red.
        const bool major = dB == -40.0f || dB == -20.0f || dB == -10.0f || dB == 0.0f || dB == 5.0f;
        g.setColour(dB > 0.0f ? red : ink);
        g.drawLine({polar(pivot, ang, radius - 1.5f), polar(pivot, ang, radius + (major ? 5.5f : 3.5f))},
                   major ? 1.2f : 0.9f);
    }
    g.setFont(inter(Weight::semiBold, 7.5f));
    for (auto dB : {-40.0f, -20.0f, -10.0f, 0.0f, 5.0f})
    {
        const auto p = polar(pivot, vuNeedleAngle((float)vuFrameForLevel(dB)), radius - 12.0f);
        g.setColour(dB > 0.0f ? red : ink);
        // Positive levels get a leading plus sign; values are printed as whole numbers.
        const juce::String text = dB > 0.0f ? "+" + juce::String((int)dB) : juce::String((int)dB);
        g.drawText(text, juce::Rectangle<float>(p.x - 12.0f, p.y - 4.5f, 24.0f, 9.0f),
                   juce::Justification::centred, false);
    }
    // The VU label sits at the scale angle of frame 24, 24 pixels inside the arc.
    const auto vuLabel = polar(pivot, vuNeedleAngle(24.0f), radius - 24.0f);
    g.setColour(ink.withAlpha(0.8f));
    g.setFont(inter(Weight::bold, 8.5f, 0.1f));
    g.drawText("VU", juce::Rectangle<float>(vuLabel.x - 12.0f, vuLabel.y - 5.0f, 24.0f, 10.0f),
               juce::Justification::centred, false);

    // Needle: black, thin, with a soft shadow on the face.
    const float ang = vuNeedleAngle(frame);
    const auto tip = polar(pivot, ang, radius + 7.0f);
    const auto root = polar(pivot, ang, radius - 70.0f);
    g.setColour(juce::Colours::black.withAlpha(0.18f));
    g.drawLine({root.translated(1.6f, 1.2f), tip.translated(1.6f, 1.2f)}, 1.6f);
    g.setColour(juce::Colour(0xff141210));
    g.drawLine({root, tip}, 1.3f);

    // Glass: a reflection on the upper half and a dark inner rim.
    juce::ColourGradient sheen(juce::Colours::white.withAlpha(0.35f), face.getX(), face.getY(),
                               juce::Colours::white.withAlpha(0.0f), face.getX(),
                               face.getY() + face.getHeight() * 0.45f, false);
    g.setGradientFill(sheen);
    g.fillRect(face.withHeight(face.getHeight() * 0.45f));
    innerShadow(g, facePath, 3.0f, 0.6f);
}

void drawVentSlots(juce::Graphics& g, juce::Rectangle<float> first, int columns, int rows,
                   juce::Point<float> pitch, juce::Colour hole)
{
    // Half the slot height as the corner radius makes both ends of each slot fully round.
    const float corner = first.getHeight() * 0.5f;
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column)
        {
            // Slots step by pitch.x per column and pitch.y per row from first; zero columns or
            // rows draws nothing.
            const auto slot = first.translated(pitch.x * (float)column, pitch.y * (float)row);
            auto p = roundedRect(slot, corner);
            g.setColour(hole);
            g.fillPath(p);
            innerShadow(g, p, corner * 0.5f, 0.9f);
            g.setColour(juce::Colours::white.withAlpha(0.11f));
            g.drawLine(slot.getX() + corner, slot.getBottom() + 0.7f, slot.getRight() - corner,
                       slot.getBottom() + 0.7f, 0.8f);
        }
}

void drawHubHole(juce::Graphics& g, juce::Point<float> c, float holeRadius)
{
    auto hole = circle(c, holeRadius);
    // Through the hole: the clear flange over the dark tape pack.
    juce::ColourGradient grad(juce::Colour(0xff3a2618), c.x, c.y, juce::Colour(0xff120c08), c.x + holeRadius,
                              c.y, true);
    g.setGradientFill(grad);
    g.fillPath(hole);
    innerShadow(g, hole, 4.0f, 0.9f);
    g.setColour(juce::Colours::white.withAlpha(0.25f));
    juce::Path lip;
    // The lip is a highlight arc on one side only, from 0.6 pi to 1.4 pi, 1 pixel outside the
    // hole.
    lip.addCentredArc(c.x, c.y, holeRadius + 1.0f, holeRadius + 1.0f, 0.0f, 0.6f * pi, 1.4f * pi, true);
    g.strokePath(lip, juce::PathStrokeType(1.2f));
}

void drawHub(juce::Graphics& g, juce::Point<float> c, float r, float angle)
{
    // White moulded hub: a ring with six teeth reaching inwards for the spindle, a slot for the
    // tape leader clip and two moulding marks, all turning together.
    juce::Path ring;
    ring.addEllipse(c.x - r, c.y - r, 2 * r, 2 * r);
    const float inner = r * 0.62f;
    juce::Path bore;
    bore.addEllipse(c.x - inner, c.y - inner, 2 * inner, 2 * inner);
    ring.addPath(bore);
    // Adding the bore to the outer ellipse with even-odd filling turns the ring into a washer, so
    // the bore stays empty when the ring is filled.
    ring.setUsingNonZeroWinding(false);

    dropShadow(g, ring, {1.5f, 2.0f}, 3.0f, 0.6f);
    juce::ColourGradient grad(juce::Colour(0xfff7f4ec), c.x - r * 0.7f, c.y - r * 0.7f,
                              juce::Colour(0xffa8a39a), c.x + r * 0.8f, c.y + r * 0.9f, false);
    g.setGradientFill(grad);
    g.fillPath(ring);

    // The bore, with the deck's splined spindle standing in it.
    g.setColour(juce::Colour(0xff0c0a08));
    // The bore, spindle and its highlight are drawn without rotation, so they look the same in
    // every frame.
    g.fillPath(circle(c, inner));
    g.setColour(juce::Colour(0xff8d8b86));
    g.fillPath(circle(c, inner * 0.42f));
    g.setColour(juce::Colours::white.withAlpha(0.3f));
    g.fillEllipse(c.x - inner * 0.3f, c.y - inner * 0.32f, inner * 0.25f, inner * 0.2f);

    // rot turns the teeth, the leader slot and the moulding marks by angle about the centre, while
    // the ring's lighting stays fixed.
    const auto rot = juce::AffineTransform::rotation(angle, c.x, c.y);
    for (int i = 0; i < 6; ++i)
    {
        const float a = (float)i * pi / 3.0f;
        juce::Path tooth;
        // Each tooth starts 1 pixel outside the bore edge and reaches 0.3 r inwards. It is turned
        // first to its own slot, i * 60 degrees, then by angle.
        tooth.addRectangle(c.x - r * 0.09f, c.y - inner - 1.0f, r * 0.18f, r * 0.3f);
        tooth.applyTransform(juce::AffineTransform::rotation(a, c.x, c.y).followedBy(rot));
        g.setColour(juce::Colour(0xffe9e5dc));
        g.fillPath(tooth);
        g.setColour(juce::Colours::black.withAlpha(0.3f));
        g.strokePath(tooth, juce::PathStrokeType(0.6f));
    }
    // Leader clip slot and moulding marks.
    juce::Path slot;
    // The leader slot sits 1 pixel inside the outer rim at the top before rotation.
    slot.addRectangle(c.x - r * 0.22f, c.y - r + 1.0f, r * 0.44f, r * 0.2f);
    slot.applyTransform(rot);
    g.setColour(juce::Colour(0xff6d675e));
    g.fillPath(slot);
    for (int i = 0; i < 2; ++i)
    {
        // The two marks sit at angle + 0.75 pi and angle + 1.25 pi, at 0.81 r, on the ring between
        // the bore at 0.62 r and the rim.
        const float a = angle + pi * (0.75f + (float)i * 0.5f);
        g.setColour(juce::Colours::black.withAlpha(0.22f));
        g.fillEllipse(juce::Rectangle<float>(3.0f, 3.0f).withCentre(polar(c, a, r * 0.81f)));
    }
    g.setColour(juce::Colours::black.withAlpha(0.45f));
    g.strokePath(ring, juce::PathStrokeType(0.8f));
}
} // namespace skrimble::art

/*
 * Paints the main view of a cassette-deck plugin face and writes every picture it needs into a
 * PictureSet, each under its file name. paintBase composes the unchanging background once.
 * renderMainView then uses that base in three ways: sheetFromTiles turns each knob, fader, meter
 * and reel into a per-frame sheet, pictureOver produces the lit lamps, switches and pressed keys,
 * and pictureAlone produces the masks, the lid and the side highlight. The layout tables
 * (mainKnobs, mainFaders, lamps and the position constants) are shared by the seat painting in the
 * base and by the per-frame drawing, so a control's seat and its moving part line up. The resting
 * controls are painted only onto a copy of the base.
 */
#include "Artwork.h"
#include "Hardware.h"

#include <cmath>

// The main view: a studio cassette deck seen from above. Walnut cheeks, a brushed graphite deck
// with the three upright chew, depth and bend faders, the magnetosis toggle and the monitor
// speaker; below it the lower panel with the tape and filter knobs and the cassette under its
// lid; at the bottom the level knobs, the transport keys, the tape counter and the meter.
namespace skrimble::art
{
namespace
{
using R = juce::Rectangle<int>;
using RF = juce::Rectangle<float>;
using P = juce::Point<float>;

// Regions of the machine, in view pixels.
constexpr int cheek = 52;         // width of the walnut side cheeks
constexpr int topRail = 50;       // height of the walnut top rail
constexpr int deckBottom = 766;   // bottom edge of the upper deck plate
constexpr int panelTop = 778;     // top of the lower panel (below the chrome trim)
constexpr int panelBottom = 1230; // bottom of the lower panel
constexpr int stripTop = 1238;    // top of the bottom strip (below the second trim)
constexpr int bottomRail = 1496;  // top of the walnut bottom rail

// Outer edge of the speaker frame. The perforated plate is this rectangle reduced by 10 on every
// side.
const RF speakerGrille{880.0f, 136.0f, 650.0f, 606.0f};
// The cassette shell. Its hubs sit 296 px apart on the same row, and the tape window and the two
// tape packs are laid out from hub1 and hub2.
const RF cassetteBody{820.0f, 862.0f, 641.0f, 320.0f};
const P hub1{992.5f, 989.0f}, hub2{1288.5f, 989.0f};
// hubHole sizes the holes cut in the cassette by paintCassette. hubRadius sizes the turning hubs
// drawn over them, both at rest and in the Motor sheets.
constexpr float hubHole = 33.0f, hubRadius = 27.0f;

// One rotary control: the sheet file it is written to, the tile rectangle cut from the base, and
// the drawing spec in view pixels.
struct MainKnob
{
    const char* file;
    R bounds;
    KnobSpec spec;
    // Forwarded to positionOfFrame for every frame of this knob's sheet. It stays noCentre unless
    // an entry gives a frame number.
    int centreFrame = noCentre;
    // Also forwarded to positionOfFrame. Among the shown knobs, only the LOW-PASS entry sets it to
    // true.
    bool reversed = false;
};

// A vertical fader laid out the same way as MainKnob, with no reversed flag.
struct MainFader
{
    const char* file;
    R bounds;
    FaderSpec spec;
    int centreFrame = noCentre;
};

// Builds a KnobSpec from offsets relative to the tile. The centre is horizontally centred in
// bounds, and cy and labelTop are measured down from its top edge.
KnobSpec knob(R bounds, float cy, float skirt, float tickIn, float tickOut, const char* label, float labelTop,
              const char* low, const char* high, bool bipolar)
{
    KnobSpec k;
    // Drive, for example, has bounds (131, 851, 131, 112) and cy 46, which gives a centre of
    // (196.5, 897).
    k.centre = {(float)bounds.getX() + (float)bounds.getWidth() * 0.5f, (float)bounds.getY() + cy};
    k.skirt = skirt;
    k.tickInner = tickIn;
    k.tickOuter = tickOut;
    k.label = label;
    // For Drive this is 851 + 89 = 940. The two strip knobs pass an empty label with labelTop 0.
    k.labelTop = (float)bounds.getY() + labelTop;
    k.lowText = low;
    k.highText = high;
    k.bipolar = bipolar;
    return k;
}

// Builds the knob table once, on first call, and hands out the same vector afterwards. Code
// elsewhere picks entries by index (4 is HIGH-PASS, 6 is LOW-PASS, 7 is MIX), so the order of the
// push_back calls must not change.
const std::vector<MainKnob>& mainKnobs()
{
    static const std::vector<MainKnob> knobs = []
    {
        std::vector<MainKnob> v;
        const R drive(131, 851, 131, 112), drops(299, 851, 131, 112), azimuth(481, 855, 106, 108),
            bias(649, 855, 106, 108), hp(114, 994, 163, 129), tone(305, 1011, 111, 117),
            lp(456, 994, 161, 129), mix(639, 1010, 113, 115), in(409, 1392, 68, 69), out(1117, 1390, 75, 72);
        // The knobs whose top edge lies above stripTop are seated on the lower panel. In and out
        // lie below it and are seated in the bottom strip, so each knob's seat is drawn exactly
        // once.
        v.push_back({"Drive_square.png", drive, knob(drive, 46, 25, 30, 36, "DRIVE", 89, "0", "10", false)});
        v.push_back({"Drops_square.png", drops, knob(drops, 46, 25, 30, 36, "DROPS", 89, "0", "10", false)});
        // The bipolar knobs pass 51 as their centre frame. Mix passes 49 and the two strip knobs
        // pass 50, even though they are not bipolar.
        v.push_back({"Azimuth_square.png", azimuth,
                     knob(azimuth, 47, 22, 27, 33, "AZIMUTH", 87, "-75", "+75", true), 51});
        v.push_back({"Bias_square.png", bias, knob(bias, 47, 22, 27, 33, "BIAS", 87, "LO", "HI", true), 51});
        v.push_back({"HP_square.png", hp, knob(hp, 52, 28, 34, 40, "HIGH-PASS", 101, "20", "800", false)});
        v.push_back({"Tone_square.png", tone, knob(tone, 47, 23, 28, 34, "TONE", 88, "-", "+", true), 51});
        // The only reversed knob. Its explicit noCentre is required, because reversed comes after
        // centreFrame in the aggregate.
        v.push_back({"LP_square.png", lp, knob(lp, 52, 28, 34, 40, "LOW-PASS", 101, "1k", "20k", false),
                     noCentre, true});
        v.push_back({"Mix_square.png", mix, knob(mix, 47, 23, 28, 34, "MIX", 88, "DRY", "WET", false), 49});
        // The input knob is written to the Rate sheet. Its scale marks are printed by
        // paintBottomStrip rather than kept in the spec.
        v.push_back({"Rate_square.png", in, knob(in, 36, 16, 19, 24, "", 0, "", "", false), 50});
        v.push_back({"Output_square.png", out, knob(out, 37, 17, 20, 25, "", 0, "", "", false), 50});
        // Applied after construction because knob() does not set endTextSize. The HIGH-PASS and
        // LOW-PASS end texts ("20"/"800", "1k"/"20k") get 9, and MIX ("DRY"/"WET") gets 8.
        v[4].spec.endTextSize = v[6].spec.endTextSize = 9.0f;
        v[7].spec.endTextSize = 8.0f;
        return v;
    }();
    return knobs;
}

// Built once, on first call, like mainKnobs. There are three faders; only the bend fader is
// bipolar, and it carries centre frame 50.
const std::vector<MainFader>& mainFaders()
{
    static const std::vector<MainFader> faders = []
    {
        std::vector<MainFader> v;
        // Turns tile-relative offsets into absolute coordinates. For chew at (112, 85): centreX is
        // 184, the travel runs from 155 to 539, and the slot runs from 115 to 579.
        auto fader = [](R b, float cxOffset, float travelTop, float travelBottom, float slotTop,
                        float slotBottom, bool bipolar, juce::StringArray marks)
        {
            FaderSpec f;
            f.centreX = (float)b.getX() + cxOffset;
            f.travelTop = (float)b.getY() + travelTop;
            f.travelBottom = (float)b.getY() + travelBottom;
            f.slotTop = (float)b.getY() + slotTop;
            f.slotBottom = (float)b.getY() + slotBottom;
            f.bipolar = bipolar;
            f.marks = marks;
            return f;
        };
        // The warp fader is written to the Warp sheet, but the lamp under it and the heading over
        // it belong to the depth control.
        const R chew(112, 85, 140, 524), warp(345, 85, 134, 524), bend(577, 89, 128, 533);
        v.push_back({"Chew_square.png", chew,
                     fader(chew, 72, 70, 454, 30, 494, false, {"0", "20", "40", "60", "80", "100"})});
        v.push_back({"Warp_square.png", warp,
                     fader(warp, 70, 70, 454, 30, 494, false, {"0", "20", "40", "60", "80", "100"})});
        // The bend fader's travel and slot start two pixels lower than the others, because its
        // bounds start at y 89 instead of 85.
        v.push_back({"Bend_square.png", bend,
                     fader(bend, 68, 72, 461, 32, 501, true, {"-12", "-6", "0", "+6", "+12"}), 50});
        return v;
    }();
    return faders;
}

// A lamp window with one or more text lines. It is drawn unlit into the base and lit into its own
// file.
struct Lamp
{
    const char* file;
    R bounds;
    juce::StringArray lines;
    // The glass inside the bezel. For the chew lamp at (139, 688, 103, 39) this is (149, 699, 83,
    // 17).
    RF window() const { return bounds.toFloat().reduced(10.0f, 11.0f); }
};

// Static list. Index 3 is the two-line magnetosis lamp, which renderMainView also reads by index.
const std::vector<Lamp>& lamps()
{
    static const std::vector<Lamp> l = {
        {"Chewlight.png", R(139, 688, 103, 39), {"CHEW"}},
        {"Depth_ON.png", R(366, 686, 101, 43), {"DEPTH"}},
        {"Bendlight.png", R(590, 688, 96, 39), {"BEND"}},
        {"Magne_on.png", R(723, 429, 109, 69), {"MAGNETOSIS", "BROKEN CAPSTAN"}},
        {"Speaker_onVU.png", R(1010, 68, 136, 48), {"SPEAKER"}},
    };
    return l;
}

// Centres of the two toggles. The lit switch rectangles in renderMainView, (755, 318, 47, 65) and
// (79, 1115, 38, 54), are centred exactly on these points.
const P magToggle{778.5f, 350.5f}, phaseToggle{98.0f, 1142.0f};
constexpr float magScale = 0.85f, phaseScale = 0.65f;
const P phaseJewel{101.0f, 1186.0f};
// The key faces. keyMask and the pressed pictures add a 5 px margin around them, which still fits
// inside the stop and play tile rectangles.
const RF stopKey{650.0f, 1407.0f, 91.0f, 54.0f}, playKey{786.0f, 1403.0f, 150.0f, 58.0f};
const R vuBounds(1352, 1393, 145, 63), motor1(952, 947, 81, 84), motor2(1248, 948, 81, 82);
// lidOnBounds clips the closed lid's shadow and sets the size of the Lid_on picture. lidOffBounds
// does the same for lid_off, and sideStrip covers the left cheek's highlight.
const R lidOnBounds(38, 778, 1525, 443), lidOffBounds(3, 820, 1596, 147), sideStrip(8, 76, 41, 571);

// The meter face inside the VU tile: (1352, 1393, 145, 63) trimmed to (1357, 1400, 135, 50). The
// resting background and every VU frame share it, so they agree.
RF vuArea()
{
    return vuBounds.toFloat()
        .withTrimmedLeft(5.0f)
        .withTrimmedRight(5.0f)
        .withTrimmedTop(7.0f)
        .withTrimmedBottom(6.0f);
}

// --- Background --------------------------------------------------------------------------

void paintWoodFrame(juce::Graphics& g)
{
    // Each of the four wood pieces is made by its own makeWood call with a different last
    // argument. The right cheek does not reuse the left one's image.
    const auto cheeks = makeWood(cheek, editorHeight, false, 11);
    const auto rails = makeWood(editorWidth, topRail, true, 12);
    const auto bottom = makeWood(editorWidth, editorHeight - bottomRail, true, 13);
    // The rails are stamped before the cheeks, so the full-height cheeks cover the rail ends at
    // both corners.
    stamp(g, rails, 0, 0);
    stamp(g, bottom, 0, bottomRail);
    stamp(g, cheeks, 0, 0);
    stamp(g, makeWood(cheek, editorHeight, false, 14), editorWidth - cheek, 0);

    // Oiled finish: a warm sheen, light from the left.
    juce::ColourGradient sheen(juce::Colour(0x30ffd9a8), 0, 0, juce::Colour(0x30000000), editorWidth, 0,
                               false);
    // A single gradient runs across the full width, fading from warm light on the left to shadow
    // on the right. Only the two rails are filled with it here; the cheeks get their own gradient
    // below.
    g.setGradientFill(sheen);
    g.fillRect(0, 0, editorWidth, topRail);
    g.fillRect(0, bottomRail, editorWidth, editorHeight - bottomRail);
    // Each cheek is shaded from its left edge to its right edge. The left cheek starts brighter
    // (0x38 against 0x20 alpha), so the light reads as coming from the left.
    for (int side = 0; side < 2; ++side)
    {
        const float x = side == 0 ? 0.0f : (float)(editorWidth - cheek);
        const RF c(x, 0.0f, (float)cheek, (float)editorHeight);
        juce::ColourGradient round(juce::Colour(side == 0 ? 0x38fff0d8 : 0x20fff0d8), c.getX(), 0,
                                   juce::Colour(0x50000000), c.getRight(), 0, false);
        round.addColour(0.35, juce::Colour(0x10ffffff));
        g.setGradientFill(round);
        g.fillRect(c);
    }
    // The joint between rails and cheeks.
    g.setColour(juce::Colours::black.withAlpha(0.5f));
    // Dark lines on the inner edge of each cheek. The right one sits at editorWidth - cheek - 1 so
    // it stays inside the cheek it borders.
    g.drawVerticalLine(cheek, 0.0f, (float)editorHeight);
    g.drawVerticalLine(editorWidth - cheek - 1, 0.0f, (float)editorHeight);
}

void paintSideHandle(juce::Graphics& g)
{
    // A chrome grab handle on the left cheek: the way round to the side panel.
    const RF bar(21.0f, 190.0f, 14.0f, 340.0f);
    auto path = roundedRect(bar, 7.0f);
    dropShadow(g, path, {3.0f, 4.0f}, 5.0f, 0.7f);
    g.setGradientFill(chromeGradient(bar, true));
    g.fillPath(path);
    for (float y : {bar.getY() + 16.0f, bar.getBottom() - 16.0f})
        drawScrew(g, {bar.getCentreX(), y}, 4.0f, 0.4f);
    printUpwards(g, "SIDE", {28.0f, 600.0f}, 60.0f, inter(Weight::bold, 9.0f, 0.35f),
                 juce::Colour(0xffe8d2b0).withAlpha(0.75f));
}

void paintDeck(juce::Graphics& g)
{
    // The deck spans between the cheeks and from the top rail to deckBottom, so its height is 766
    // - 50 = 716.
    const R deck(cheek, topRail, editorWidth - 2 * cheek, deckBottom - topRail);
    stamp(g, makeSurface(deck.getWidth(), deck.getHeight(), {colours::deck, 3.0f, 12.0f, 8.0f, 21}),
          deck.getX(), deck.getY());
    innerShadow(g, roundedRect(deck.toFloat(), 2.0f), 6.0f, 0.7f);

    // Chrome trims between the deck, the lower panel and the bottom strip.
    for (int y : {deckBottom, panelBottom})
    {
        // An 8 px trim at y 766 leaves a 4 px gap to panelTop (778). The trim at y 1230 ends
        // exactly at stripTop (1238).
        const RF trim((float)cheek, (float)y, (float)(editorWidth - 2 * cheek), 8.0f);
        g.setGradientFill(chromeGradient(trim));
        g.fillRect(trim);
    }
    // Four corner screws. The last argument, x * 0.01 + y * 0.003, is different for each screw; at
    // (66, 64) it is 0.852.
    for (float x : {66.0f, (float)editorWidth - 66.0f})
        for (float y : {64.0f, 750.0f})
            drawScrew(g, {x, y}, 5.0f, x * 0.01f + y * 0.003f);

    // Group headings over the faders.
    const auto heading = inter(Weight::bold, 10.5f, 0.3f);
    const auto cream = colours::cream.withAlpha(0.85f);
    // Two bracket headings at the same height: one over the chew and warp faders (x 122 to 470)
    // and one over the bend fader (x 585 to 700).
    bracketHeading(g, 122.0f, 470.0f, 70.0f, "TAPE CHEW", heading, cream.withMultipliedAlpha(0.6f), cream);
    bracketHeading(g, 585.0f, 700.0f, 70.0f, "PITCH", heading, cream.withMultipliedAlpha(0.6f), cream);

    // Seats only. The fader caps are drawn per frame into the fader sheets, which are cut from
    // this base.
    for (const auto& f : mainFaders())
        drawFaderSeat(g, f.spec);
    // Empty bezels first. paintBase draws the unlit windows into them after every panel is
    // painted.
    for (const auto& l : lamps())
        drawLampWindowSeat(g, l.window());

    // Magnetosis toggle.
    printText(g, "CAPSTAN", RF(728.0f, 296.0f, 101.0f, 13.0f), inter(Weight::bold, 10.0f, 0.25f), cream);
    const auto small = inter(Weight::semiBold, 8.5f, 0.2f);
    printText(g, "ON", RF(806.0f, 326.0f, 24.0f, 10.0f), small, cream, juce::Justification::centredLeft);
    printText(g, "OFF", RF(806.0f, 366.0f, 24.0f, 10.0f), small, cream, juce::Justification::centredLeft);
    // The toggle seat belongs to the base. The lever is drawn off by paintResting and on into
    // Glide_sw_ON.
    drawToggleSeat(g, magToggle, magScale);
}

void paintSpeaker(juce::Graphics& g)
{
    const auto r = speakerGrille;
    auto frame = roundedRect(r, 14.0f);
    dropShadow(g, frame, {3.0f, 4.0f}, 6.0f, 0.6f);
    g.setColour(juce::Colour(0xff141517));
    g.fillPath(frame);

    // The cone behind the grille: a dark paper cone with a dust cap, lit from the upper left.
    const P c = r.getCentre();
    // Radius of the paper cone, scaled to the grille's height: 606 * 0.46 is about 278.8 px.
    const float cone = r.getHeight() * 0.46f;
    // Gives the colour seen through the hole at point p, so each perforation shows the part of the
    // cone behind it.
    auto coneColour = [&](P p)
    {
        // d is the distance from the centre as a fraction of the cone radius. Beyond 1, the hole
        // shows the near-black cabinet.
        const float d = p.getDistanceFrom(c) / cone;
        if (d > 1.0f)
            return juce::Colour(0xff0b0b0c);
        const float ang = std::atan2(p.y - c.y, p.x - c.x);
        // Cone brightness rises or falls with the cosine of the angle offset by 2.3 rad, and the
        // effect grows toward the rim. At d = 0.5 the shade stays within 0.32 ± 0.08.
        float shade = 0.32f + 0.16f * std::cos(ang + 2.3f) * d;
        // The dust cap (d < 0.22) is brightest at its centre, up to 0.75, and is also lit from one
        // side.
        if (d < 0.22f)
            shade = 0.5f + 0.25f * (1.0f - d / 0.22f) * (0.5f + 0.5f * std::cos(ang + 2.3f));
        else if (d > 0.88f)
            shade = 0.2f; // the rubber surround
        // A warm grey: red, green and blue are scaled 0.55, 0.52 and 0.48. The surround's shade of
        // 0.2 gives (0.11, 0.104, 0.096).
        return juce::Colour::fromFloatRGBA(shade * 0.55f, shade * 0.52f, shade * 0.48f, 1.0f);
    };

    // Perforated steel: holes on a hexagonal grid.
    const auto plate = r.reduced(10.0f);
    g.setColour(juce::Colour(0xff4a4d51));
    g.fillRoundedRectangle(plate, 8.0f);
    // Rows are 9 * 0.866 = 7.794 px apart, and every odd row is shifted by half a pitch (4.5 px).
    // This is what makes the holes form the hexagonal grid.
    const float pitch = 9.0f, hole = 2.7f;
    int row = 0;
    for (float y = plate.getY() + 8.0f; y < plate.getBottom() - 6.0f; y += pitch * 0.866f, ++row)
        for (float x = plate.getX() + 8.0f + (row % 2) * pitch * 0.5f; x < plate.getRight() - 6.0f;
             x += pitch)
        {
            // Every hole is filled with the cone colour at its own centre, so the cone appears
            // only through the perforations.
            g.setColour(coneColour({x, y}));
            g.fillEllipse(x - hole, y - hole, hole * 2, hole * 2);
            // A short light stroke on the lower edge of each hole gives it a bevelled rim.
            g.setColour(juce::Colours::white.withAlpha(0.12f));
            g.drawLine(x - hole * 0.2f, y + hole + 0.3f, x + hole * 0.9f, y + hole * 0.4f, 0.8f);
        }
    // Laid over the holes as well, so the light falls from upper left to lower right across the
    // whole plate.
    juce::ColourGradient light(juce::Colour(0x22ffffff), plate.getX(), plate.getY(), juce::Colour(0x28000000),
                               plate.getRight(), plate.getBottom(), false);
    g.setGradientFill(light);
    g.fillRoundedRectangle(plate, 8.0f);
    bevel(g, frame, 2.0f, 0.25f, 0.5f);

    // Badge.
    const RF badge(r.getRight() - 190.0f, r.getBottom() - 46.0f, 160.0f, 24.0f);
    // The badge sits 30 px inside the grille's right edge and 22 px above its bottom: (1340, 696,
    // 160, 24).
    auto badgePath = roundedRect(badge, 4.0f);
    dropShadow(g, badgePath, {1.5f, 2.0f}, 3.0f, 0.6f);
    // The chrome gradient is built on a box 12 px taller above and below the badge, which
    // stretches its banding over the small plate.
    g.setGradientFill(chromeGradient(badge.expanded(0.0f, 12.0f)));
    g.fillPath(badgePath);
    g.setFont(inter(Weight::bold, 10.0f, 0.3f));
    g.setColour(juce::Colour(0xff26221d));
    g.drawText("MONITOR SPEAKER", badge, juce::Justification::centred, false);
}

void paintLowerPanel(juce::Graphics& g)
{
    const R panel(cheek, panelTop, editorWidth - 2 * cheek, panelBottom - panelTop);
    stamp(g, makeSurface(panel.getWidth(), panel.getHeight(), {colours::lowerPanel, 2.5f, 8.0f, 6.0f, 31}),
          panel.getX(), panel.getY());
    innerShadow(g, roundedRect(panel.toFloat(), 1.0f), 8.0f, 0.85f);

    // Hinge rail for the lid.
    const RF rod((float)cheek + 20.0f, 792.0f, (float)(editorWidth - 2 * cheek) - 40.0f, 10.0f);
    const auto chrome = chromeGradient(rod);
    // The same chrome gradient is reused for the rod and all three knuckles, so they share one
    // sheen.
    dropShadow(g, roundedRect(rod, 5.0f), {0.0f, 3.0f}, 4.0f, 0.6f);
    g.setGradientFill(chrome);
    g.fillRoundedRectangle(rod, 5.0f);
    // Three knuckles, each 60 px wide and centred on x 250, 800 and 1350, standing 4 px proud of
    // the rod above and below.
    for (float x : {250.0f, 800.0f, 1350.0f})
    {
        const RF knuckle(x - 30.0f, 788.0f, 60.0f, 18.0f);
        g.setGradientFill(chrome);
        g.fillRoundedRectangle(knuckle, 4.0f);
        g.setColour(juce::Colours::black.withAlpha(0.4f));
        g.drawRoundedRectangle(knuckle, 4.0f, 0.8f);
    }

    // An engraved line between the two rows of knobs, and the section names.
    g.setColour(juce::Colours::black.withAlpha(0.5f));
    // A dark line and a faint light line one pixel below it make an engraved groove between the
    // tape row and the filter row of knobs.
    g.drawLine(72.0f, 978.0f, 780.0f, 978.0f, 1.0f);
    g.setColour(juce::Colours::white.withAlpha(0.08f));
    g.drawLine(72.0f, 979.0f, 780.0f, 979.0f, 1.0f);
    const auto section = inter(Weight::bold, 9.0f, 0.35f);
    printUpwards(g, "TAPE", {78.0f, 907.0f}, 80.0f, section, colours::cream.withAlpha(0.6f));
    printUpwards(g, "FILTER", {78.0f, 1050.0f}, 80.0f, section, colours::cream.withAlpha(0.6f));

    // Only knobs whose top edge lies above stripTop are seated here. The two level knobs are
    // seated by paintBottomStrip.
    for (const auto& k : mainKnobs())
        if (k.bounds.getY() < stripTop)
            drawKnobSeat(g, k.spec);

    // Phase reverse toggle and its lamp.
    drawToggleSeat(g, phaseToggle, phaseScale);
    // The unlit jewel. The lit version, with its glow, goes into phase_reverse_reflect.
    drawJewel(g, phaseJewel, 6.0f, juce::Colour(0xffff8a1f), false);
    printText(g, utf8("\xc3\x98 PHASE"), RF(66.0f, 1199.0f, 70.0f, 11.0f), inter(Weight::bold, 8.5f, 0.2f),
              colours::cream.withAlpha(0.85f));

    // The cassette well.
    const RF well(806.0f, 834.0f, 730.0f, 386.0f);
    // The dark recess the cassette sits in. The cassette body (820, 862, 641, 320) lies fully
    // inside this 730 × 386 well.
    auto wellPath = roundedRect(well, 10.0f);
    g.setColour(juce::Colour(0xff0f1011));
    g.fillPath(wellPath);
    // paintCassette runs after this, so the cassette's shadow falls onto the shaded well.
    innerShadow(g, wellPath, 10.0f, 0.95f);
}

void paintCassette(juce::Graphics& g)
{
    // Everything below is placed relative to b or to the hubs, so moving cassetteBody and the hubs
    // moves the whole cassette.
    const auto b = cassetteBody;
    auto body = roundedRect(b, 12.0f);
    dropShadow(g, body, {4.0f, 6.0f}, 8.0f, 0.8f);
    juce::ColourGradient smoke(juce::Colour(0xff2f3033), b.getX(), b.getY(), juce::Colour(0xff161719),
                               b.getRight(), b.getBottom(), false);
    g.setGradientFill(smoke);
    g.fillPath(body);
    bevel(g, body, 1.5f, 0.3f, 0.5f);

    // Tape path at the bottom: the tape runs across the openings past the head.
    const RF mouth(b.getX() + 150.0f, b.getBottom() - 62.0f, b.getWidth() - 300.0f, 50.0f);
    // The tape opening narrows by 20 px on each side at the top. For this body, the mouth box is
    // (970, 1120, 341, 50).
    juce::Path trapezoid;
    trapezoid.startNewSubPath(mouth.getX() + 20.0f, mouth.getY());
    trapezoid.lineTo(mouth.getRight() - 20.0f, mouth.getY());
    trapezoid.lineTo(mouth.getRight(), mouth.getBottom());
    trapezoid.lineTo(mouth.getX(), mouth.getBottom());
    trapezoid.closeSubPath();
    g.setColour(juce::Colour(0xff242528));
    g.fillPath(trapezoid);
    bevel(g, trapezoid, 1.0f, 0.18f, 0.4f);
    g.setColour(juce::Colour(0xff4a2c18));
    // The brown strip near the bottom of the mouth is the tape running across the openings.
    g.fillRect(mouth.getX() + 6.0f, mouth.getBottom() - 9.0f, mouth.getWidth() - 12.0f, 3.0f);
    // Three dark openings along the bottom of the mouth: one near each end and one just left of
    // centre.
    for (float x : {mouth.getX() + 60.0f, mouth.getCentreX() - 22.0f, mouth.getRight() - 80.0f})
    {
        g.setColour(juce::Colour(0xff0a0a0a));
        g.fillRoundedRectangle(x, mouth.getBottom() - 16.0f, 22.0f, 14.0f, 2.0f);
    }
    // Four corner screws and one low in the middle. The last argument, p.x * 0.013, differs for
    // every screw except those sharing an x.
    for (P p : {P(b.getX() + 14.0f, b.getY() + 14.0f), P(b.getRight() - 14.0f, b.getY() + 14.0f),
                P(b.getX() + 14.0f, b.getBottom() - 14.0f), P(b.getRight() - 14.0f, b.getBottom() - 14.0f),
                P(b.getCentreX(), b.getBottom() - 22.0f)})
        drawScrew(g, p, 4.5f, p.x * 0.013f);

    // Paper label with the window cut out of it.
    const RF label(b.getX() + 28.0f, b.getY() + 16.0f, b.getWidth() - 56.0f, 218.0f);
    // The label is (848, 878, 585, 218). The tape window drawn later sits on top of it, which
    // gives the look of a window cut through the paper.
    juce::Path paper = roundedRect(label, 6.0f);
    juce::ColourGradient cream(juce::Colour(0xfff3ead4), label.getX(), 0, juce::Colour(0xffe3d6b7),
                               label.getRight(), 0, false);
    g.setGradientFill(cream);
    g.fillPath(paper);
    // A coloured band across the top of the label, and printed lines to write a title on.
    g.setColour(juce::Colour(0xffc0532b));
    g.fillRect(label.getX(), label.getY() + 40.0f, label.getWidth(), 8.0f);
    g.setColour(juce::Colour(0xffd9a23a));
    g.fillRect(label.getX(), label.getY() + 48.0f, label.getWidth(), 4.0f);
    printText(g, "A", RF(label.getX() + 10.0f, label.getY() + 6.0f, 30.0f, 30.0f),
              inter(Weight::extraBold, 26.0f), juce::Colour(0xff2a2520), juce::Justification::centred);
    g.setFont(inter(Weight::semiBold, 11.0f, 0.15f));
    g.setColour(juce::Colour(0xff2a2520));
    g.drawText("SKRIMBLE  CHROME  C-60", RF(label.getX() + 50.0f, label.getY() + 12.0f, 300.0f, 16.0f),
               juce::Justification::centredLeft, false);
    g.setFont(inter(Weight::regular, 9.0f, 0.1f));
    g.drawText("HIGH BIAS  70us  TYPE II", RF(label.getRight() - 220.0f, label.getY() + 14.0f, 200.0f, 14.0f),
               juce::Justification::centredRight, false);
    g.setColour(juce::Colour(0x4a2a2520));
    // The writing lines start 188 px down and stop 6 px above the label's bottom edge. With a 12
    // px step, that yields lines at 1066 and 1078.
    for (float y = label.getY() + 188.0f; y < label.getBottom() - 6.0f; y += 12.0f)
        g.drawLine(label.getX() + 20.0f, y, label.getRight() - 20.0f, y, 0.8f);

    // The window between the hubs, showing the two tape packs.
    const RF window(hub1.x + 58.0f, hub1.y - 30.0f, hub2.x - hub1.x - 116.0f, 60.0f);
    // The window begins 58 px right of hub1 and ends 58 px left of hub2: (1050.5, 959, 180, 60).
    auto windowPath = roundedRect(window, 5.0f);
    g.setColour(juce::Colour(0xff1a1613));
    g.fillPath(windowPath);
    {
        // The clip is restored when this scope ends, so the innerShadow and outline below can
        // reach past the window.
        juce::Graphics::ScopedSaveState save(g);
        g.reduceClipRegion(windowPath);
        // The two packs are unequal: 118 px round hub1 and 74 px round hub2. Only the parts inside
        // the window clip show.
        for (auto [hub, pack] : {std::pair<P, float>(hub1, 118.0f), std::pair<P, float>(hub2, 74.0f)})
        {
            juce::ColourGradient tape(juce::Colour(0xff6b4228), hub.x, hub.y, juce::Colour(0xff3a2214),
                                      hub.x + pack, hub.y, true);
            g.setGradientFill(tape);
            g.fillPath(circle(hub, pack));
            // Faint rings every 3 px, from 40 px out to the pack edge. Their alpha varies with
            // sin(rr) to look like wound layers.
            for (float rr = 40.0f; rr < pack; rr += 3.0f)
            {
                g.setColour(juce::Colours::black.withAlpha(0.06f + 0.04f * std::sin(rr)));
                g.drawEllipse(hub.x - rr, hub.y - rr, rr * 2, rr * 2, 0.7f);
            }
        }
        // A white sheen fading to clear over the window's first 60 px, drawn on top of the packs.
        juce::ColourGradient glass(juce::Colour(0x40ffffff), window.getX(), window.getY(),
                                   juce::Colour(0x00ffffff), window.getX() + 60.0f, window.getBottom(),
                                   false);
        g.setGradientFill(glass);
        g.fillPath(windowPath);
    }
    innerShadow(g, windowPath, 3.0f, 0.7f);
    g.setColour(juce::Colour(0xff2a2520));
    g.strokePath(windowPath, juce::PathStrokeType(1.2f));

    // Only the holes are drawn into the base. The hubs themselves come from paintResting and the
    // Motor sheets.
    drawHubHole(g, hub1, hubHole);
    drawHubHole(g, hub2, hubHole);
}

void paintBottomStrip(juce::Graphics& g)
{
    // The strip spans from stripTop to bottomRail, a height of 1496 - 1238 = 258.
    const R strip(cheek, stripTop, editorWidth - 2 * cheek, bottomRail - stripTop);
    stamp(g, makeSurface(strip.getWidth(), strip.getHeight(), {colours::strip, 3.0f, 12.0f, 8.0f, 41}),
          strip.getX(), strip.getY());
    innerShadow(g, roundedRect(strip.toFloat(), 1.0f), 6.0f, 0.7f);

    // Name plate.
    const auto cream = colours::cream;
    printText(g, "SKRIMBLE", RF(80.0f, 1378.0f, 300.0f, 44.0f), inter(Weight::extraBold, 40.0f, 0.22f), cream,
              juce::Justification::centredLeft);
    printText(g, "WORN TAPE MACHINE", RF(82.0f, 1424.0f, 300.0f, 14.0f),
              inter(Weight::semiBold, 11.0f, 0.42f), colours::amber.withAlpha(0.9f),
              juce::Justification::centredLeft);
    printText(g, "QUORVANE  SK-1", RF(82.0f, 1442.0f, 300.0f, 12.0f), inter(Weight::medium, 9.5f, 0.35f),
              cream.withAlpha(0.6f), juce::Justification::centredLeft);

    const auto label = inter(Weight::bold, 10.0f, 0.3f);
    printText(g, "INPUT", RF(403.0f, 1372.0f, 80.0f, 13.0f), label, cream);
    printText(g, "TRANSPORT", RF(642.0f, 1374.0f, 302.0f, 13.0f), label, cream);
    printText(g, "COUNTER", RF(975.0f, 1374.0f, 110.0f, 13.0f), label, cream);
    printText(g, "OUTPUT", RF(1114.0f, 1370.0f, 80.0f, 13.0f), label, cream);
    printText(g, "LEVEL", RF(1352.0f, 1373.0f, 145.0f, 13.0f), label, cream);
    const auto small = inter(Weight::semiBold, 8.0f, 0.1f);
    // The counterpart of the filter in paintLowerPanel: only the knobs at or below stripTop,
    // meaning the input and output knobs.
    for (const auto& k : mainKnobs())
        if (k.bounds.getY() >= stripTop)
        {
            const auto c = k.spec.centre;
            // Scale marks just outside the tile on each side, level 12 px below the knob centre.
            // For the input knob (centre x 443) the "-20" box spans x 381 to 405, right-aligned
            // toward the tile edge at 409.
            printText(g, "-20",
                      RF(c.x - (float)k.bounds.getWidth() * 0.5f - 28.0f, c.y + 12.0f, 24.0f, 10.0f), small,
                      cream.withAlpha(0.8f), juce::Justification::centredRight);
            printText(g, "+20", RF(c.x + (float)k.bounds.getWidth() * 0.5f + 4.0f, c.y + 12.0f, 24.0f, 10.0f),
                      small, cream.withAlpha(0.8f), juce::Justification::centredLeft);
            drawKnobSeat(g, k.spec);
        }

    // Transport key wells.
    drawKeyWell(g, stopKey);
    drawKeyWell(g, playKey);

    // Mechanical tape counter.
    const RF counter(988.0f, 1406.0f, 84.0f, 40.0f);
    auto bezel = roundedRect(counter.expanded(4.0f), 6.0f);
    dropShadow(g, bezel, {2.0f, 3.0f}, 4.0f, 0.6f);
    g.setGradientFill(chromeGradient(counter.expanded(4.0f)));
    g.fillPath(bezel);
    g.setColour(juce::Colour(0xff0c0c0c));
    g.fillRoundedRectangle(counter, 3.0f);
    // A fixed three-digit reading. The loop indexes digits[0..2], so the string must have at least
    // three characters.
    const char* digits = "317";
    for (int i = 0; i < 3; ++i)
    {
        // Wheels are 22 px wide on a 25 px step, starting at x 994, 1019 and 1044, inside the 84
        // px counter window.
        const RF wheel(counter.getX() + 6.0f + (float)i * 25.0f, counter.getY() + 5.0f, 22.0f, 30.0f);
        // The same dark tone at the top and bottom with a pale stop at 0.5, so each wheel looks
        // like a drum curving away.
        juce::ColourGradient drum(juce::Colour(0xff8c8779), 0, wheel.getY(), juce::Colour(0xff8c8779), 0,
                                  wheel.getBottom(), false);
        drum.addColour(0.5, juce::Colour(0xfff4efe2));
        g.setGradientFill(drum);
        g.fillRect(wheel);
        g.setFont(inter(Weight::bold, 20.0f));
        g.setColour(juce::Colour(0xff1b1a18));
        g.drawText(juce::String::charToString((juce::juce_wchar)digits[i]), wheel,
                   juce::Justification::centred, false);
    }

    // Power lamp, always lit while the machine is on.
    drawJewel(g, {1522.0f, 1300.0f}, 6.0f, juce::Colour(0xffffa030), true);
    // The glow is painted over the jewel that was just drawn, at the same centre.
    glow(g, {1522.0f, 1300.0f}, 22.0f, 22.0f, juce::Colour(0xffff9a2a), 0.25f);
    printText(g, "POWER", RF(1492.0f, 1312.0f, 60.0f, 11.0f), inter(Weight::bold, 8.0f, 0.25f),
              cream.withAlpha(0.8f));
    printText(g, utf8("STEREO  \xc2\xb7  2 TRACK  \xc2\xb7  4.75 CM/S"), RF(550.0f, 1322.0f, 500.0f, 14.0f),
              inter(Weight::semiBold, 10.0f, 0.35f), cream.withAlpha(0.55f));

    // Cooling slots over the transport's motor.
    drawVentSlots(g, {514.0f, 1266.0f, 30.0f, 7.0f}, 14, 3, {42.0f, 16.0f}, juce::Colour(0xff16171a));
}

// Everything that never changes: the picture under every control.
juce::Image paintBase()
{
    // An opaque RGB image the size of the editor, cleared before painting. The painters below
    // overlap, so their order decides what covers what.
    juce::Image base(juce::Image::RGB, editorWidth, editorHeight, true);
    juce::Graphics g(base);
    paintWoodFrame(g);
    paintSideHandle(g);
    paintDeck(g);
    paintSpeaker(g);
    paintLowerPanel(g);
    paintCassette(g);
    paintBottomStrip(g);
    // The lamp windows are drawn unlit last, inside the bezels that paintDeck already placed.
    for (const auto& l : lamps())
        drawLampWindow(g, l.window(), l.lines, false);
    return base;
}

// The controls in their resting states: switches off, keys up, meter at rest, hubs at frame 99.
void paintResting(juce::Graphics& g)
{
    // This resting state is painted only onto the copy that becomes the main background, never
    // onto base. The per-frame tiles are cut from a base with no hub, meter or lever already in
    // it.
    drawToggle(g, magToggle, magScale, false);
    drawToggle(g, phaseToggle, phaseScale, false);
    drawTransportKey(g, stopKey, TransportSymbol::stop, false);
    drawTransportKey(g, playKey, TransportSymbol::play, false);
    drawVuMeter(g, vuArea(), 0.0f);
    // Frame 99 is the same reelAngle frame numbering that the Motor sheets use, so the resting
    // hubs match one of their frames.
    drawHub(g, hub1, hubRadius, reelAngle(1, 99));
    drawHub(g, hub2, hubRadius, reelAngle(2, 99));
}

// --- Lid ---------------------------------------------------------------------------------

void paintClosedLid(juce::Graphics& g)
{
    // The lid (42, 781, 1517, 436) sits 4 px inside lidOnBounds on each side, leaving room for the
    // shadow.
    const RF lid(42.0f, 781.0f, 1517.0f, 436.0f);
    auto body = roundedRect(lid, 10.0f);
    {
        // The lid's shadow falls only outside it: the window must not darken.
        juce::Graphics::ScopedSaveState save(g);
        // lidOnBounds plus the lid body under even-odd winding gives a clip of the picture area
        // minus the lid. The shadow lands only around the lid and never on the lid itself.
        juce::Path outside;
        outside.addRectangle(lidOnBounds.toFloat());
        outside.addPath(body);
        outside.setUsingNonZeroWinding(false);
        g.reduceClipRegion(outside);
        dropShadow(g, body, {0.0f, 3.0f}, 4.0f, 0.8f);
    }

    const RF window(890.0f, 906.0f, 500.0f, 166.0f);
    auto windowPath = roundedRect(window, 12.0f);
    // Adding the window to the body under even-odd winding cuts a hole. The texture and curve fill
    // only the shell, and the window gets its own translucent fill.
    juce::Path shell = body;
    shell.addPath(windowPath);
    shell.setUsingNonZeroWinding(false);

    const auto grey = makeSurface((int)lid.getWidth(), (int)lid.getHeight(),
                                  {juce::Colour(0xff5d6165), 3.5f, 14.0f, 10.0f, 51});
    // The texture is sized to the lid and anchored at the lid's top-left corner, so it lines up
    // with the shell path.
    fillTextured(g, shell, grey, lid.getPosition());
    {
        // A gentle curve across the lid's front.
        juce::Graphics::ScopedSaveState save(g);
        // Both the curve and the hinge line are clipped to the shell, so neither shows inside the
        // window.
        g.reduceClipRegion(shell);
        juce::ColourGradient curve(juce::Colour(0x24ffffff), 0, lid.getY(), juce::Colour(0x30000000), 0,
                                   lid.getBottom(), false);
        curve.addColour(0.15, juce::Colour(0x10ffffff));
        g.setGradientFill(curve);
        g.fillRect(lid);
        // Hinge edge at the top.
        g.setColour(juce::Colours::black.withAlpha(0.35f));
        g.fillRect(lid.getX(), lid.getY() + 26.0f, lid.getWidth(), 2.0f);
        g.setColour(juce::Colours::white.withAlpha(0.12f));
        g.fillRect(lid.getX(), lid.getY() + 28.0f, lid.getWidth(), 1.0f);
    }
    bevel(g, body, 2.5f, 0.35f, 0.6f);

    // Smoked window over the cassette: the hubs show through it.
    g.setColour(juce::Colour(0xff15130f).withAlpha(0.3f));
    // 30% of a dark tone over the window, so the cassette beneath shows through darkened.
    g.fillPath(windowPath);
    {
        // The streaks are clipped to the window shape.
        juce::Graphics::ScopedSaveState save(g);
        g.reduceClipRegion(windowPath);
        juce::Path streak;
        streak.startNewSubPath(window.getX() + 40.0f, window.getBottom());
        streak.lineTo(window.getX() + 150.0f, window.getY());
        streak.lineTo(window.getX() + 210.0f, window.getY());
        streak.lineTo(window.getX() + 100.0f, window.getBottom());
        streak.closeSubPath();
        g.setColour(juce::Colours::white.withAlpha(0.1f));
        g.fillPath(streak);
        // A second, fainter streak at half the alpha, 190 px to the right of the first.
        streak.applyTransform(juce::AffineTransform::translation(190.0f, 0.0f));
        g.setColour(juce::Colours::white.withAlpha(0.05f));
        g.fillPath(streak);
    }
    // The bevel follows a rounded rect 3 px larger than the window, framing it from outside.
    bevel(g, roundedRect(window.expanded(3.0f), 14.0f), 2.0f, 0.5f, 0.5f);
    g.setColour(juce::Colours::black.withAlpha(0.6f));
    g.strokePath(windowPath, juce::PathStrokeType(1.0f));

    // Lettering and fittings.
    const auto cream = colours::cream;
    printText(g, "SKRIMBLE", RF(120.0f, 930.0f, 600.0f, 60.0f), inter(Weight::extraBold, 52.0f, 0.35f),
              cream.withAlpha(0.92f), juce::Justification::centredLeft);
    printText(g, utf8("TAPE  \xc2\xb7  CHEW  \xc2\xb7  DRIVE  \xc2\xb7  FILTER"),
              RF(124.0f, 994.0f, 600.0f, 16.0f), inter(Weight::semiBold, 12.0f, 0.45f),
              colours::amber.withAlpha(0.85f), juce::Justification::centredLeft);
    printText(g, "CASSETTE", RF(window.getX(), window.getBottom() + 12.0f, window.getWidth(), 14.0f),
              inter(Weight::bold, 10.5f, 0.5f), cream.withAlpha(0.7f));
    // Finger recess with the hint to lift the lid.
    const RF recess(720.0f, 1176.0f, 160.0f, 26.0f);
    auto recessPath = roundedRect(recess, 13.0f);
    g.setColour(juce::Colour(0xff2c2f32));
    g.fillPath(recessPath);
    innerShadow(g, recessPath, 5.0f, 0.9f);
    printText(g, "OPEN", recess.translated(0.0f, -22.0f).withHeight(16.0f), inter(Weight::bold, 10.0f, 0.6f),
              cream.withAlpha(0.75f));
    // Four screws, the top pair 48 px below the lid top, clear of the hinge line at 26 px.
    for (P p :
         {P(lid.getX() + 18.0f, lid.getY() + 48.0f), P(lid.getRight() - 18.0f, lid.getY() + 48.0f),
          P(lid.getX() + 18.0f, lid.getBottom() - 18.0f), P(lid.getRight() - 18.0f, lid.getBottom() - 18.0f)})
        drawScrew(g, p, 5.0f, p.x * 0.011f);
}

void paintOpenLid(juce::Graphics& g)
{
    // The lid swung up: its front edge lies along the top of the panel, carried by two arms.
    const auto metal = [&](const juce::Path& p, RF b)
    {
        // Fills a path with a top-to-bottom steel gradient, lighter at the top, taken from b's
        // height, then bevels it. It is used for both arms and the bar.
        juce::ColourGradient grad(juce::Colour(0xff7b7f83), b.getX(), b.getY(), juce::Colour(0xff3c3f42),
                                  b.getX(), b.getBottom(), false);
        grad.addColour(0.3, juce::Colour(0xff64686c));
        g.setGradientFill(grad);
        g.fillPath(p);
        bevel(g, p, 1.5f, 0.35f, 0.6f);
    };
    // The bar starts at y 821, inside lidOffBounds, which starts at 820. The arms begin 3 px
    // lower, at 824.
    const RF bar(6.0f, 821.0f, 1590.0f, 24.0f);
    // The arms are painted before the bar, so the bar covers their tops.
    for (const RF arm : {RF(8.0f, 824.0f, 26.0f, 139.0f), RF(1566.0f, 824.0f, 26.0f, 139.0f)})
    {
        auto p = roundedRect(arm, 6.0f);
        dropShadow(g, p, {2.0f, 2.0f}, 3.0f, 0.6f);
        metal(p, arm);
        drawScrew(g, {arm.getCentreX(), arm.getBottom() - 14.0f}, 4.5f, arm.getX() * 0.01f);
    }
    auto barPath = roundedRect(bar, 8.0f);
    {
        juce::Graphics::ScopedSaveState save(g);
        // Clipped to a 29 px band from y 820. The shadow extends only to y 849, 4 px below the
        // bar's bottom edge at 845.
        g.reduceClipRegion(R(3, 820, 1596, 29));
        dropShadow(g, barPath, {0.0f, 2.0f}, 2.0f, 0.7f);
    }
    metal(barPath, bar);
    g.setColour(juce::Colours::white.withAlpha(0.25f));
    g.drawLine(bar.getX() + 10.0f, bar.getY() + 2.0f, bar.getRight() - 10.0f, bar.getY() + 2.0f, 1.0f);
    printText(g, "CLOSE", RF(bar.getCentreX() - 60.0f, bar.getY() + 5.0f, 120.0f, 14.0f),
              inter(Weight::bold, 9.5f, 0.6f), colours::cream.withAlpha(0.7f));
}

// --- Highlights, lights and switches -----------------------------------------------------

juce::Image sidePanelHighlight()
{
    // Draws the highlight over sideStrip, which is the left cheek minus 8 px at the left edge and
    // 76 px at the top.
    return pictureAlone(
        sideStrip,
        [](juce::Graphics& g)
        {
            const auto r = sideStrip.toFloat();
            // Transparent at both edges with a warm peak at 0.45, so the strip glows in a band
            // down the cheek.
            juce::ColourGradient warm(juce::Colour(0x00ffb347), r.getX(), 0, juce::Colour(0x00ffb347),
                                      r.getRight(), 0, false);
            warm.addColour(0.45, juce::Colour(0x70ffc777));
            g.setGradientFill(warm);
            g.fillRoundedRectangle(r.reduced(2.0f, 6.0f), 12.0f);
            glow(g, {r.getCentreX(), r.getCentreY()}, 20.0f, 270.0f, juce::Colour(0xffffd28a), 0.35f);
            // Chevrons pointing round the side.
            g.setColour(colours::cream.withAlpha(0.95f));
            // One chevron near each end, with the "ADVANCED CHEW" text centred between them at y
            // 365.
            for (float y : {150.0f, 580.0f})
            {
                juce::Path chevron;
                chevron.startNewSubPath(r.getCentreX() + 4.0f, y - 9.0f);
                chevron.lineTo(r.getCentreX() - 5.0f, y);
                chevron.lineTo(r.getCentreX() + 4.0f, y + 9.0f);
                g.strokePath(chevron, juce::PathStrokeType(2.5f, juce::PathStrokeType::curved,
                                                           juce::PathStrokeType::rounded));
            }
            printUpwards(g, "ADVANCED CHEW", {r.getCentreX(), 365.0f}, 240.0f,
                         inter(Weight::bold, 12.0f, 0.4f), juce::Colour(0xff2a1606));
        });
}

// A white rounded shape 5 px larger than the key, with everything else left as the picture's
// background. The stop mask spans (645, 1402, 101, 64) inside its 107 × 70 tile.
juce::Image keyMask(R bounds, RF key)
{
    return pictureAlone(bounds,
                        [key](juce::Graphics& g)
                        {
                            g.setColour(juce::Colours::white);
                            g.fillPath(roundedRect(key.expanded(5.0f), 9.0f));
                        });
}

// White over the knob's dial and its label. It is used for the two filter knobs.
juce::Image knobMask(const MainKnob& k)
{
    return pictureAlone(k.bounds,
                        [&k](juce::Graphics& g)
                        {
                            const auto& s = k.spec;
                            g.setColour(juce::Colours::white);
                            // The dial disc reaches 9 px past the outer tick ring. For HIGH-PASS,
                            // with tickOuter 40, that is a radius of 49.
                            g.fillPath(circle(s.centre, s.tickOuter + 9.0f));
                            // A 92 × 21 pill centred on the knob, starting 4 px above the label.
                            // For HIGH-PASS it is (149.5, 1091, 92, 21).
                            g.fillRoundedRectangle(RF(s.centre.x - 46.0f, s.labelTop - 4.0f, 92.0f, 21.0f),
                                                   6.0f);
                        });
}
} // namespace

// Fills out with every main-view picture. Each assignment overwrites any earlier entry of the same
// name.
void renderMainView(PictureSet& out)
{
    // The one base that every tile, lit picture and the final background are cut or copied from.
    const auto base = paintBase();

    // Each frame redraws only the moving part over a tile cut from base. The spec is in view
    // coordinates, and the file name picks the sheet.
    for (const auto& f : mainFaders())
        out[f.file] = sheetFromTiles(base, f.bounds,
                                     [&f](juce::Graphics& g, int frame)
                                     { drawFader(g, f.spec, positionOfFrame(frame, f.centreFrame)); });
    for (const auto& k : mainKnobs())
        out[k.file] =
            sheetFromTiles(base, k.bounds,
                           [&k](juce::Graphics& g, int frame)
                           { drawKnob(g, k.spec, positionOfFrame(frame, k.centreFrame, k.reversed)); });
    // Indices 4 and 6 are the HIGH-PASS and LOW-PASS entries in mainKnobs' push order.
    out["maskHP.png"] = knobMask(mainKnobs()[4]);
    out["maskLP.png"] = knobMask(mainKnobs()[6]);

    // The frame number is passed straight to drawVuMeter as the needle value. Frame 0 matches the
    // resting meter in the background.
    out["VU_square.png"] = sheetFromTiles(
        base, vuBounds, [](juce::Graphics& g, int frame) { drawVuMeter(g, vuArea(), (float)frame); });
    out["Motor1_square.png"] = sheetFromTiles(
        base, motor1, [](juce::Graphics& g, int frame) { drawHub(g, hub1, hubRadius, reelAngle(1, frame)); });
    out["Motor2_square.png"] = sheetFromTiles(
        base, motor2, [](juce::Graphics& g, int frame) { drawHub(g, hub2, hubRadius, reelAngle(2, frame)); });

    // Lit lamps and switched-on switches: opaque pictures whose edges lie on plain, vertically
    // brushed panel, so that they meet the background seamlessly also where the shell draws it
    // 5.5 rows higher.
    auto lit = [&](R bounds, const std::function<void(juce::Graphics&)>& draw)
    { return pictureOver(base, bounds, juce::Image::ARGB, draw); };
    // Each lamp is drawn lit, with a warm glow sized to half its bounds, over the base. The edges
    // of each picture carry the surrounding panel.
    for (const auto& l : lamps())
        out[l.file] = lit(l.bounds,
                          [&l](juce::Graphics& g)
                          {
                              drawLampWindow(g, l.window(), l.lines, true);
                              glow(g, l.window().getCentre(), l.bounds.getWidth() * 0.5f,
                                   l.bounds.getHeight() * 0.5f, juce::Colour(0xffffb347), 0.18f);
                          });
    // The two text lines of the magnetosis lamp alone, lit, with no panel behind them.
    out["Glide_text_ON.png"] = pictureAlone(
        lamps()[3].bounds,
        [](juce::Graphics& g)
        {
            const auto& l = lamps()[3];
            const auto w = l.window();
            // The window is split into equal rows. For this lamp the window is (733, 440, 89, 47),
            // so each of the two lines gets 23.5 px.
            const float lineH = w.getHeight() / (float)l.lines.size();
            for (int i = 0; i < l.lines.size(); ++i)
            {
                // The first line is bold at 13 pt and any later lines are semi-bold at 9 pt, all
                // in the same warm amber.
                g.setFont(inter(i == 0 ? Weight::bold : Weight::semiBold, i == 0 ? 13.0f : 9.0f, 0.12f));
                g.setColour(juce::Colour(0xffffc470));
                g.drawText(l.lines[i], RF(w.getX(), w.getY() + lineH * (float)i, w.getWidth(), lineH),
                           juce::Justification::centred, false);
            }
        });
    // A lever-on picture centred on the magnetosis toggle. It is drawn over the base, so the lever
    // sits on its painted seat.
    out["Glide_sw_ON.png"] =
        lit(R(755, 318, 47, 65), [](juce::Graphics& g) { drawToggle(g, magToggle, magScale, true); });
    out["Phase_reverse.png"] =
        lit(R(79, 1115, 38, 54), [](juce::Graphics& g) { drawToggle(g, phaseToggle, phaseScale, true); });
    // The lit phase jewel with its glow, centred at (101, 1195.5). The jewel itself is 9.5 px
    // higher, so the glow spreads mostly below it.
    out["phase_reverse_reflect.png"] =
        lit(R(65, 1168, 72, 55),
            [](juce::Graphics& g)
            {
                glow(g, phaseJewel, 34.0f, 17.0f, juce::Colour(0xffff8a1f), 0.6f);
                drawJewel(g, phaseJewel, 6.0f, juce::Colour(0xffff8a1f), true);
            });

    // Key tiles a few pixels larger than their key faces, so the pressed key and its mask both fit
    // inside.
    const R stopBounds(642, 1399, 107, 70), playBounds(778, 1395, 166, 74);
    // The masks and the pressed pictures share the same rectangles, so each mask lines up with its
    // key.
    out["mask_stop.png"] = keyMask(stopBounds, stopKey);
    out["Play_mask.png"] = keyMask(playBounds, playKey);
    out["stop_button.png"] =
        pictureOver(base, stopBounds, juce::Image::ARGB,
                    [](juce::Graphics& g) { drawTransportKey(g, stopKey, TransportSymbol::stop, true); });
    out["Play_button.png"] =
        pictureOver(base, playBounds, juce::Image::ARGB,
                    [](juce::Graphics& g) { drawTransportKey(g, playKey, TransportSymbol::play, true); });

    // Passes the lid painters directly. Both draw in view coordinates inside their bounds.
    out["Lid_on.png"] = pictureAlone(lidOnBounds, paintClosedLid);
    out["lid_off.png"] = pictureAlone(lidOffBounds, paintOpenLid);
    out["side_panel_highlight.png"] = sidePanelHighlight();

    // A copy, so that painting the resting controls leaves base untouched for any later use.
    juce::Image background = base.createCopy();
    {
        juce::Graphics g(background);
        // The Graphics is destroyed at the end of this block, before the image is stored.
        paintResting(g);
    }
    out["BGskrimblemain.png"] = background;
}
} // namespace skrimble::art

// The filmstrip knobs: which tile each knob class draws for its parameter's position, masks
// that leave the background visible, dragging, double-click reset, cursor and help texts.
#include "EditorFixture.h"

using namespace editor_testing;
using EditorPictures::tile;

namespace
{
// One row pairs a knob with the parameter it follows: the test sets `normalised` through the host
// path and expects `frame` of the knob's sheet, which holds frames 0 to 99 in a ten-by-ten grid.
struct KnobCase
{
    FilmstripKnob* knob;
    const char* parameterId;
    float normalised;
    int frame;
};

// Checks that the knob draws exactly the frame's tile of its sheet (through its mask).
void expectShowsFrame(FilmstripKnob& knob, int frame, const juce::String& what)
{
    // ASSERT_TRUE in a void helper only returns from this helper, so a missing sheet is reported
    // without comparing against an invalid image.
    const auto& look = knob.getFilmstripLook();
    ASSERT_TRUE(look.filmstrip.isValid()) << what;
    const auto shown = snapshot(knob);
    // tile() picks the frame's rectangle out of the sheet; passing the look's mask makes the
    // comparison skip half-covered mask pixels, so edge antialiasing never counts as a difference.
    EXPECT_EQ(
        differingPixels(shown, look.filmstrip, tile(frame, knob.getWidth(), knob.getHeight()), look.mask), 0)
        << what << " should show frame " << frame;
}
} // namespace

TEST_F(EditorTest, EachKnobClassShowsTheFrameOfItsRule)
{
    auto& e = *editor;
    auto& s = e.sideView;
    // Centre knobs never show frame 50 at 0.5; the reversed low-pass maps 0 to 99 and 1 to 0, and
    // 0.5 to 50.
    const KnobCase cases[] = {
        // plain: only the exact minimum shows frame 0, anything above rounds up
        {&e.chew, ParamIDs::chew, 0.0f, 0},
        {&e.chew, ParamIDs::chew, 0.01f, 1},
        {&e.chew, ParamIDs::chew, 1.0f, 99},
        {&e.drive, ParamIDs::drive, 0.5f, 50},
        {&e.warp, ParamIDs::depth, 0.25f, 25},
        {&e.drops, ParamIDs::drops, 1.0f, 99},
        {&e.input, ParamIDs::input, 0.5f, 50},
        {&e.output, ParamIDs::output, 0.0f, 0},
        // centre 51 and centre 49: the middle frame is never shown
        {&e.azimuth, ParamIDs::azimuth, 0.5f, 51},
        {&e.azimuth, ParamIDs::azimuth, 1.0f, 99},
        {&e.bias, ParamIDs::bias, 0.5f, 51},
        {&e.tone, ParamIDs::tone, 0.5f, 51},
        {&e.mix, ParamIDs::mix, 0.5f, 49},
        {&e.mix, ParamIDs::mix, 1.0f, 99},
        // masked, and masked and reversed
        {&e.highPass, ParamIDs::hp, 0.0f, 0},
        {&e.highPass, ParamIDs::hp, 1.0f, 99},
        {&e.lowPass, ParamIDs::lp, 0.0f, 99},
        {&e.lowPass, ParamIDs::lp, 1.0f, 0},
        {&e.lowPass, ParamIDs::lp, 0.5f, 50},
        // side view
        {&s.speed, ParamIDs::speed, 0.0f, 0},
        {&s.speed, ParamIDs::speed, 1.0f, 99},
        {&s.randomFrequency, ParamIDs::randFreq, 0.5f, 50},
        {&s.randomHold, ParamIDs::randHold, 0.5f, 50},
        {&s.randomDepth, ParamIDs::randDepth, 1.0f, 99},
        {&s.modulationFrequency, ParamIDs::amRate, 0.0f, 0},
        {&s.modulationDepth, ParamIDs::amDepth, 0.5f, 50},
    };

    // SetUp resets every parameter before the test, but rows within this loop share state, so each
    // row sets its own value before checking.
    for (const auto& c : cases)
    {
        auto& p = parameter(*processor, c.parameterId);
        p.setValueNotifyingHost(c.normalised);
        // A value the parameter snaps to another step would change the frame, so the whole test
        // stops here rather than report a misleading frame mismatch.
        ASSERT_FLOAT_EQ(p.getValue(), c.normalised) << c.parameterId << " lies off its step grid";
        // No timer tick or dispatch loop runs between setting and the snapshot, so the knob must
        // paint from the parameter's current value.
        expectShowsFrame(*c.knob, c.frame, juce::String(c.parameterId) + " at " + juce::String(c.normalised));
    }
}

// Chew is 140 by 524, so its sheet must be 1400 by 5240; withSize keeps the local origin at 0,0.
TEST_F(EditorTest, KnobSizesMatchTheirSheetTiles)
{
    auto& e = *editor;
    auto& s = e.sideView;
    for (FilmstripKnob* knob : std::initializer_list<FilmstripKnob*>{
             &e.chew, &e.warp, &e.drive, &e.drops, &e.azimuth, &e.bias, &e.highPass, &e.tone, &e.lowPass,
             &e.mix, &e.input, &e.output, &s.speed, &s.randomFrequency, &s.randomHold, &s.randomDepth,
             &s.modulationFrequency, &s.modulationDepth})
    {
        const auto& look = knob->getFilmstripLook();
        EXPECT_EQ(look.filmstrip.getBounds(),
                  knob->getLocalBounds().withSize(knob->getWidth() * 10, knob->getHeight() * 10))
            << knob->getHelpText();
        // Only some knobs carry a mask; a masked knob's mask covers exactly the knob's own area,
        // one mask pixel per knob pixel.
        if (look.mask.isValid())
        {
            EXPECT_EQ(look.mask.getBounds(), knob->getLocalBounds()) << knob->getHelpText();
        }
    }
}

TEST_F(EditorTest, MaskedKnobsLeaveTheBackgroundVisibleOutsideTheirMask)
{
    // In the editor's picture, a pixel the mask hides shows the background, not the sheet.
    processor->lidState = true;
    // The closed lid lies over the lower knobs; opening it and applying one tick uncovers them so
    // their pixels reach the snapshot.
    editor->timerCallback();
    const auto background = EditorPictures::load(EditorPictures::background);
    const auto shown = snapshot(*editor);
    for (FilmstripKnob* knob :
         {static_cast<FilmstripKnob*>(&editor->highPass), static_cast<FilmstripKnob*>(&editor->lowPass)})
    {
        const auto& mask = knob->getFilmstripLook().mask;
        // Mask coordinates are knob-local; adding the knob's position gives editor coordinates,
        // where the fixture's size draws the background pixel for pixel.
        const auto origin = knob->getPosition();
        int hidden = 0, showingBackground = 0;
        for (int y = 0; y < mask.getHeight(); ++y)
            for (int x = 0; x < mask.getWidth(); ++x)
                if (mask.getPixelAt(x, y).getAlpha() == 0)
                {
                    ++hidden;
                    // Exact colour equality, with no tolerance: any blend with the sheet counts as
                    // the sheet showing through.
                    showingBackground += shown.getPixelAt(origin.x + x, origin.y + y) ==
                                                 background.getPixelAt(origin.x + x, origin.y + y)
                                             ? 1
                                             : 0;
                }
        // Requiring at least one hidden pixel keeps a fully opaque mask from passing with zero of
        // zero.
        EXPECT_GT(hidden, 0);
        EXPECT_EQ(showingBackground, hidden) << knob->getHelpText();
    }
}

TEST_F(EditorTest, BendFaderPaintsTheProcessorsValue)
{
    auto& bend = editor->bend;
    const auto sheet = EditorPictures::load(EditorPictures::bendSheet);
    auto& shift = parameter(*processor, ParamIDs::shift);

    // A value the slider has not been told of (as a host may set it) still shows.
    for (const auto& [normalised, frame] : {std::pair{0.5f, 50}, {0.0f, 0}, {1.0f, 99}})
    {
        // setValue skips the host notification and any listener on the slider, so the fader has to
        // read the processor's value itself; 0, 0.5 and 1 map straight to frames 0, 50 and 99.
        shift.setValue(normalised);
        EXPECT_EQ(bend.currentFrame(), frame);
        EXPECT_EQ(differingPixels(snapshot(bend), sheet, tile(frame, 128, 533)), 0) << normalised;
    }
    // Frame 99 is at column 9 and row 9: 9 × 128 = 1152 and 9 × 533 = 4797.
    EXPECT_EQ(tile(99, 128, 533).getPosition(), juce::Point<int>(1152, 4797));
}

TEST_F(EditorTest, DraggingTurnsAKnobByItsFullRangeOver625PixelsAndDoubleClickResets)
{
    auto& knob = editor->chew;
    auto& chew = parameter(*processor, ParamIDs::chew);
    // Passing `start` as the mouse-down position makes each drag's distance count from the press
    // point.
    const juce::Point<float> start(20.0f, 300.0f);

    struct Drag
    {
        float right, up, expectedNormalised;
    };
    // 312.5 pixels right gives 0.5, half of 625, so the turn is linear; 300 right with 300 down
    // leaves the value at 0.
    for (const auto& drag : {Drag{625.0f, 0.0f, 1.0f}, Drag{0.0f, 625.0f, 1.0f}, Drag{300.0f, -300.0f, 0.0f},
                             Drag{312.5f, 0.0f, 0.5f}})
    {
        // Each drag starts from the minimum, so the expected value is that drag's contribution
        // alone.
        chew.setValueNotifyingHost(0.0f);
        knob.mouseDown(mouseAt(knob, start, 1, juce::ModifierKeys::leftButtonModifier, start));
        // The cursor is hidden while the knob is held and restored to the default after release.
        EXPECT_EQ(knob.getMouseCursor(), juce::MouseCursor(juce::MouseCursor::NoCursor));
        // Screen y grows downward, so an upward drag is a negative y offset.
        knob.mouseDrag(mouseAt(knob, start + juce::Point<float>(drag.right, -drag.up), 1,
                               juce::ModifierKeys::leftButtonModifier, start));
        knob.mouseUp(mouseAt(knob, start + juce::Point<float>(drag.right, -drag.up), 1, {}, start));
        EXPECT_FLOAT_EQ(chew.getValue(), drag.expectedNormalised)
            << drag.right << " right, " << drag.up << " up";
        EXPECT_EQ(knob.getMouseCursor(), juce::MouseCursor());
    }

    // A two-click event resets the parameter to its default value.
    knob.mouseDoubleClick(mouseAt(knob, start, 2));
    EXPECT_FLOAT_EQ(chew.getValue(), chew.getDefaultValue());
}

TEST_F(EditorTest, WidgetsCarryTheirHelpTexts)
{
    auto& e = *editor;
    auto& s = e.sideView;
    const std::pair<juce::Component*, const char*> expected[] = {
        {&e.chew, "Chew amount"},
        {&e.warp, "Depth: Chew intensity"},
        {&e.bend, "Bend: Pitch control"},
        {&e.drive, "Drive: Tape saturation"},
        {&e.drops, "Drops: Random audio drops"},
        {&e.azimuth, "Azimuth: Playhead angle"},
        {&e.bias, "Bias tape adjustment"},
        {&e.highPass, "High-Pass Filter"},
        {&e.tone, "Tone"},
        {&e.lowPass, "Low-Pass Filter"},
        {&e.mix, "Global Mix"},
        {&e.input, "Tape Input"},
        {&e.output, "Tape Output"},
        {&e.magnetosis, "Magnetosis: Broken capstan"},
        {&e.phase, "Phase"},
        {&e.speaker, "Speaker"},
        {&e.play, "Play"},
        {&e.stop, "Stop"},
        {&e.sideButton, "Advanced Chew Controls"},
        {&s.backButton, "Top View"},
        {&s.speed, "Speed freq: Chew Speed"},
        {&s.randomFrequency, "Randomness Frequency"},
        {&s.randomHold, "Randomness Hold"},
        {&s.randomDepth, "Randomness Depth"},
        {&s.modulationFrequency, "AM Frequency"},
        {&s.modulationDepth, "AM Depth"},
    };
    for (const auto& [component, text] : expected)
        EXPECT_EQ(component->getHelpText(), juce::String(text));
}

TEST_F(EditorTest, EnteringAndLeavingAWidgetSendsItsHelpTextThenAnEmptyText)
{
    // Constructing the log first drains messages left over from earlier tests before it starts
    // listening.
    HelpTextLog log(*processor);
    auto& knob = editor->tone;
    // Zero clicks and no modifiers make these pure hover events.
    knob.mouseEnter(mouseAt(knob, {5.0f, 5.0f}, 0, {}));
    knob.mouseExit(mouseAt(knob, {-5.0f, -5.0f}, 0, {}));
    auto& button = editor->phase;
    button.mouseEnter(mouseAt(button, {5.0f, 5.0f}, 0, {}));
    button.mouseExit(mouseAt(button, {-5.0f, -5.0f}, 0, {}));
    // Both the enter and the exit reach the log, in order, each exit sending an empty string.
    EXPECT_EQ(log.collect(), juce::StringArray({"Tone", "", "Phase", ""}));
}

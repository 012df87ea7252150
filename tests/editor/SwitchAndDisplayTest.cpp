// Switches, indicator lights, the VU meter and the reels: what each draws for the processor's
// values, and how the play and stop buttons share STOP.
#include "EditorFixture.h"

using namespace editor_testing;

namespace
{
// Whether the switch draws its picture (through its mask), or nothing at all.
bool drawsPicture(ImageSwitch& button, const char* pictureName, const char* maskName)
{
    // snapshot renders the switch as it stands; a blank image means nothing was drawn in this
    // state, so the picture check is skipped and false is returned.
    const auto shown = snapshot(button);
    if (isBlank(shown))
        return false;
    const auto picture = EditorPictures::load(pictureName);
    // Only the play and stop cases name a mask; the others pass an empty juce::Image to
    // differingPixels.
    const auto mask = maskName != nullptr ? EditorPictures::load(maskName) : juce::Image();
    // The comparison spans the whole picture's bounds. A drawn but wrong picture fails here with
    // the picture's name, while the function still returns true, so the caller's drawn flag only
    // tells drawn from blank.
    EXPECT_EQ(differingPixels(shown, picture, picture.getBounds(), mask), 0) << pictureName;
    return true;
}

void clickAndWait(juce::Button& button)
{
    button.triggerClick();
    // triggerClick posts the click rather than running it at once; 20 ms of the message loop lets
    // it reach the button before the caller reads STOP.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
}
} // namespace

TEST_F(EditorTest, SwitchesDrawTheirPictureOnlyInTheirActiveState)
{
    auto& e = *editor;
    struct Case
    {
        ImageSwitch* button;
        const char *id, *picture, *mask;
        float value;
        bool drawn;
    };
    // Cases run in order on one shared editor. Play and stop both read STOP: at 0 play draws and
    // stop is blank, at 1 the reverse.
    const Case cases[] = {
        {&e.magnetosis, ParamIDs::magnetosis, EditorPictures::magnetosisSwitch, nullptr, 0.0f, false},
        {&e.magnetosis, ParamIDs::magnetosis, EditorPictures::magnetosisSwitch, nullptr, 1.0f, true},
        {&e.phase, ParamIDs::phase, EditorPictures::phaseSwitch, nullptr, 1.0f, true},
        {&e.speaker, ParamIDs::speaker, EditorPictures::speakerSwitch, nullptr, 0.0f, false},
        {&e.speaker, ParamIDs::speaker, EditorPictures::speakerSwitch, nullptr, 1.0f, true},
        {&e.play, ParamIDs::stop, EditorPictures::playButton, EditorPictures::playMask, 0.0f, true},
        {&e.stop, ParamIDs::stop, EditorPictures::stopButton, EditorPictures::stopMask, 0.0f, false},
        {&e.play, ParamIDs::stop, EditorPictures::playButton, EditorPictures::playMask, 1.0f, false},
        {&e.stop, ParamIDs::stop, EditorPictures::stopButton, EditorPictures::stopMask, 1.0f, true},
        {&e.sideView.stereo, ParamIDs::stereo, EditorPictures::stereoSwitch, nullptr, 0.0f, false},
        {&e.sideView.stereo, ParamIDs::stereo, EditorPictures::stereoSwitch, nullptr, 1.0f, true},
    };
    for (const auto& c : cases)
    {
        // Each case sets its own value first, so what an earlier case left behind does not decide
        // the outcome.
        setPlain(*processor, c.id, c.value);
        EXPECT_EQ(drawsPicture(*c.button, c.picture, c.mask), c.drawn) << c.id << " = " << c.value;
    }
}

TEST_F(EditorTest, PlayAndStopButtonsDriveStop)
{
    auto& stop = parameter(*processor, ParamIDs::stop);
    // Clicking play sets STOP's normalised value to 1, after which play hides its picture and stop
    // shows its own.
    clickAndWait(editor->play);
    EXPECT_EQ(stop.getValue(), 1.0f);
    EXPECT_FALSE(editor->play.showsPicture());
    EXPECT_TRUE(editor->stop.showsPicture());
    // Clicking stop brings STOP back to 0 and the two pictures swap again.
    clickAndWait(editor->stop);
    EXPECT_EQ(stop.getValue(), 0.0f);
    EXPECT_TRUE(editor->play.showsPicture());
    EXPECT_FALSE(editor->stop.showsPicture());
}

TEST_F(EditorTest, HoveringASwitchChangesNoState)
{
    auto& button = editor->magnetosis;
    int stateChanges = 0;
    // The editor's own callback is kept and put back at the end, so later tests on the fixture get
    // the button as the editor built it.
    const auto editorCallback = button.onStateChange;
    button.onStateChange = [&] { ++stateChanges; };
    // With the counting callback in place, entering at (5, 5) and leaving to (-5, -5) would be
    // counted if hovering changed the button's state.
    button.mouseEnter(mouseAt(button, {5.0f, 5.0f}, 0, {}));
    EXPECT_EQ(button.getState(), juce::Button::buttonNormal);
    button.mouseExit(mouseAt(button, {-5.0f, -5.0f}, 0, {}));
    EXPECT_EQ(stateChanges, 0);
    button.onStateChange = editorCallback;
}

TEST_F(EditorTest, StereoSwitchNamesItsMode)
{
    // Built with STEREO on: the construction texts carry "Chew" until the first change.
    auto& stereo = editor->sideView.stereo;
    // Built while STEREO is on, this second switch shows its construction text with "Chew". It is
    // destroyed before the log exists.
    auto fresh = std::make_unique<MISMSwitchSide>(*processor->parameters, *processor);
    EXPECT_EQ(fresh->getHelpText(), "MISM: Chew Mismatched Stereo");
    fresh.reset();

    // Only texts sent after this point are collected.
    HelpTextLog log(*processor);
    // At 0 the text names standard stereo; at 1 it names mismatched stereo without "Chew".
    setPlain(*processor, ParamIDs::stereo, 0.0f);
    EXPECT_EQ(stereo.getHelpText(), "STRD: Standard Stereo");
    setPlain(*processor, ParamIDs::stereo, 1.0f);
    EXPECT_EQ(stereo.getHelpText(), "MISM: Mismatched Stereo");
    // The mouse is elsewhere: the new texts are not sent.
    EXPECT_EQ(log.collect(), juce::StringArray());
}

TEST_F(EditorTest, LightsFollowTheirParameters)
{
    auto& e = *editor;
    struct Case
    {
        const char* id;
        float value;
        IndicatorLight* light;
        bool lit;
    };
    // Shift lights the bend light past a threshold on either side: ±0.02 leaves it dark, ±0.03
    // lights it.
    const Case cases[] = {
        {ParamIDs::phase, 0.0f, &e.phaseLight, false},      {ParamIDs::phase, 1.0f, &e.phaseLight, true},
        {ParamIDs::magnetosis, 0.0f, &e.glideLight, false}, {ParamIDs::magnetosis, 1.0f, &e.glideLight, true},
        {ParamIDs::shift, 0.0f, &e.bendLight, false},       {ParamIDs::shift, 0.02f, &e.bendLight, false},
        {ParamIDs::shift, -0.02f, &e.bendLight, false},     {ParamIDs::shift, 0.03f, &e.bendLight, true},
        {ParamIDs::shift, -0.03f, &e.bendLight, true},
    };
    for (const auto& c : cases)
    {
        setPlain(*processor, c.id, c.value);
        EXPECT_EQ(c.light->isLit(), c.lit) << c.id << " = " << c.value;
        // Both the lit flag and the drawing are checked, so an unlit light must snapshot blank and
        // a lit one must not.
        EXPECT_EQ(!isBlank(snapshot(*c.light)), c.lit) << c.id << " = " << c.value;
    }

    // The chew and depth labels need both faders above zero.
    for (const auto& [chew, depth, lit] :
         {std::tuple{0.0f, 50.0f, false}, {50.0f, 0.0f, false}, {1.0f, 1.0f, true}})
    {
        // Each pair leaves one fader at zero in turn; 1 and 1 is enough to light both lights.
        setPlain(*processor, ParamIDs::chew, chew);
        setPlain(*processor, ParamIDs::depth, depth);
        EXPECT_EQ(e.chewLight.isLit(), lit);
        EXPECT_EQ(e.wrapLight.isLit(), lit);
        // Only the wrap light's drawing is compared here; the chew light is checked by its flag
        // alone.
        EXPECT_EQ(!isBlank(snapshot(e.wrapLight)), lit);
    }
}

TEST_F(EditorTest, MeterShowsTheFrameOfThePublishedLevel)
{
    // Before the first block the processor publishes the meter's floor: the meter rests.
    {
        // A processor that has not processed a block yet publishes only the floor level, so the
        // meter rests on frame 0.
        PluginProcessor fresh;
        LevelMeter meter(fresh);
        EXPECT_EQ(meter.currentFrame(), 0);
    }

    // The meter reads its level from this shared zone of the tape stop's zone map 0. The ASSERT
    // ends the test if the zone is missing, before the stores below.
    auto* level = processor->graph.tapeStop.getZoneMap(0).getSharedZone(TapeStopZones::meter);
    ASSERT_NE(level, nullptr);
    const auto sheet = EditorPictures::load(EditorPictures::meter);
    // Mapping from level to frame: -50 and -42 dB rest on 0, -17 gives 50, 0 gives 84, 8 and 20
    // both stop at 99, and NaN falls back to 0.
    for (const auto& [db, frame] : {std::pair{-50.0f, 0},
                                    {-42.0f, 0},
                                    {-17.0f, 50},
                                    {0.0f, 84},
                                    {8.0f, 99},
                                    {20.0f, 99},
                                    {std::numeric_limits<float>::quiet_NaN(), 0}})
    {
        level->store(db);
        EXPECT_EQ(editor->meter.currentFrame(), frame) << db;
        // The drawing must match frame's tile of the sheet exactly, with tiles 145 by 63.
        EXPECT_EQ(differingPixels(snapshot(editor->meter), sheet, EditorPictures::tile(frame, 145, 63)), 0)
            << db;
    }
    // Storing the floor again leaves the shared level as a fresh processor publishes it, for later
    // tests on the same processor.
    level->store(dspTS::meterFloorDb);
}

TEST_F(EditorTest, ReelsTurnBackwardsOnlyWhileTheHostPlaysAndStopIsOnPlay)
{
    const auto sheet = EditorPictures::load(EditorPictures::reelLeft);
    // A reel of its own at 81 by 84, the size of a tile in the reel sheet. It starts on its last
    // frame, 99.
    Motor1 reel(*processor);
    reel.setSize(81, 84);
    EXPECT_EQ(reel.currentFrame(), 99);

    // step leaves the frame alone while the host is stopped.
    processor->hostPlaying = false;
    reel.step();
    EXPECT_EQ(reel.currentFrame(), 99);

    // The host plays, but STOP at 1 still holds the reel still.
    processor->hostPlaying = true;
    setPlain(*processor, ParamIDs::stop, 1.0f);
    reel.step();
    EXPECT_EQ(reel.currentFrame(), 99);

    setPlain(*processor, ParamIDs::stop, 0.0f);
    reel.step();
    // With both conditions met, one step turns one frame backwards, 99 to 98.
    EXPECT_EQ(reel.currentFrame(), 98);
    EXPECT_EQ(differingPixels(snapshot(reel), sheet, EditorPictures::tile(98, 81, 84)), 0);
    // 98 more steps reach frame 0, and the next step wraps round to 99.
    for (int i = 0; i < 98; ++i)
        reel.step();
    EXPECT_EQ(reel.currentFrame(), 0);
    reel.step();
    EXPECT_EQ(reel.currentFrame(), 99);
    // hostPlaying is put back, so later tests on the shared processor start with the host stopped.
    processor->hostPlaying = false;
}

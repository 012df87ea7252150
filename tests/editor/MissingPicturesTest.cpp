// A build whose resource table lacks the pictures shows blank controls and never crashes.
#include "EditorFixture.h"

using namespace editor_testing;

namespace
{
// Reports every resource name as missing: size zero and no data.
const char* noPictures(const char*, int& size)
{
    size = 0;
    return nullptr;
}

struct ScopedLookup
{
    // setResourceLookup returns the lookup it replaces; the destructor puts it back so later tests
    // load pictures again.
    explicit ScopedLookup(EditorPictures::ResourceLookup lookup)
        : previous(EditorPictures::setResourceLookup(lookup))
    {
    }
    ~ScopedLookup() { EditorPictures::setResourceLookup(previous); }
    EditorPictures::ResourceLookup previous;
};
} // namespace

TEST(EditorPictures, NamesTheTableDoesNotHoldGiveInvalidPictures)
{
    EXPECT_FALSE(EditorPictures::load("no_such_picture_png").isValid());
    // An unknown name and a null name both give an invalid image instead of failing.
    EXPECT_FALSE(EditorPictures::load(nullptr).isValid());
    EXPECT_TRUE(EditorPictures::load(EditorPictures::background).isValid());
}

TEST(EditorPictures, AnEditorWithoutPicturesDrawsBlankControls)
{
    ScopedLookup lookup(&noPictures);
    PluginProcessor processor;
    // sideOpen is read when the editor is built; lidState set afterwards takes effect on the next
    // tick.
    processor.sideOpen = true;
    PluginEditor editor(processor);
    processor.lidState = true;
    editor.timerCallback();
    // Stop and phase are switched on so their controls would draw their active pictures if any
    // loaded.
    setPlain(processor, ParamIDs::stop, 1.0f);
    setPlain(processor, ParamIDs::phase, 1.0f);

    for (juce::Component* control : std::initializer_list<juce::Component*>{
             &editor.highPass, &editor.lowPass, &editor.chew, &editor.bend, &editor.stop, &editor.phaseLight,
             &editor.meter, &editor.leftReel, &editor.lidOff, &editor.sideView.randomDepth,
             &editor.sideView.stereo})
        EXPECT_TRUE(isBlank(snapshot(*control))) << control->getBounds().toString();

    // The whole window paints; only the side view's value labels draw something of their own.
    editor.sideView.setVisible(false);
    EXPECT_TRUE(isBlank(snapshot(editor)));
    editor.sideView.setVisible(true);
    // Changing speed is expected to make a value label draw, so the whole snapshot stops being
    // blank.
    setPlain(processor, ParamIDs::speed, 3.0f);
    EXPECT_FALSE(isBlank(snapshot(editor)));
}

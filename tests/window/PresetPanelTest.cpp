/*
 * Tests the header's preset panel and label against a real processor whose shell folder starts
 * empty. PanelFixture opens a window and holds references into it. Its helpers save the current
 * state as a user preset, set parameters in plain units and let the label catch up. The tests
 * cover the label's name, star and font, when a preset file is read again, paths that could block
 * or exhaust a read, the preset menu's ids, arrow stepping through QVPresetRing, the favourite
 * heart and saving outside the user folder.
 */
#include "WindowTestUtils.h"
#include "../shell/ShellTestUtils.h"
#include "QVFonts.h"
#include "QVPresetRing.h"
#include <sys/stat.h>

using windowtest::pump;
using windowtest::WindowFixture;

namespace
{
struct PanelFixture : WindowFixture
{
    // Members initialise in declaration order, so window must stay declared before panel and
    // label, which refer into it.
    PanelFixture()
        : window(open()), panel(*window->shellComponent.header.presetPanel), label(panel.presetLabel)
    {
    }

    juce::File userFolder() const { return label.presetManager.userFolder; }
    // A preset file of the current state under the user folder.
    juce::File savePreset(const juce::String& name)
    {
        const auto file = userFolder().getChildFile(name + ".preset");
        // copyState takes the current parameter values; the name is set on that copy before it is
        // written.
        auto state = processor->parameters->copyState();
        state.setProperty("presetName", name, nullptr);
        EXPECT_TRUE(QVPresetManager::writePresetFile(state, file));
        return file;
    }
    void set(const char* id, float plain)
    {
        auto* p = processor->parameters->getParameter(id);
        // convertTo0to1 maps the plain value through the parameter's range, so callers pass values
        // in the parameter's own units, such as CHEW 90.
        p->setValueNotifyingHost(p->convertTo0to1(plain));
    }
    // Lets the label see what changed (the parameter tree reaches it on the message thread).
    void settle()
    {
        pump();
        // Calls the label's update directly after the pump, so checks do not depend on when the
        // label would run it itself.
        label.updatePresetLabel();
    }
    // Factory presets appear as "$FACTORY/Name.preset" and user presets as full file paths.
    juce::String path() const { return processor->presetPath.toString(); }

    std::unique_ptr<QVAudioProcessorEditor> window;
    QVPresetPanel& panel;
    PresetLabel& label;
};

bool isItalic(const PresetLabel& label)
{
    // Compares typeface pointers: the style this test calls italic is the Inter Light typeface.
    return label.getFont().getTypefacePtr() == QVFonts::interLight();
}

// Every item of a menu and its sub-menus: id, text and enabled flag, depth first.
struct MenuEntry
{
    int id;
    juce::String text;
    bool enabled;
};
std::vector<MenuEntry> entriesOf(const juce::PopupMenu& menu)
{
    std::vector<MenuEntry> entries;
    // The true argument makes the iterator descend into sub-menus such as User and Favourites.
    for (juce::PopupMenu::MenuItemIterator it(menu, true); it.next();)
    {
        const auto& item = it.getItem();
        if (!item.isSeparator)
            entries.push_back({item.itemID, item.text, item.isEnabled});
    }
    return entries;
}
const MenuEntry* find(const std::vector<MenuEntry>& entries, const juce::String& text)
{
    for (const auto& e : entries)
        if (e.text == text)
            return &e;
    // The pointer points into entries and dangles once that vector is reassigned.
    return nullptr;
}
} // namespace

TEST(PresetPanel, LaysOutHeartNameAndArrowsAtBaseSize)
{
    PanelFixture f;
    // The label spans 93 to 525, between the heart's right edge at 67 and the arrows at 538.
    EXPECT_EQ(f.panel.getBounds().getWidth(), 618);
    EXPECT_EQ(f.panel.favouriteButton.getBounds(), juce::Rectangle<int>(13, 13, 54, 35));
    EXPECT_EQ(f.panel.arrowUp.getBounds(), juce::Rectangle<int>(538, 0, 80, 28));
    EXPECT_EQ(f.panel.arrowDown.getBounds(), juce::Rectangle<int>(538, 34, 80, 27));
    EXPECT_EQ(f.label.getBounds(), juce::Rectangle<int>(93, 0, 432, 61));
    EXPECT_NEAR(f.label.nameFont.getHeight(), 38.125f, 1e-4f);
}

TEST(PresetLabel, ShowsNoPresetThenTheNameAndMarksChangesWithAStar)
{
    PanelFixture f;
    EXPECT_EQ(f.label.getText(), "No Preset Loaded");
    EXPECT_TRUE(isItalic(f.label));
    EXPECT_FALSE(f.panel.favouriteButton.isEnabled()) << "no preset, nothing to mark";
    EXPECT_FALSE(f.label.canSavePreset());

    f.label.handleMenuResult(1); // factory "Default"
    pump();
    EXPECT_EQ(f.path(), "$FACTORY/Default.preset");
    EXPECT_EQ(f.label.getText(), "Default");
    EXPECT_FALSE(isItalic(f.label));
    EXPECT_TRUE(f.panel.favouriteButton.isEnabled());

    f.set("CHEW", 90.0f); // the preset holds 65
    // Parameter changes reach the label through the tree on the message thread.
    for (int i = 0; i < 40 && f.label.getText() != "*Default"; ++i)
        pump(25);
    // The wait allows up to 40 pumps of 25 ms, about one second, for the star to appear.
    EXPECT_EQ(f.label.getText(), "*Default");
    EXPECT_TRUE(isItalic(f.label));
    EXPECT_FALSE(f.label.canSavePreset()) << "a factory preset is never overwritten";

    // Setting the preset's own value back removes the star, so the label compares values rather
    // than tracking whether anything changed.
    f.set("CHEW", 65.0f);
    f.settle();
    EXPECT_EQ(f.label.getText(), "Default");
}

// The tree tells the label of each value its timer writes; the label updates once, on the message
// thread, for all the changes that came in since.
TEST(PresetLabel, UpdatesOnceOnTheMessageThreadForManyChanges)
{
    PanelFixture f;
    f.label.handleMenuResult(1); // factory "Default"
    pump();
    int updates = 0;
    // The original callback is kept and chained, so the panel still reacts while updates are
    // counted.
    const auto panelUpdate = f.label.onPresetUpdated;
    f.label.onPresetUpdated = [&]
    {
        ++updates;
        panelUpdate();
    };

    for (const auto* id : {"CHEW", "DEPTH", "DRIVE", "HP", "LP", "MIX", "INPUT", "OUTPUT"})
        f.set(id, 12.0f);
    f.processor->parameters->copyState(); // writes all eight values into the tree
    EXPECT_EQ(updates, 0) << "nothing is done inside the tree's notification";
    pump();
    // One pump delivers a single update for all eight changes.
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(f.label.getText(), "*Default");
}

TEST(PresetLabel, AValueMissingFromThePresetCountsAsItsDefault)
{
    PanelFixture f;
    auto file = f.savePreset("Sparse");
    auto xml = juce::parseXML(file);
    // With CHEW's value removed, the label must take CHEW's default, so the freshly loaded preset
    // shows no star.
    for (auto* param : xml->getChildIterator())
        if (param->getStringAttribute("id") == "CHEW")
            param->removeAttribute("value");
    ASSERT_TRUE(QVPresetManager::writePresetFile(juce::ValueTree::fromXml(*xml), file));

    f.label.loadChosenFile(file);
    f.settle();
    EXPECT_EQ(f.label.getText(), "Sparse");

    f.set("CHEW", 20.0f); // the default is 65
    f.settle();
    EXPECT_EQ(f.label.getText(), "*Sparse");
    EXPECT_TRUE(f.label.canSavePreset());
    f.label.handleMenuResult(PresetLabel::saveId);
    // Saving writes the current values, so the star goes without a pump.
    EXPECT_EQ(f.label.getText(), "Sparse");
}

TEST(PresetLabel, ReadsThePresetFileOnlyWhenItChanged)
{
    PanelFixture f;
    const auto file = f.savePreset("Cached");
    f.label.loadChosenFile(file);
    f.settle();
    ASSERT_EQ(f.label.getText(), "Cached");
    const auto modified = file.getLastModificationTime();

    // Same size and time: the file is not read again, whatever it now holds.
    auto text = file.loadFileAsString();
    // Adding one character to DRIVE's value and removing one from another attribute leaves the
    // byte count the same, as the size assertion confirms.
    const auto changed = text.replaceFirstOccurrenceOf("id=\"DRIVE\" value=\"", "id=\"DRIVE\" value=\"9");
    ASSERT_NE(changed, text);
    file.replaceWithText(
        changed.replaceFirstOccurrenceOf("companyName=\"Quorvane\"", "companyName=\"Quorvan\""), false, false,
        nullptr);
    ASSERT_EQ(file.getSize(), (juce::int64)text.getNumBytesAsUTF8());
    // With the old time restored, size and time both match, so the label keeps its cached
    // reference and sees no change.
    file.setLastModificationTime(modified);
    f.settle();
    EXPECT_EQ(f.label.getText(), "Cached");

    // A new modification time: read again.
    file.setLastModificationTime(modified + juce::RelativeTime::seconds(2));
    f.settle();
    EXPECT_EQ(f.label.getText(), "*Cached");
}

TEST(PresetLabel, AHostilePresetPathInTheHostStateNeitherHangsNorIsRead)
{
    shelltest::TempFolder temp;
    const auto fifo = temp.getFile().getChildFile("pipe.preset");
    // mkfifo makes a named pipe with owner read and write; opening it for reading blocks until a
    // writer appears.
    ASSERT_EQ(mkfifo(fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto huge = temp.getFile().getChildFile("huge.preset");
    {
        juce::FileOutputStream out(huge);
        // 3 << 30 = 3,221,225,472 bytes in, plus one byte, gives a file of that size whose gap
        // needs no disk space on file systems with sparse files.
        ASSERT_TRUE(out.setPosition((juce::int64)3 << 30)); // sparse: 3 GB that take no space
        out.writeByte(' ');
    }

    for (const auto& target : {fifo, huge})
    {
        WindowFixture f;
        juce::MemoryBlock chunk;
        // Takes the processor's host state, swaps in the path and name, and restores it as a host
        // would.
        f.processor->getStateInformation(chunk);
        auto xml = juce::AudioProcessor::getXmlFromBinary(chunk.getData(), (int)chunk.getSize());
        xml->setAttribute("presetPath", target.getFullPathName());
        xml->setAttribute("presetName", target.getFileNameWithoutExtension());
        juce::AudioProcessor::copyXmlToBinary(*xml, chunk);
        f.processor->setStateInformation(chunk.getData(), (int)chunk.getSize());

        auto window = f.open();
        pump();
        auto& label = window->shellComponent.header.presetPanel->presetLabel;
        // With no reference values read, nothing can match, so the name carries a star.
        EXPECT_EQ(label.getText(), "*" + target.getFileNameWithoutExtension()) << "no reference, so modified";
        EXPECT_FALSE(label.canSavePreset());
        label.buildPresetMenu();
    }
}

TEST(PresetMenu, HoldsFactoryUserAndFavouriteItemsUnderTheirIds)
{
    PanelFixture f;
    f.savePreset("a");
    f.savePreset("B");

    auto entries = entriesOf(f.label.buildPresetMenu());
    ASSERT_NE(find(entries, "Default"), nullptr);
    // Factory ids start at 1 and user ids at 30, after the 29 factory presets; the three actions
    // use -1 to -3.
    EXPECT_EQ(find(entries, "Default")->id, 1);
    EXPECT_EQ(find(entries, "a")->id, 30);
    EXPECT_EQ(find(entries, "B")->id, 31);
    EXPECT_EQ(find(entries, "Load Preset From...")->id, -1);
    EXPECT_EQ(find(entries, "Save Preset")->id, -2);
    EXPECT_FALSE(find(entries, "Save Preset")->enabled);
    EXPECT_EQ(find(entries, "Save Preset As...")->id, -3);
    EXPECT_TRUE(find(entries, "User")->enabled);
    EXPECT_EQ(find(entries, "Favourites"), nullptr) << "no favourites, no sub-menu";

    // Three favourites (marked with the heart) appear sorted with ids -6 to -4.
    f.label.handleMenuResult(30);
    windowtest::click(f.panel.favouriteButton);
    f.label.handleMenuResult(2);
    windowtest::click(f.panel.favouriteButton);
    f.label.handleMenuResult(31);
    windowtest::click(f.panel.favouriteButton);
    entries = entriesOf(f.label.buildPresetMenu());
    ASSERT_NE(find(entries, "Favourites"), nullptr);
    std::vector<int> favouriteIds;
    for (const auto& e : entries)
        if (e.id <= -4)
            favouriteIds.push_back(e.id);
    EXPECT_EQ(favouriteIds, (std::vector<int>{-6, -5, -4}));
    EXPECT_EQ(f.label.presetManager.favourites.size(), 3);
}

TEST(PresetArrows, StepThroughTheRingOrThroughTheFavouritesAfterOneWasChosen)
{
    using QVPresetRing::Position;
    // A Position pairs a factory flag with an index into that list.
    const auto factory = [](int i) { return std::optional<Position>(Position{true, i}); };
    const auto user = [](int i) { return std::optional<Position>(Position{false, i}); };
    const std::optional<Position> none;
    const struct
    {
        int f, u;
        std::optional<Position> from;
        bool forward;
        std::optional<Position> to;
    } ring[] = {
        {29, 0, factory(27), true, factory(28)},
        {29, 0, factory(28), true, factory(0)},
        {29, 0, factory(0), false, factory(28)},
        {29, 2, factory(28), true, user(0)},
        {29, 2, factory(0), false, user(1)},
        {29, 2, user(1), true, factory(0)},
        {29, 2, user(0), false, factory(28)},
        {29, 2, user(0), true, user(1)},
        {29, 2, none, true, user(0)},
        {29, 2, none, false, user(1)},
        {29, 0, none, true, factory(0)},
        {29, 0, none, false, factory(28)},
        {29, 2, user(5), true, user(0)},
        {0, 0, none, true, none},
    };
    // The rows trace one ring, factory presets then user presets. With 2 user presets, forward
    // from factory 28 goes to user 0 and forward from user 1 wraps to factory 0. With no position,
    // stepping starts at the first or last user preset if any, else at a factory preset. User 5 is
    // out of range and restarts at user 0.
    for (const auto& c : ring)
        EXPECT_EQ(QVPresetRing::step(c.f, c.u, c.from, c.forward), c.to)
            << c.f << " factory, " << c.u << " user, forward " << c.forward;

    PanelFixture f;
    const auto a = f.savePreset("a");
    const auto b = f.savePreset("b");
    f.label.buildPresetMenu();
    // Down steps from the last factory preset into a and b, then wraps to Default; up goes back to
    // b.
    f.label.handleMenuResult(29); // the last factory preset
    windowtest::click(f.panel.arrowDown);
    EXPECT_EQ(f.path(), a.getFullPathName());
    windowtest::click(f.panel.arrowDown);
    EXPECT_EQ(f.path(), b.getFullPathName());
    windowtest::click(f.panel.arrowDown);
    EXPECT_EQ(f.path(), "$FACTORY/Default.preset");
    windowtest::click(f.panel.arrowUp);
    EXPECT_EQ(f.path(), b.getFullPathName());

    // Favourites: b and factory 3 marked; chosen from the menu, the arrows stay among them.
    windowtest::click(f.panel.favouriteButton);
    f.label.handleMenuResult(4);
    windowtest::click(f.panel.favouriteButton);
    const auto favouriteFactory = f.path();
    f.label.buildPresetMenu();
    // -4 is the last of the two favourites, -5 and -4; choosing it sets fromFavourites, which
    // keeps the arrows among favourites.
    f.label.handleMenuResult(-4); // the last favourite
    EXPECT_TRUE(f.label.fromFavourites);
    const auto last = f.path();
    windowtest::click(f.panel.arrowDown);
    const auto first = f.path();
    EXPECT_NE(first, last);
    windowtest::click(f.panel.arrowDown);
    EXPECT_EQ(f.path(), last) << "wraps around the two favourites";
    // Either order passes, since the test does not fix how favourites are sorted.
    EXPECT_TRUE((first == favouriteFactory && last == b.getFullPathName()) ||
                (first == b.getFullPathName() && last == favouriteFactory));

    f.label.handleMenuResult(1);
    EXPECT_FALSE(f.label.fromFavourites);
}

TEST(FavouriteHeart, MarksTheCurrentPresetOnceAndFollowsIt)
{
    PanelFixture f;
    // RecordingNotifier collects message boxes; the final check confirms none appeared.
    shelltest::RecordingNotifier boxes;
    auto& heart = f.panel.favouriteButton;
    auto& favourites = f.processor->presetManager->favourites;

    windowtest::click(heart);
    EXPECT_TRUE(favourites.isEmpty()) << "the heart does nothing without a preset";

    f.label.handleMenuResult(1);
    pump();
    windowtest::click(heart);
    EXPECT_TRUE(heart.getToggleState());
    EXPECT_EQ(favourites, juce::StringArray{"$FACTORY/Default.preset"});

    // Another preset shows an empty heart; coming back shows it solid again.
    f.label.handleMenuResult(2);
    pump();
    EXPECT_FALSE(heart.getToggleState());
    f.label.handleMenuResult(1);
    pump();
    EXPECT_TRUE(heart.getToggleState());

    // A file edited by hand with the entry twice still gives one entry.
    favourites.clear();
    // Writes the favourites file by hand with one path twice, then reloads it.
    f.processor->presetManager->shellFolder.getChildFile("FavouritePresets.qv")
        .replaceWithText("[\"$FACTORY/Default.preset\", \"$FACTORY/Default.preset\"]");
    f.processor->presetManager->loadFavouritePresets();
    EXPECT_EQ(favourites, juce::StringArray{"$FACTORY/Default.preset"});
    windowtest::click(heart);
    // A single click removes the one entry, leaving no duplicate behind.
    EXPECT_TRUE(favourites.isEmpty());
    EXPECT_FALSE(heart.getToggleState());
    EXPECT_TRUE(boxes.titles.isEmpty());
}

TEST(PresetChoosers, SavingOutsideTheUserFolderWarnsAndStillWrites)
{
    PanelFixture f;
    shelltest::RecordingNotifier boxes;
    shelltest::TempFolder elsewhere;
    const auto outside = elsewhere.getFile().getChildFile("Mine.preset");

    f.label.saveChosenFile({});
    f.label.loadChosenFile({});
    EXPECT_TRUE(boxes.titles.isEmpty()) << "cancelled choosers do nothing";

    // A file outside the user folder is still written and becomes the current preset, and one
    // warning names its path.
    f.label.saveChosenFile(outside);
    EXPECT_EQ(boxes.titles, juce::StringArray{"Warning"});
    EXPECT_EQ(boxes.messages[0],
              "Custom presets will not be available unless saved in the \"User\" directory: \"" +
                  outside.getFullPathName() + "\"");
    EXPECT_TRUE(outside.existsAsFile());
    EXPECT_EQ(f.path(), outside.getFullPathName());

    f.label.saveChosenFile(f.userFolder().getChildFile("Inside.preset"));
    // Saving inside the user folder adds no second warning.
    EXPECT_EQ(boxes.titles.size(), 1);
    EXPECT_TRUE(f.userFolder().getChildFile("Inside.preset").existsAsFile());
}

/*
 * Exercises the preset manager on files in the folders PresetFixture provides. A load either
 * applies a file's values, name and path, or changes nothing and posts one notice. A refresh scans
 * a user folder into a sorted file list and a popup menu. A save writes the current state back to
 * the current file or to a new one. RecordingNotifier records the notice titles, messages and
 * questions the manager raises, and is built with the answer it gives. Damaged inputs target the
 * XML reader and the file system, including files that would hang or exhaust memory if read
 * blindly.
 */
#include "ShellTestUtils.h"
#include <unistd.h>

using shelltest::PresetFixture;
using shelltest::presetText;
using shelltest::RecordingNotifier;

namespace
{
juce::String repeated(const juce::String& s, int times)
{
    return juce::String::repeatedString(s, times);
}

// The framework's XML reader loops for ever on an instruction followed by text inside an element.
const char* const damagedPresetText =
    R"(<Parameters presetName="Pi"><PARAM id="CHEW" value="1"/><?x?>a</Parameters>)";

// Whether a load case must apply the file, or be refused with the earlier state intact.
enum class Outcome
{
    loads,
    refused
};
} // namespace

// Each case gets a fresh fixture at CHEW 10, MIX 50 and path "before", so a refusal can be checked
// against values no file holds.
TEST(PresetFiles, LoadingGivesTheStateOrARefusalThatChangesNothing)
{
    using Make = std::function<juce::File(PresetFixture&)>;
    // Defers writing until the case runs, so each file lands in that case's own fixture folder.
    const auto text = [](const juce::String& name, const juce::String& content) -> Make
    { return [=](PresetFixture& f) { return f.write(name, content); }; };

    // Missing, non-finite or overflowing values fall back to defaults, e.g. CHEW to 65. WARP from
    // the older form is ignored while CHEW still loads. The refused cases include an entity naming
    // /dev/zero, a 1,100,000-character comment, 200,000 unclosed elements and a base64-prefixed
    // attribute.
    const struct
    {
        const char* label;
        Make make;
        Outcome outcome;
        std::vector<std::pair<const char*, float>> expected; // values after a successful load
    } cases[] = {
        {"valid",
         text("Valid.preset", presetText("Valid", {{"CHEW", "12.0"}, {"DRIVE", "40.5"}})),
         Outcome::loads,
         {{"CHEW", 12.0f}, {"DRIVE", 40.5f}}},
        {"older form with WARP",
         text("Old.preset", presetText("Old", {{"CHEW", "33.0"}, {"WARP", "90.0"}})),
         Outcome::loads,
         {{"CHEW", 33.0f}}},
        {"missing values take the default",
         text("Gaps.preset", presetText("Gaps", {{"CHEW", nullptr}, {"MIX", "20.0"}})),
         Outcome::loads,
         {{"CHEW", 65.0f}, {"MIX", 20.0f}}},
        {"non-finite or overflowing values take the default",
         text("Nan.preset",
              presetText("Nan", {{"CHEW", "nan"}, {"DRIVE", "inf"}, {"HP", "-1e999"}, {"MIX", "2e99999"}})),
         Outcome::loads,
         {{"CHEW", 65.0f}, {"DRIVE", 69.23f}, {"HP", 122.3f}, {"MIX", 100.0f}}},
        {"not XML", text("Junk.preset", "this is no preset"), Outcome::refused, {}},
        {"wrong root",
         text("Root.preset", "<Other><PARAM id=\"CHEW\" value=\"1\"/></Other>"),
         Outcome::refused,
         {}},
        {"PARAM without id",
         text("NoId.preset", "<Parameters><PARAM value=\"1\"/></Parameters>"),
         Outcome::refused,
         {}},
        {"external entity",
         text("Dtd.preset",
              "<?xml version=\"1.0\"?>\n<!DOCTYPE Parameters [<!ENTITY e SYSTEM \"/dev/zero\">]>\n"
              "<Parameters presetName=\"&e;\"><PARAM id=\"CHEW\" value=\"1\"/></Parameters>"),
         Outcome::refused,
         {}},
        {"huge",
         text("Huge.preset", presetText("Huge", {{"CHEW", "1.0"}}) + "<!--" + repeated("x", 1100000) + "-->"),
         Outcome::refused,
         {}},
        {"deep nesting", text("Deep.preset", "<Parameters>" + repeated("<a>", 200000)), Outcome::refused, {}},
        {"an instruction followed by text inside the root",
         text("Pi.preset", damagedPresetText),
         Outcome::refused,
         {}},
        {"a binary attribute",
         text("Binary.preset", R"(<Parameters base64:n="-1.x"><PARAM id="CHEW" value="1"/></Parameters>)"),
         Outcome::refused,
         {}},
        {"bytes that are not UTF-8",
         [](PresetFixture& f)
         {
             // The file is written from raw bytes, so the text is not re-encoded on the way out.
             const auto file = f.userFolder().getChildFile("Latin.preset");
             auto bytes = presetText("Cafe", {{"CHEW", "1.0"}}).toStdString();
             // Puts the lone byte 0xE9 in place of the last letter of "Cafe". Since a quote
             // follows it, it cannot begin a valid UTF-8 sequence.
             bytes[bytes.find("Cafe") + 3] = '\xe9';
             file.replaceWithData(bytes.data(), bytes.size());
             return file;
         },
         Outcome::refused,
         {}},
        {"UTF-16 with its byte-order mark",
         [](PresetFixture& f)
         {
             const auto file = f.userFolder().getChildFile("Wide.preset");
             // The two true flags write UTF-16 with a byte-order mark, which the loader must
             // recognise and accept.
             file.replaceWithText(presetText("Wide", {{"CHEW", "12.0"}}), true, true, "\r\n");
             return file;
         },
         Outcome::loads,
         {{"CHEW", 12.0f}}},
        {"link to a device",
         [](PresetFixture& f)
         {
             auto link = f.userFolder().getChildFile("Zero.preset");
             // The link opens onto an endless stream of zero bytes, which the loader must refuse
             // rather than read.
             symlink("/dev/zero", link.getFullPathName().toRawUTF8());
             return link;
         },
         Outcome::refused,
         {}},
        {"folder",
         [](PresetFixture& f)
         {
             auto folder = f.userFolder().getChildFile("Folder.preset");
             // A folder with the preset extension must be refused as not a file.
             folder.createDirectory();
             return folder;
         },
         Outcome::refused,
         {}},
        {"missing file",
         [](PresetFixture& f) { return f.userFolder().getChildFile("Missing.preset"); },
         Outcome::refused,
         {}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        PresetFixture f;
        RecordingNotifier notes;
        f.set("CHEW", 10.0f);
        f.set("MIX", 50.0f);
        f.manager->presetPath = "before";
        const auto file = c.make(f);

        const bool loaded = f.manager->loadPreset(file);
        if (c.outcome == Outcome::loads)
        {
            EXPECT_TRUE(loaded);
            EXPECT_TRUE(notes.titles.isEmpty());
            EXPECT_EQ(f.manager->presetPath.toString(), file.getFullPathName());
            // The shown name and the tree's presetName property both follow the file name without
            // its extension.
            EXPECT_EQ(f.manager->presetName.toString(), file.getFileNameWithoutExtension());
            EXPECT_EQ(f.processor.parameters->state.getProperty("presetName").toString(),
                      file.getFileNameWithoutExtension());
            for (const auto& [id, value] : c.expected)
                EXPECT_NEAR(f.value(id), value, 0.01f) << id;
            // Right after a load the state matches the file, so it does not count as modified.
            EXPECT_FALSE(f.manager->isCurrentPresetModified());
        }
        else
        {
            EXPECT_FALSE(loaded);
            // A refusal posts exactly one notice with this title, and its message quotes the full
            // path.
            EXPECT_EQ(notes.titles, juce::StringArray("Unable to load preset"));
            EXPECT_TRUE(notes.messages[0].contains("\"" + file.getFullPathName() + "\""));
            // The earlier values and path survive, so a refused file never leaves a partial load.
            EXPECT_EQ(f.value("CHEW"), 10.0f);
            EXPECT_EQ(f.value("MIX"), 50.0f);
            EXPECT_EQ(f.manager->presetPath.toString(), "before");
        }
    }
}

// Fills one user folder with valid, damaged, differently cased and misnamed files, subfolders, an
// empty folder and two links, then checks what a single refresh lists.
TEST(PresetFiles, RefreshListsSortedPresetsAndSubFolders)
{
    PresetFixture f;
    const auto valid = presetText("a", {{"CHEW", "1.0"}});
    f.write("a.preset", valid);
    f.write("B.preset", presetText("B", {{"CHEW", "1.0"}}));
    // This file holds the text that hangs the XML reader. It must still be listed, and the end of
    // the test checks that its bytes are untouched.
    const auto bad = f.write("bad.preset", damagedPresetText);
    f.write("c/d.preset", presetText("d", {{"CHEW", "1.0"}}));
    // Neither x.PRESET nor y.xml shows up below, so only the lowercase .preset extension is
    // listed.
    f.write("x.PRESET", valid);
    f.write("y.xml", valid);
    f.userFolder().getChildFile("empty").createDirectory();
    // A linked folder pointing back up would nest the scan without end; one pointing elsewhere is
    // followed.
    symlink(f.userFolder().getFullPathName().toRawUTF8(),
            f.userFolder().getChildFile("c/loop").getFullPathName().toRawUTF8());
    const auto elsewhere = f.userFolder().getParentDirectory().getChildFile("elsewhere");
    // create() leaves e.preset empty, yet it is listed: the scan goes by name, not by content.
    ASSERT_TRUE(elsewhere.getChildFile("e.preset").create());
    symlink(elsewhere.getFullPathName().toRawUTF8(),
            f.userFolder().getChildFile("linked").getFullPathName().toRawUTF8());

    auto& m = *f.manager;
    // The test expects 6 for this folder, which matches the six top-level menu entries checked
    // below.
    const int next = m.refreshPresets(m.userFolder, m.userMenu, 0);
    EXPECT_EQ(next, 6);

    juce::StringArray names;
    // Paths relative to the folder show that the order ignores case (a, B, bad) and that the
    // looping link adds nothing under c.
    for (const auto& file : m.userPresets)
        names.add(file.getRelativePathFrom(m.userFolder));
    EXPECT_EQ(names,
              juce::StringArray({"a.preset", "B.preset", "bad.preset", "c/d.preset", "linked/e.preset"}));

    juce::StringArray items;
    for (juce::PopupMenu::MenuItemIterator it(m.userMenu); it.next();)
    {
        const auto& item = it.getItem();
        // Submenus show their item count and presets their menu ID, so one list checks names, IDs
        // and nesting.
        items.add(item.subMenu != nullptr ? item.text + "(" + juce::String(item.subMenu->getNumItems()) + ")"
                                          : item.text + "=" + juce::String(item.itemID));
    }
    // The empty folder still gets a submenu, with no items.
    EXPECT_EQ(items, juce::StringArray({"a=30", "B=31", "bad=32", "c(1)", "empty(0)", "linked(1)"}));
    EXPECT_EQ(bad.loadFileAsString(), damagedPresetText);

    // A processor starts with the damaged file among the user presets it lists.
    const auto userFolder = QVProcessor::location.getChildFile("Presets").getChildFile("User");
    ASSERT_TRUE(userFolder.createDirectory());
    const auto damaged = userFolder.getChildFile("damaged.preset");
    ASSERT_TRUE(bad.copyFileTo(damaged));
    {
        PluginProcessor processor;
        EXPECT_TRUE(processor.presetManager->userPresets.contains(damaged));
    }
    // The copy lies outside the fixture's folders, so the test removes it itself.
    damaged.deleteFile();
}

// A file whose presetName ("Old") differs from its file name ("Bass") is rewritten on refresh to
// carry "Bass". A file whose names match keeps its exact bytes.
TEST(PresetFiles, RefreshRewritesAPresetWhoseNameDiffersFromItsFile)
{
    PresetFixture f;
    const auto renamed = f.write("Bass.preset", presetText("Old", {{"CHEW", "5.0"}}));
    const auto same = f.write("Same.preset", presetText("Same", {{"CHEW", "5.0"}}));
    const auto sameBytes = same.loadFileAsString();

    f.manager->refreshPresets(f.manager->userFolder, f.manager->userMenu, 0);
    const auto text = renamed.loadFileAsString();
    EXPECT_TRUE(
        text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Parameters presetName=\"Bass\""));
    // Removing every CRLF leaves no LF, so the rewritten file uses CRLF line ends throughout.
    EXPECT_FALSE(text.replace("\r\n", "").contains("\n"));
    EXPECT_EQ(same.loadFileAsString(), sameBytes);
}

// savePresetAs gets a path with no extension and must add .preset, write the current values, and
// point both the manager and the processor at the new file.
TEST(PresetFiles, SaveAsWritesANewPresetFile)
{
    PresetFixture f;
    RecordingNotifier notes;
    f.set("CHEW", 42.0f);
    // The processor starts on a factory path so the test can see it replaced.
    f.processor.presetPath = "$FACTORY/Default.preset";
    f.manager->savePresetAs(f.userFolder().getChildFile("Mine"));

    const auto file = f.userFolder().getChildFile("Mine.preset");
    ASSERT_TRUE(file.existsAsFile()) << "the extension is added";
    const auto text = file.loadFileAsString();
    EXPECT_TRUE(
        text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Parameters presetName=\"Mine\""));
    // Only the name goes into the file; the path is kept by the manager and the processor.
    EXPECT_FALSE(text.contains("presetPath"));
    EXPECT_EQ(f.manager->presetPath.toString(), file.getFullPathName());
    EXPECT_EQ(f.processor.presetPath.toString(), file.getFullPathName());
    // The user list is refreshed after the save and holds only the new file, since the folder was
    // otherwise empty.
    EXPECT_EQ(f.manager->userPresets, juce::Array<juce::File>({file}));
    EXPECT_TRUE(notes.titles.isEmpty());

    // The saved file loads back to the saved values.
    f.set("CHEW", 1.0f);
    ASSERT_TRUE(f.manager->loadPreset(file));
    EXPECT_EQ(f.value("CHEW"), 42.0f);
}

TEST(PresetFiles, SaveAsOntoAnExistingFileAsksFirst)
{
    for (const bool replace : {false, true})
    {
        PresetFixture f;
        // The argument is the answer the notifier gives to the overwrite question.
        RecordingNotifier notes(replace);
        const auto existing = f.write("Taken.preset", presetText("Taken", {{"CHEW", "5.0"}}));
        const auto before = existing.loadFileAsString();
        f.set("CHEW", 77.0f);

        f.manager->savePresetAs(existing);
        EXPECT_EQ(notes.questions.size(), 1);
        if (replace)
        {
            EXPECT_NE(existing.loadFileAsString(), before);
            EXPECT_EQ(f.manager->presetPath.toString(), existing.getFullPathName());
        }
        else
        {
            EXPECT_EQ(existing.loadFileAsString(), before);
            // After a declined overwrite the manager's path stays empty, as it was before the
            // save.
            EXPECT_EQ(f.manager->presetPath.toString(), "");
        }
    }
}

TEST(PresetFiles, SaveFailuresAndSaveOnlyOverwritesPresets)
{
    PresetFixture f;
    RecordingNotifier notes;
    const auto blocker = f.write("file", "a file, not a folder");
    // No file can be made beneath a regular file, so the save fails with a notice.
    f.manager->savePresetAs(blocker.getChildFile("Inside.preset"));
    EXPECT_EQ(notes.titles, juce::StringArray("Unable to save preset"));

    // "Save" overwrites the current file only when it holds a preset.
    const auto notes2 = f.write("Notes.preset", "my notes");
    f.manager->presetPath = notes2.getFullPathName();
    // savePreset does not overwrite a file that fails to hold a preset, so the notes stay byte for
    // byte.
    f.manager->savePreset();
    EXPECT_EQ(notes2.loadFileAsString(), "my notes");

    const auto preset = f.write("Real.preset", presetText("Real", {{"CHEW", "5.0"}}));
    f.manager->presetPath = preset.getFullPathName();
    f.set("CHEW", 88.0f);
    // With the path on a real preset, savePreset overwrites it. Reloading after changing CHEW
    // proves the file took the value 88.
    f.manager->savePreset();
    f.set("CHEW", 1.0f);
    ASSERT_TRUE(f.manager->loadPreset(preset));
    EXPECT_EQ(f.value("CHEW"), 88.0f);

    // A preset loaded from a file with another extension is saved back to that file.
    const auto other = f.write("Other.xml", presetText("Other", {{"CHEW", "5.0"}}));
    ASSERT_TRUE(f.manager->loadPreset(other));
    f.set("CHEW", 77.0f);
    // The save goes back to the .xml file the preset came from, not to a new .preset.
    f.manager->savePreset();
    f.set("CHEW", 1.0f);
    ASSERT_TRUE(f.manager->loadPreset(other));
    EXPECT_EQ(f.value("CHEW"), 77.0f);
}

TEST(PresetFiles, NameFollowsStateReplacementAndCopiesShareThePath)
{
    PresetFixture f;
    // The copy shares presetName and presetPath with the original, so a load through one is seen
    // through the other.
    QVPresetManager copy(*f.manager);
    ASSERT_TRUE(f.manager->loadFactoryPreset(1));
    EXPECT_EQ(copy.presetName.toString(), "Born in 91");
    EXPECT_EQ(copy.presetPath.toString(), "$FACTORY/Born in 91.preset");
    EXPECT_EQ(copy.factory.names.size(), 29);

    // A host state restore replaces the tree; the name follows the restored tree.
    juce::MemoryBlock state;
    // State is captured with factory preset 1 loaded, then preset 0 is loaded, so the restore has
    // a different name to bring back.
    f.processor.getStateInformation(state);
    ASSERT_TRUE(f.manager->loadFactoryPreset(0));
    f.processor.setStateInformation(state.getData(), (int)state.getSize());
    // The restore replaces the parameter tree, and the name is read from the restored tree; the
    // copy follows too.
    EXPECT_EQ(f.manager->presetName.toString(), "Born in 91");
    EXPECT_EQ(copy.presetName.toString(), "Born in 91");
}

/*
 * Tests the favourites list a preset manager keeps as a JSON array file in its shell folder.
 * Reading drops entries that no longer resolve and sorts the rest, and it rewrites the file only
 * when something was dropped. A broken file empties the list, and the next change moves it aside
 * to a .bad sibling. Characters beyond the basic plane survive as escaped surrogate pairs, and
 * each toggle rereads the file so several instances keep each other's entries.
 */
#include "ShellTestUtils.h"

using shelltest::PresetFixture;
using shelltest::presetText;

namespace
{
// The tests read and write the same file the manager uses, so its bytes can be compared directly.
juce::File favouritesFile(const QVPresetManager& m)
{
    return m.shellFolder.getChildFile("FavouritePresets.qv");
}

void writeFavourites(const QVPresetManager& m, const juce::String& text)
{
    // Writes the text as given, with no byte order mark and no line-ending conversion.
    favouritesFile(m).replaceWithText(text, false, false, nullptr);
}
} // namespace

TEST(Favourites, ReadingKeepsSortedValidEntriesAndRewritesOnlyWhenSomethingWasDropped)
{
    PresetFixture f;
    auto& m = *f.manager;
    const auto b = f.write("b.preset", presetText("b", {{"CHEW", "1.0"}}));
    const auto p10 = f.write("Preset 10.preset", presetText("Preset 10", {{"CHEW", "1.0"}}));
    const auto p2 = f.write("Preset 2.preset", presetText("Preset 2", {{"CHEW", "1.0"}}));
    f.write("notes.txt", "not a preset");

    const auto entries = juce::JSON::toString(juce::var(juce::Array<juce::var>{
        b.getFullPathName(), "$FACTORY/You're hired.preset", p10.getFullPathName(), p2.getFullPathName()}));
    writeFavourites(m, entries);
    m.loadFavouritePresets();
    // The list is sorted in natural order ignoring case: b, Preset 2, Preset 10, then the factory
    // entry's name.
    EXPECT_EQ(m.favourites, shelltest::strings({b.getFullPathName(), p2.getFullPathName(),
                                                p10.getFullPathName(), "$FACTORY/You're hired.preset"}));
    // The file still holds the unsorted input, so sorting alone does not trigger a rewrite.
    EXPECT_EQ(favouritesFile(m).loadFileAsString(), entries) << "nothing dropped, nothing written";

    // Deleted files, unknown factory names, folders and non-strings go; any existing file stays.
    writeFavourites(m,
                    juce::JSON::toString(juce::var(juce::Array<juce::var>{
                        1, "x", "$FACTORY/Gone.preset", b.getFullPathName(), m.userFolder.getFullPathName(),
                        m.userFolder.getChildFile("notes.txt").getFullPathName(), juce::var(),
                        "$FACTORY/Default.preset"})));
    m.loadFavouritePresets();
    // notes.txt exists, so it stays even though it is not a preset; missing files, folders and
    // unknown factory names are what get dropped.
    const auto notes = m.userFolder.getChildFile("notes.txt").getFullPathName();
    EXPECT_EQ(m.favourites, shelltest::strings({b.getFullPathName(), "$FACTORY/Default.preset", notes}));
    // After a drop, the file is rewritten as indented JSON with CRLF line breaks, in the sorted
    // order.
    EXPECT_EQ(favouritesFile(m).loadFileAsString(), "[\r\n  \"" + b.getFullPathName() +
                                                        "\",\r\n  \"$FACTORY/Default.preset\",\r\n  \"" +
                                                        notes + "\"\r\n]");

    // When every entry is dropped, the file becomes an empty array.
    writeFavourites(m, "[1, \"x\"]");
    m.loadFavouritePresets();
    EXPECT_TRUE(m.favourites.isEmpty());
    EXPECT_EQ(favouritesFile(m).loadFileAsString(), "[]");
}

TEST(Favourites, BrokenFilesEmptyTheListAndAreKeptAsideOnTheNextChange)
{
    for (const juce::String broken :
         {juce::String("not json"), juce::String("{\"a\": 1}"), juce::String::repeatedString("[", 60000),
          juce::String::repeatedString(" ", 2 * 1024 * 1024),
          // Numbers and escapes the framework's parser would overflow on or store as no UTF-8.
          juce::String("[33333333333333333333333]"), juce::String("[1e6888888888]"),
          juce::String("[\"\\ud800\"]"),
          // Halves of a surrogate pair alone or in the wrong order.
          juce::String("[\"\\udfb8\"]"), juce::String("[\"\\ud83c x\"]"),
          juce::String("[\"\\udfb8\\ud83c\"]"), juce::String("[\"\\ud83c\\ud83c\"]")})
    {
        PresetFixture f;
        auto& m = *f.manager;
        writeFavourites(m, broken);
        // An entry added beforehand shows that a broken file clears the list rather than keeping
        // what was in memory.
        m.favourites.add("$FACTORY/Default.preset");
        m.loadFavouritePresets();
        EXPECT_TRUE(m.favourites.isEmpty());
        EXPECT_EQ(favouritesFile(m).loadFileAsString(), broken) << "reading leaves the file as it is";

        // Favouriting factory preset 3 is the next change. It moves the broken text aside to the
        // .bad file and writes a fresh file with one entry.
        ASSERT_TRUE(m.loadFactoryPreset(3));
        m.setCurrentPresetFavourite(true);
        EXPECT_EQ(favouritesFile(m).getSiblingFile("FavouritePresets.qv.bad").loadFileAsString(), broken);
        EXPECT_EQ(favouritesFile(m).loadFileAsString(), "[\r\n  \"$FACTORY/Cassette amp.preset\"\r\n]");
    }
}

TEST(Favourites, NamesBeyondTheBasicPlaneSurviveSavesRestartsAndFurtherChanges)
{
    PresetFixture f;
    auto& m = *f.manager;
    const juce::String guitar(juce::CharPointer_UTF8("\xf0\x9f\x8e\xb8")); // U+1F3B8
    const auto emoji = f.write("Lo-fi " + guitar + ".preset", presetText("Lo-fi", {{"CHEW", "1.0"}}));
    const auto inFolder = f.write(guitar + " takes/Plain.preset", presetText("Plain", {{"CHEW", "2.0"}}));
    const auto other = f.write("Other.preset", presetText("Other", {{"CHEW", "3.0"}}));

    // The file as every build writes it: the character escaped as a surrogate pair.
    const auto escaped = m.userFolder.getFullPathName() + "/Lo-fi \\ud83c\\udfb8.preset";
    writeFavourites(m, "[\r\n  \"" + escaped + "\"\r\n]");
    m.loadFavouritePresets();
    EXPECT_EQ(m.favourites, shelltest::strings({emoji.getFullPathName()}));
    EXPECT_EQ(favouritesFile(m).loadFileAsString(), "[\r\n  \"" + escaped + "\"\r\n]")
        << "nothing dropped, nothing written";

    for (const auto& file : {inFolder, other})
    {
        ASSERT_TRUE(m.loadPreset(file));
        m.setCurrentPresetFavourite(true);
    }
    const auto all =
        shelltest::strings({emoji.getFullPathName(), inFolder.getFullPathName(), other.getFullPathName()});
    EXPECT_EQ(m.favourites, all);

    // A restart reads every entry back, and another star keeps them.
    QVPresetManager restarted(*f.processor.parameters, f.processor.presetPath, f.shell.getFile());
    restarted.factory = m.factory;
    restarted.loadFavouritePresets();
    // Sorted by name: the Lo-fi and Other presets come before Plain, whatever folder each one is
    // in.
    EXPECT_EQ(restarted.favourites, shelltest::strings({emoji.getFullPathName(), other.getFullPathName(),
                                                        inFolder.getFullPathName()}));
    ASSERT_TRUE(restarted.loadFactoryPreset(0));
    restarted.setCurrentPresetFavourite(true);
    // Adding Default makes four entries, and the rewrite loses none of the three earlier ones.
    EXPECT_EQ(restarted.favourites.size(), 4);
    for (const auto& entry : all)
        EXPECT_TRUE(restarted.favourites.contains(entry)) << entry;
    // No .bad file means every read found the file well-formed, escaped surrogate pairs included.
    EXPECT_FALSE(favouritesFile(m).getSiblingFile("FavouritePresets.qv.bad").exists());
}

TEST(Favourites, ToggleRereadsTheFileSoInstancesKeepEachOthersFavourites)
{
    PresetFixture f;
    // A copy of the manager acts as a second instance sharing the same favourites file.
    QVPresetManager other(*f.manager);
    auto& m = *f.manager;
    m.loadFavouritePresets();
    other.loadFavouritePresets();

    ASSERT_TRUE(m.loadFactoryPreset(0));
    m.setCurrentPresetFavourite(true);
    EXPECT_TRUE(m.isFavouritePreset());

    const auto user = f.write("User one.preset", presetText("User one", {{"CHEW", "1.0"}}));
    ASSERT_TRUE(other.loadPreset(user));
    other.setCurrentPresetFavourite(true);
    EXPECT_EQ(other.favourites, shelltest::strings({"$FACTORY/Default.preset", user.getFullPathName()}));

    // Rereading picks up the user preset the other instance added after this one last wrote.
    m.loadFavouritePresets();
    EXPECT_EQ(m.favourites, shelltest::strings({"$FACTORY/Default.preset", user.getFullPathName()}));
    EXPECT_TRUE(m.isFavouritePreset()) << "the user preset is current in both";

    // Unstarring removes only the current preset, the user one, and keeps the Default entry.
    m.setCurrentPresetFavourite(false);
    EXPECT_EQ(m.favourites, shelltest::strings({"$FACTORY/Default.preset"}));

    // Nothing loaded: no empty entry is added.
    m.presetPath = juce::String();
    m.setCurrentPresetFavourite(true);
    EXPECT_EQ(m.favourites, shelltest::strings({"$FACTORY/Default.preset"}));
}

TEST(Favourites, SorterOrdersByNameNaturallyThenByPath)
{
    const auto compare = QVPresetManager::FavouritePresetsSorter::compareElements;
    // Natural order puts Preset 2 before Preset 10 regardless of folder. Names that differ only in
    // case fall back to comparing the paths.
    EXPECT_LT(compare("/x/Preset 2.preset", "/a/Preset 10.preset"), 0);
    EXPECT_LT(compare("$FACTORY/A.preset", "/z/b.preset"), 0);
    EXPECT_LT(compare("/a/same.preset", "/b/Same.preset"), 0);
    EXPECT_EQ(compare("/a/x.preset", "/a/x.preset"), 0);
}

TEST(Favourites, FactoryFavouriteSurvivesARestart)
{
    {
        // This processor is destroyed at the end of the block, so the next one can learn of the
        // favourite only from the file.
        PluginProcessor processor;
        ASSERT_TRUE(processor.presetManager->loadFactoryPreset(5));
        processor.presetManager->setCurrentPresetFavourite(true);
    }
    PluginProcessor processor;
    EXPECT_TRUE(processor.presetManager->favourites.contains("$FACTORY/Controlled Chaos.preset"));
    // Unstarring at the end keeps this entry from remaining in the favourites file after the test.
    processor.presetManager->presetPath = "$FACTORY/Controlled Chaos.preset";
    processor.presetManager->setCurrentPresetFavourite(false);
}

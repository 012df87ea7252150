#include <JuceHeader.h>
#include <gtest/gtest.h>

// The build writes the LV2 bundle's Turtle files with juce_lv2_helper, which loads the plug-in and
// so constructs its processor. Whatever the builder's environment says, that step must leave the
// builder's home as it was and run the plug-in with the update check off.
namespace
{
class LV2ManifestStep : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.createDirectory());
        // The builder's home, with its XDG folders inside it.
        for (const auto& [name, path] : {std::pair{"HOME", ""},
                                         {"XDG_CONFIG_HOME", "/.config"},
                                         {"XDG_CACHE_HOME", "/.cache"},
                                         {"XDG_DATA_HOME", "/.local/share"}})
            setenv(name, (home.getFullPathName() + path).toRawUTF8(), 1);
        setenv("SKRIMBLE_UPDATE_URL", "http://127.0.0.1:9/SKRIMBLEcurrentVersion.json", 1);
    }
    void TearDown() override { folder.deleteRecursively(); }

    // Runs the step on the library as the build does; returns its output.
    static juce::String runStep(const juce::File& library)
    {
        juce::ChildProcess step;
        if (!step.start(juce::StringArray{SKRIMBLE_LV2_HELPER, library.getFullPathName()}))
            return "not started";
        const auto output = step.readAllProcessOutput();
        if (!step.waitForProcessToFinish(60000))
            return "still running: " + output;
        return step.getExitCode() == 0 ? output
                                       : "exit code " + juce::String(step.getExitCode()) + ": " + output;
    }

    const juce::File folder =
        juce::File::getSpecialLocation(juce::File::tempDirectory)
            .getChildFile("skrimble-lv2-step-" + juce::String(juce::Random::getSystemRandom().nextInt64()));
    const juce::File home = folder.getChildFile("home");
};
} // namespace

TEST_F(LV2ManifestStep, WritesTheBundlesManifestAndNothingInTheHomeFolder)
{
    const auto bundle = folder.getChildFile("Skrimble.lv2");
    ASSERT_TRUE(juce::File(SKRIMBLE_LV2_BUNDLE).copyDirectoryTo(bundle));
    const auto manifest = bundle.getChildFile("manifest.ttl");
    ASSERT_TRUE(manifest.deleteFile());

    EXPECT_EQ(runStep(bundle.getChildFile(SKRIMBLE_LV2_LIBRARY_NAME)), "");
    EXPECT_TRUE(manifest.loadFileAsString().contains(SKRIMBLE_LV2_URI));
    EXPECT_EQ(home.getNumberOfChildFiles(juce::File::findFilesAndDirectories), 0)
        << "the step wrote to the home folder";
}

TEST_F(LV2ManifestStep, GivesThePlugInNoUpdateAddressAndNoFolderOfTheBuilders)
{
    const auto probe = folder.getChildFile(juce::File(SKRIMBLE_LV2_STEP_PROBE).getFileName());
    ASSERT_TRUE(juce::File(SKRIMBLE_LV2_STEP_PROBE).copyFileTo(probe));

    ASSERT_EQ(runStep(probe), "");
    juce::StringPairArray environment;
    const juce::File record(probe.getFullPathName() + ".environment");
    for (const auto& line : juce::StringArray::fromLines(record.loadFileAsString().trim()))
        environment.set(line.upToFirstOccurrenceOf("=", false, false),
                        line.fromFirstOccurrenceOf("=", false, false));

    EXPECT_EQ(environment["SKRIMBLE_UPDATE_URL"], juce::String("off"));
    for (const auto* name : {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"})
    {
        const juce::File location(environment[name]);
        EXPECT_TRUE(juce::File::isAbsolutePath(environment[name])) << name;
        EXPECT_FALSE(location == home || location.isAChildOf(home)) << name << ": " << environment[name];
    }
}

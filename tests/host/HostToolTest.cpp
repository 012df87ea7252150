#include <JuceHeader.h>
#include <gtest/gtest.h>
#include "HostRunner.h"

// Drives the built host tool, once on the linked-in processor and once on each built format.
namespace
{
using host_testing::runHost;

class HostTool : public ::testing::Test
{
protected:
    // JUCE's LV2 host looks for bundles below ~/.lv2: each test gives the host tool a home of its
    // own that holds the built bundle (tests may run in parallel).
    void installLv2Bundle()
    {
        const auto home = folder.getChildFile("home");
        const juce::File bundle(SKRIMBLE_LV2_BUNDLE);
        ASSERT_TRUE(home.getChildFile(".lv2").createDirectory());
        ASSERT_TRUE(bundle.copyDirectoryTo(home.getChildFile(".lv2").getChildFile(bundle.getFileName())));
        setenv("HOME", home.getFullPathName().toRawUTF8(), 1);
    }

    void SetUp() override
    {
        folder = juce::File::getSpecialLocation(juce::File::tempDirectory)
                     .getChildFile("skrimble-host-test-" +
                                   juce::String(juce::Random::getSystemRandom().nextInt64()));
        ASSERT_TRUE(folder.createDirectory());
        installLv2Bundle();
        if (HasFatalFailure())
            return;
        input = folder.getChildFile("in.wav");
        writeInput(input);
    }
    void TearDown() override { folder.deleteRecursively(); }

    static void writeInput(const juce::File& file)
    {
        juce::AudioBuffer<float> audio(2, 22050);
        juce::Random random(7);
        for (int i = 0; i < audio.getNumSamples(); ++i)
        {
            const float tone =
                0.4f * std::sin(2.0f * juce::MathConstants<float>::pi * 220.0f * (float)i / 44100.0f);
            audio.setSample(0, i, tone + 0.05f * (random.nextFloat() - 0.5f));
            audio.setSample(1, i, -tone);
        }
        std::unique_ptr<juce::FileOutputStream> stream(file.createOutputStream());
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer(
            wav.createWriterFor(stream.release(), 44100.0, 2, 32, {}, 0));
        writer->writeFromAudioSampleBuffer(audio, 0, audio.getNumSamples());
    }

    static juce::AudioBuffer<float> readWav(const juce::File& file)
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader(
            wav.createReaderFor(file.createInputStream().release(), true));
        juce::AudioBuffer<float> audio;
        if (reader == nullptr)
        {
            ADD_FAILURE() << "not a readable WAV file: " << file.getFullPathName();
            return audio;
        }
        audio.setSize((int)reader->numChannels, (int)reader->lengthInSamples);
        reader->read(&audio, 0, audio.getNumSamples(), 0, true, true);
        return audio;
    }

    static juce::StringArray formats() { return {"", SKRIMBLE_VST3_BUNDLE, SKRIMBLE_LV2_URI}; }

    static juce::StringArray withPlugin(juce::StringArray args, const juce::String& plugin)
    {
        if (plugin.isNotEmpty())
            args.addArray(juce::StringArray{"--plugin", plugin});
        return args;
    }

    juce::File folder, input;
};
} // namespace

// The chain's 130 samples plus the tape engine's: its 2x oversampler, the hysteresis model's 1.4
// samples and the loss filter's centre tap (69 taps at 48 kHz, 64 at 44.1 kHz, the renders' rate).
constexpr int pluginLatency = 169;
constexpr int renderLatency = 167;

TEST_F(HostTool, InfoListsTheParametersAndLatencyForEveryFormat)
{
    for (const auto& plugin : formats())
    {
        const auto run = runHost(withPlugin({"info", "--rate", "48000", "--block", "256"}, plugin));
        ASSERT_EQ(run.exitCode, 0) << plugin << ": " << run.output;
        const auto info = run.json();
        EXPECT_EQ((int)info["latency"], pluginLatency) << plugin;
        EXPECT_EQ((int)info["inputs"], 2);
        EXPECT_EQ((int)info["outputs"], 2);
        const auto* params = info["parameters"].getArray();
        ASSERT_NE(params, nullptr) << plugin;
        ASSERT_EQ(params->size(), 24) << plugin;
        EXPECT_EQ((*params)[2]["id"].toString(), "SHIFT");
        EXPECT_EQ((*params)[23]["id"].toString(), "STOP");
        EXPECT_EQ((*params)[10]["name"].toString(), "Low-Pass Filter") << plugin;
        EXPECT_DOUBLE_EQ((double)(*params)[10]["max"], 20000.0);
    }
    const auto mono = runHost({"info", "--layout", "mono"});
    EXPECT_EQ((int)mono.json()["outputs"], 1);
}

TEST_F(HostTool, BuiltFormatsRenderLikeTheLinkedInProcessor)
{
    juce::Array<juce::AudioBuffer<float>> renders;
    for (const auto& plugin : formats())
    {
        const auto out = folder.getChildFile("out" + juce::String(renders.size()) + ".wav");
        const auto run =
            runHost(withPlugin({"render", input.getFullPathName(), out.getFullPathName(), "--block", "300",
                                "--set", "DRIVE=20", "--set", "CHEW=30", "--set", "MIX=80"},
                               plugin));
        ASSERT_EQ(run.exitCode, 0) << plugin << ": " << run.output;
        const auto result = run.json();
        EXPECT_EQ((int)result["latency"], renderLatency) << plugin;
        EXPECT_NEAR((double)result["audio_seconds"], 0.5, 1e-9);
        EXPECT_TRUE(result.hasProperty("realtime_factor"));
        renders.add(readWav(out));
    }
    const auto& reference = renders.getReference(0);
    ASSERT_EQ(reference.getNumSamples(), 22050);
    EXPECT_GT(reference.getRMSLevel(0, 0, reference.getNumSamples()), 0.01f);
    for (int f = 1; f < renders.size(); ++f)
    {
        const auto& other = renders.getReference(f);
        ASSERT_EQ(other.getNumSamples(), reference.getNumSamples());
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < reference.getNumSamples(); ++i)
                ASSERT_NEAR(other.getSample(ch, i), reference.getSample(ch, i), 1e-6f)
                    << formats()[f] << " channel " << ch << " sample " << i;
    }
}

TEST_F(HostTool, BypassStateFilesAndRestoredRenders)
{
    const auto bypassed = folder.getChildFile("bypassed.wav");
    ASSERT_EQ(runHost({"render", input.getFullPathName(), bypassed.getFullPathName(), "--bypass"}).exitCode,
              0);
    const auto in = readWav(input);
    const auto out = readWav(bypassed);
    ASSERT_EQ(out.getNumSamples(), in.getNumSamples());
    for (int i = 0; i + renderLatency < in.getNumSamples(); i += 97)
        ASSERT_EQ(out.getSample(0, i + renderLatency), in.getSample(0, i)) << i;

    const auto state = folder.getChildFile("state.bin");
    const auto first = folder.getChildFile("first.wav");
    const auto second = folder.getChildFile("second.wav");
    ASSERT_EQ(runHost({"render", input.getFullPathName(), first.getFullPathName(), "--set", "MIX=40", "--set",
                       "INPUT=-6", "--state-out", state.getFullPathName()})
                  .exitCode,
              0);
    ASSERT_TRUE(state.existsAsFile());
    ASSERT_EQ(runHost({"render", input.getFullPathName(), second.getFullPathName(), "--state-in",
                       state.getFullPathName()})
                  .exitCode,
              0);
    const auto a = readWav(first);
    const auto b = readWav(second);
    ASSERT_EQ(a.getNumSamples(), in.getNumSamples());
    ASSERT_EQ(b.getNumSamples(), in.getNumSamples());
    for (int i = 0; i < a.getNumSamples(); ++i)
        ASSERT_EQ(a.getSample(1, i), b.getSample(1, i)) << i;
}

TEST_F(HostTool, BadInputEndsWithOneErrorLineAndNonZeroExit)
{
    const auto out = folder.getChildFile("out.wav").getFullPathName();
    const auto notAudio = folder.getChildFile("notes.txt");
    ASSERT_TRUE(notAudio.replaceWithText("not audio"));
    const juce::StringArray inputPath{input.getFullPathName()};
    const std::vector<juce::StringArray> cases = {
        {"render", folder.getChildFile("missing.wav").getFullPathName(), out},
        {"render", notAudio.getFullPathName(), out},
        {"render", input.getFullPathName(), out, "--set", "NOPE=1"},
        {"render", input.getFullPathName(), out, "--set", "DRIVE=loud"},
        {"render", input.getFullPathName(), out, "--set", "DRIVE"},
        {"render", input.getFullPathName(), out, "--block", "0"},
        {"render", input.getFullPathName(), out, "--layout", "quad"},
        {"render", input.getFullPathName(), out, "--state-in", "/nonexistent/state.bin"},
        {"render", input.getFullPathName(), "/nonexistent/folder/out.wav"},
        {"render", input.getFullPathName()},
        {"info", "--plugin", "/nonexistent/Skrimble.vst3"},
        {"info", "--rate", "fast"},
        {"frobnicate"},
    };
    for (const auto& args : cases)
    {
        const auto run = runHost(args);
        EXPECT_NE(run.exitCode, 0) << args.joinIntoString(" ");
        const auto lines = juce::StringArray::fromLines(run.output.trim());
        EXPECT_EQ(lines.size(), 1) << args.joinIntoString(" ") << ": " << run.output;
        EXPECT_TRUE(lines[0].startsWith("skrimble-host: ")) << run.output;
    }
}

TEST_F(HostTool, SnapshotsOfTheBuiltFormatsShowTheSameWindowAsTheLinkedInOne)
{
    const auto linkedIn = folder.getChildFile("linked-in.png");
    ASSERT_EQ(runHost({"snapshot", linkedIn.getFullPathName(), "--width", "640"}).exitCode, 0);
    const auto reference = juce::ImageFileFormat::loadFrom(linkedIn);
    ASSERT_EQ(reference.getBounds(), juce::Rectangle<int>(640, 664));

    for (const juce::String plugin : {SKRIMBLE_VST3_BUNDLE, SKRIMBLE_LV2_URI})
    {
        const auto out = folder.getChildFile("hosted.png");
        out.deleteFile();
        const auto args = withPlugin({"snapshot", out.getFullPathName(), "--width", "640"}, plugin);

        juce::StringArray withoutDisplay{"env", "-u", "DISPLAY", SKRIMBLE_HOST_TOOL};
        withoutDisplay.addArray(args);
        const auto headless = host_testing::runCommand(withoutDisplay, 60000);
        EXPECT_NE(headless.exitCode, 0) << "a hosted editor needs a display";
        EXPECT_TRUE(headless.output.contains("needs a display")) << headless.output;

        const auto run = host_testing::runHostOnVirtualDisplay(args);
        ASSERT_EQ(run.exitCode, 0) << plugin << ": " << run.output;
        EXPECT_EQ((int)run.json()["width"], 640);
        const auto image = juce::ImageFileFormat::loadFrom(out);
        ASSERT_EQ(image.getBounds(), reference.getBounds()) << plugin;

        // The plug-in's own window, read back from the display: the same pixels as drawn offscreen.
        int differing = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto a = image.getPixelAt(x, y), b = reference.getPixelAt(x, y);
                if (std::abs(a.getRed() - b.getRed()) + std::abs(a.getGreen() - b.getGreen()) +
                        std::abs(a.getBlue() - b.getBlue()) >
                    24)
                    ++differing;
            }
        EXPECT_LT(differing, image.getWidth() * image.getHeight() / 100) << plugin;
    }
}

/*
 * Tests the host tool's info, render and snapshot commands on the processor linked into the tool
 * and on the built VST3 and LV2 formats, which are loaded through --plugin. Each test gets a fresh
 * temporary folder that holds a home with a copy of the LV2 bundle and a half-second stereo input
 * WAV. HOME points there before any run, so every child process finds the bundle. Renders of all
 * formats must match the linked-in one, bypass must only delay, and saved states must restore. Bad
 * requests must end in one error line, and corrupt states must leave the plug-in as it was.
 */
#include <JuceHeader.h>
#include <gtest/gtest.h>
#include "HostRunner.h"
#include "HostileBytes.h"

#include <cstring>
#include <optional>
#include <vector>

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
        // setenv changes this process's environment, which every host tool started afterwards
        // inherits; the copy keeps the bundle's folder name below .lv2.
        const auto home = folder.getChildFile("home");
        const juce::File bundle(SKRIMBLE_LV2_BUNDLE);
        ASSERT_TRUE(home.getChildFile(".lv2").createDirectory());
        ASSERT_TRUE(bundle.copyDirectoryTo(home.getChildFile(".lv2").getChildFile(bundle.getFileName())));
        setenv("HOME", home.getFullPathName().toRawUTF8(), 1);
    }

    void SetUp() override
    {
        // A random 64-bit number in the name keeps tests that run at the same time in separate
        // folders.
        folder = juce::File::getSpecialLocation(juce::File::tempDirectory)
                     .getChildFile("skrimble-host-test-" +
                                   juce::String(juce::Random::getSystemRandom().nextInt64()));
        ASSERT_TRUE(folder.createDirectory());
        installLv2Bundle();
        // A failed ASSERT inside installLv2Bundle returns only from that method, so SetUp checks
        // for it here and stops before writing the input.
        if (HasFatalFailure())
            return;
        input = folder.getChildFile("in.wav");
        writeInput(input);
    }
    void TearDown() override { folder.deleteRecursively(); }

    static void writeInput(const juce::File& file)
    {
        // 22050 samples written at 44.1 kHz make half a second. The left channel is a 220 Hz sine
        // at 0.4 plus noise within ±0.025 from a fixed seed; the right channel is the sine
        // inverted, with no noise. The file is the same on every run.
        juce::AudioBuffer<float> audio(2, 22050);
        juce::Random random(7);
        for (int i = 0; i < audio.getNumSamples(); ++i)
        {
            const float tone =
                0.4f * std::sin(2.0f * juce::MathConstants<float>::pi * 220.0f * (float)i / 44100.0f);
            audio.setSample(0, i, tone + 0.05f * (random.nextFloat() - 0.5f));
            audio.setSample(1, i, -tone);
        }
        // The stream is released to the writer, which owns it from then on.
        std::unique_ptr<juce::FileOutputStream> stream(file.createOutputStream());
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer(
            wav.createWriterFor(stream.release(), 44100.0, 2, 32, {}, 0));
        writer->writeFromAudioSampleBuffer(audio, 0, audio.getNumSamples());
    }

    static juce::AudioBuffer<float> readWav(const juce::File& file)
    {
        juce::WavAudioFormat wav;
        // true makes the format delete the stream if it cannot open it. For a missing or non-WAV
        // file the reader is null, the test records a failure and gets an empty buffer.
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

    // The empty entry means the linked-in processor: withPlugin adds no --plugin option for it.
    // The tests take its result, index 0, as the reference.
    static juce::StringArray formats() { return {"", SKRIMBLE_VST3_BUNDLE, SKRIMBLE_LV2_URI}; }

    static juce::StringArray withPlugin(juce::StringArray args, const juce::String& plugin)
    {
        if (plugin.isNotEmpty())
            args.addArray(juce::StringArray{"--plugin", plugin});
        return args;
    }

    // folder is this test's own temporary folder, deleted in TearDown; input is the WAV inside it.
    juce::File folder, input;
};
} // namespace

// The chain's 130 samples plus the tape engine's: its 2x oversampler, the hysteresis model's 1.4
// samples and the loss filter's centre tap (69 taps at 48 kHz, 64 at 44.1 kHz, the renders' rate).
constexpr int pluginLatency = 169;
// Renders run at the input's 44.1 kHz, where the loss filter's centre tap lies 2 samples earlier
// than at 48 kHz.
constexpr int renderLatency = 167;

TEST_F(HostTool, InfoListsTheParametersAndLatencyForEveryFormat)
{
    for (const auto& plugin : formats())
    {
        // Each format is asked at 48 kHz with 256-sample blocks, the rate that pluginLatency is
        // for.
        const auto run = runHost(withPlugin({"info", "--rate", "48000", "--block", "256"}, plugin));
        ASSERT_EQ(run.exitCode, 0) << plugin << ": " << run.output;
        const auto info = run.json();
        EXPECT_EQ((int)info["latency"], pluginLatency) << plugin;
        EXPECT_EQ((int)info["inputs"], 2);
        EXPECT_EQ((int)info["outputs"], 2);
        const auto* params = info["parameters"].getArray();
        ASSERT_NE(params, nullptr) << plugin;
        // All formats list 24 parameters in the same order, so the checks can use fixed indexes.
        ASSERT_EQ(params->size(), 24) << plugin;
        EXPECT_EQ((*params)[2]["id"].toString(), "SHIFT");
        EXPECT_EQ((*params)[23]["id"].toString(), "STOP");
        EXPECT_EQ((*params)[10]["name"].toString(), "Low-Pass Filter") << plugin;
        EXPECT_DOUBLE_EQ((double)(*params)[10]["max"], 20000.0);
    }
    // Only the linked-in processor is asked for the mono layout.
    const auto mono = runHost({"info", "--layout", "mono"});
    EXPECT_EQ((int)mono.json()["outputs"], 1);
}

TEST_F(HostTool, BuiltFormatsRenderLikeTheLinkedInProcessor)
{
    juce::Array<juce::AudioBuffer<float>> renders;
    for (const auto& plugin : formats())
    {
        // Each format writes its own file, numbered by how many renders came before it.
        const auto out = folder.getChildFile("out" + juce::String(renders.size()) + ".wav");
        // Blocks of 300 samples and the same three parameter values for every format.
        const auto run =
            runHost(withPlugin({"render", input.getFullPathName(), out.getFullPathName(), "--block", "300",
                                "--set", "DRIVE=20", "--set", "CHEW=30", "--set", "MIX=80"},
                               plugin));
        ASSERT_EQ(run.exitCode, 0) << plugin << ": " << run.output;
        const auto result = run.json();
        EXPECT_EQ((int)result["latency"], renderLatency) << plugin;
        // 22050 samples / 44100 Hz = 0.5 s.
        EXPECT_NEAR((double)result["audio_seconds"], 0.5, 1e-9);
        EXPECT_TRUE(result.hasProperty("realtime_factor"));
        renders.add(readWav(out));
    }
    const auto& reference = renders.getReference(0);
    ASSERT_EQ(reference.getNumSamples(), 22050);
    // The reference must carry sound, so silence in every format cannot pass the comparison.
    EXPECT_GT(reference.getRMSLevel(0, 0, reference.getNumSamples()), 0.01f);
    // Each built format must match the linked-in render within 1e-6 per sample on both channels.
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
    // With --bypass the output must be the input delayed by renderLatency samples and otherwise
    // unchanged.
    ASSERT_EQ(runHost({"render", input.getFullPathName(), bypassed.getFullPathName(), "--bypass"}).exitCode,
              0);
    const auto in = readWav(input);
    const auto out = readWav(bypassed);
    ASSERT_EQ(out.getNumSamples(), in.getNumSamples());
    // Every 97th sample of the left channel is compared exactly; the last renderLatency input
    // samples have no delayed place in an output of the same length and are not checked.
    for (int i = 0; i + renderLatency < in.getNumSamples(); i += 97)
        ASSERT_EQ(out.getSample(0, i + renderLatency), in.getSample(0, i)) << i;

    const auto state = folder.getChildFile("state.bin");
    const auto first = folder.getChildFile("first.wav");
    const auto second = folder.getChildFile("second.wav");
    // The first render stores its state after setting MIX and INPUT. The second sets nothing and
    // loads that state, so its right channel must equal the first's bit for bit.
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
    // Missing and non-audio input, an unknown parameter, a non-numeric or missing value, a zero
    // block size, an unknown layout, an unreadable state, an unwritable output folder, a missing
    // output argument, a missing plug-in, a bad rate and an unknown command.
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
        // The output must be exactly one line, the error with the tool's prefix.
        EXPECT_EQ(lines.size(), 1) << args.joinIntoString(" ") << ": " << run.output;
        EXPECT_TRUE(lines[0].startsWith("skrimble-host: ")) << run.output;
    }
}

TEST_F(HostTool, SnapshotsOfTheBuiltFormatsShowTheSameWindowAsTheLinkedInOne)
{
    const auto linkedIn = folder.getChildFile("linked-in.png");
    // The linked-in window, drawn offscreen at 640 × 664, is the reference picture.
    ASSERT_EQ(runHost({"snapshot", linkedIn.getFullPathName(), "--width", "640"}).exitCode, 0);
    const auto reference = juce::ImageFileFormat::loadFrom(linkedIn);
    ASSERT_EQ(reference.getBounds(), juce::Rectangle<int>(640, 664));

    for (const juce::String plugin : {SKRIMBLE_VST3_BUNDLE, SKRIMBLE_LV2_URI})
    {
        const auto out = folder.getChildFile("hosted.png");
        // Deleted first, so a picture left by the previous format cannot pass for this one.
        out.deleteFile();
        const auto args = withPlugin({"snapshot", out.getFullPathName(), "--width", "640"}, plugin);

        // env -u DISPLAY starts the tool with DISPLAY removed, so the hosted editor has no X
        // display to open.
        juce::StringArray withoutDisplay{"env", "-u", "DISPLAY", SKRIMBLE_HOST_TOOL};
        withoutDisplay.addArray(args);
        const auto headless = host_testing::runCommand(withoutDisplay, 60000);
        EXPECT_NE(headless.exitCode, 0) << "a hosted editor needs a display";
        EXPECT_TRUE(headless.output.contains("needs a display")) << headless.output;

        // Under xvfb-run the same request has a display and must succeed.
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
                // A pixel counts as differing when its red, green and blue differences add up to
                // more than 24.
                if (std::abs(a.getRed() - b.getRed()) + std::abs(a.getGreen() - b.getGreen()) +
                        std::abs(a.getBlue() - b.getBlue()) >
                    24)
                    ++differing;
            }
        // Fewer than 1% of the pixels may differ; for 640 × 664 that means fewer than 4249.
        EXPECT_LT(differing, image.getWidth() * image.getHeight() / 100) << plugin;
    }
}

namespace
{
// Component states as JUCE's VST3 host saves them: binary XML "VST3PluginState" whose "IComponent"
// element holds the component's bytes (MemoryBlock::toBase64Encoding).
juce::MemoryBlock vst3Component(const juce::File& stateFile)
{
    // The returned block stays empty when the file is not binary XML or has no IComponent element.
    juce::MemoryBlock blob, component;
    stateFile.loadFileAsData(blob);
    const auto xml = juce::AudioProcessor::getXmlFromBinary(blob.getData(), (int)blob.getSize());
    if (auto* element = xml != nullptr ? xml->getChildByName("IComponent") : nullptr)
        component.fromBase64Encoding(element->getAllSubText());
    return component;
}

void writeVst3WithComponent(const juce::File& from, const juce::File& to, const juce::MemoryBlock& component)
{
    // Expects a state file written by the host tool, with an IComponent element; only that
    // element's text is replaced, and the rest of the XML is kept.
    juce::MemoryBlock blob;
    from.loadFileAsData(blob);
    auto xml = juce::AudioProcessor::getXmlFromBinary(blob.getData(), (int)blob.getSize());
    auto* element = xml->getChildByName("IComponent");
    element->deleteAllTextElements();
    element->addTextElement(component.toBase64Encoding());
    juce::MemoryBlock out;
    juce::AudioProcessor::copyXmlToBinary(*xml, out);
    to.replaceWithData(out.getData(), out.getSize());
}

// JUCE's VST3 wrapper ends a component state with [int64 0][private tree][int64 private size]
// ["JUCEPrivateData"] after the plug-in's own state.
size_t privateSize(const juce::MemoryBlock& component)
{
    // The size field begins 23 bytes from the end: the 15 bytes of "JUCEPrivateData" plus the
    // 8-byte field itself.
    return (size_t)juce::ByteOrder::littleEndianInt64((const char*)component.getData() + component.getSize() -
                                                      23);
}

juce::MemoryBlock privateTree(const juce::MemoryBlock& component)
{
    const auto size = privateSize(component);
    // The tree is the size bytes just before the size field.
    return juce::MemoryBlock((const char*)component.getData() + component.getSize() - 23 - size, size);
}

// The component state with that trailer made anew: the given private tree, and the given size
// field or the tree's size.
juce::MemoryBlock withPrivateTrailer(const juce::MemoryBlock& component, const juce::MemoryBlock& tree,
                                     std::optional<juce::uint64> sizeField = {})
{
    juce::MemoryOutputStream out;
    // Keeps the component up to its old trailer: size − 31 − privateSize drops the 8 zero bytes,
    // the tree, the size field and the 15-byte marker. A sizeField other than the tree's size
    // makes the new size field disagree with the tree it follows.
    out.write(component.getData(), component.getSize() - 31 - privateSize(component));
    out.writeInt64(0);
    out.write(tree.getData(), tree.getSize());
    out.writeInt64((juce::int64)sizeField.value_or(tree.getSize()));
    out << "JUCEPrivateData";
    return out.getMemoryBlock();
}

// The LV2 host's state (Turtle) with the plug-in's state string replaced.
void writeLv2WithStateString(const juce::File& from, const juce::File& to, const juce::String& value)
{
    const auto text = from.loadFileAsString();
    const juce::String key = ":StateString> \"";
    // The value starts after the key's opening quote and runs to the next quote; only that text is
    // swapped.
    const auto start = text.indexOf(key) + key.length();
    const auto end = text.indexOfChar(start, '"');
    to.replaceWithText(text.substring(0, start) + value + text.substring(end));
}

bool sameAudio(const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        if (std::memcmp(a.getReadPointer(ch), b.getReadPointer(ch),
                        sizeof(float) * (size_t)a.getNumSamples()))
            return false;
    return true;
}

// The host tool's address space in these runs: the LV2 run peaks near 360 MB and the VST3 run
// below 150 MB, while a state that made the wrapper allocate its two billion bytes needs more.
constexpr const char* addressSpaceLimit = "--as=1610612736";
} // namespace

// States a host hands the built formats: a saved one restores its values; a corrupt one is
// refused whole, with no crash, no exception, no large allocation and the plug-in's state left
// as it was.
TEST_F(HostTool, BuiltFormatsRestoreSavedStatesAndLeaveCorruptOnesAlone)
{
    // A restored row must sound like the saved render. A leftAlone row must sound like the default
    // render and store the default state.
    enum class Expect
    {
        restored,
        leftAlone
    };
    struct Row
    {
        juce::String label;
        juce::File state;
        Expect expect;
    };
    const auto render = [this](const juce::String& plugin, juce::StringArray args, const juce::String& name)
    {
        // prlimit caps the tool's address space at 1610612736 bytes, 1.5 GiB. Each render also
        // writes the state it ends with to name.out.
        juce::StringArray command{"prlimit",
                                  addressSpaceLimit,
                                  SKRIMBLE_HOST_TOOL,
                                  "render",
                                  input.getFullPathName(),
                                  folder.getChildFile(name + ".wav").getFullPathName(),
                                  "--plugin",
                                  plugin,
                                  "--state-out",
                                  folder.getChildFile(name + ".out").getFullPathName()};
        command.addArray(args);
        return host_testing::runCommand(command, 60000);
    };

    for (const juce::String plugin : {SKRIMBLE_VST3_BUNDLE, SKRIMBLE_LV2_URI})
    {
        SCOPED_TRACE(plugin.toStdString());
        const auto isVst3 = plugin == SKRIMBLE_VST3_BUNDLE;
        // "default" has no state and no settings. "saved" sets MIX and INPUT, and its saved.out is
        // the state the rows below load or corrupt.
        ASSERT_EQ(render(plugin, {}, "default").exitCode, 0);
        ASSERT_EQ(render(plugin, {"--set", "MIX=40", "--set", "INPUT=-6"}, "saved").exitCode, 0);
        const auto saved = folder.getChildFile("saved.out");
        const auto craft = [&](const juce::String& name) { return folder.getChildFile(name + ".state"); };

        std::vector<Row> rows{{"saved state", saved, Expect::restored}};
        if (isVst3)
        {
            const auto component = vst3Component(saved);
            // The component must hold at least the 31 bytes of an empty trailer and end with the
            // marker before its tree is cut out.
            ASSERT_GT(component.getSize(), 31u);
            ASSERT_TRUE(juce::String::createStringFromData(
                            (const char*)component.getData() + component.getSize() - 15, 15) ==
                        "JUCEPrivateData");
            const auto tree = privateTree(component);
            ASSERT_GT(tree.getSize(), 0u);
            // Three corrupt trailers on a valid component: a size field of 2^30, beyond the chunk;
            // a size field with every bit set; and a tree nested 100,000 levels deep with its true
            // size.
            const std::vector<std::pair<juce::String, juce::MemoryBlock>> corrupt{
                {"private size larger than the chunk", withPrivateTrailer(component, tree, 1ull << 30)},
                {"private size 2^64-1", withPrivateTrailer(component, tree, ~0ull)},
                {"private tree nested 100,000 deep",
                 withPrivateTrailer(component, hostile_bytes::nestedValueTree(100000))},
            };
            for (const auto& [label, bytes] : corrupt)
            {
                writeVst3WithComponent(saved, craft(label), bytes);
                rows.push_back({label, craft(label), Expect::leftAlone});
            }
        }
        else
        {
            // Each value replaces the saved state string; the check below confirms the replacement
            // is in the file.
            for (const juce::String value : {"-1.abc", "2000000000.x"})
            {
                writeLv2WithStateString(saved, craft(value), value);
                ASSERT_TRUE(craft(value).loadFileAsString().contains("\"" + value + "\""));
                rows.push_back({"state string " + value, craft(value), Expect::leftAlone});
            }
        }

        const auto defaultAudio = readWav(folder.getChildFile("default.wav"));
        const auto savedAudio = readWav(folder.getChildFile("saved.wav"));
        // The saved state must change the sound, or restored and left-alone rows could not be told
        // apart.
        ASSERT_FALSE(sameAudio(defaultAudio, savedAudio));
        for (const auto& row : rows)
        {
            SCOPED_TRACE(row.label.toStdString());
            // Every row writes to the same restored.wav and restored.out, which are read back
            // before the next row runs.
            const auto run = render(plugin, {"--state-in", row.state.getFullPathName()}, "restored");
            EXPECT_EQ(run.exitCode, 0) << run.output;
            // A failed run is already reported above, so its audio is not checked.
            if (run.exitCode != 0)
                continue;
            const auto audio = readWav(folder.getChildFile("restored.wav"));
            if (row.expect == Expect::restored)
            {
                EXPECT_TRUE(sameAudio(audio, savedAudio));
            }
            else
            {
                EXPECT_TRUE(sameAudio(audio, defaultAudio));
                // Left alone also means the state the plug-in reports after loading matches the
                // default render's state byte for byte.
                EXPECT_TRUE(folder.getChildFile("restored.out")
                                .hasIdenticalContentTo(folder.getChildFile("default.out")));
            }
        }
    }
}

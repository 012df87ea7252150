#include "HostCommands.h"
#include "PluginProcessor.h"
#include <iostream>

// skrimble-host snapshot: builds the processor and its editor as a host would, lets the message
// loop deliver what the opening posted, and writes the window's pixels as PNG.
namespace host
{
namespace
{
constexpr int maximumWidth = 8192;
constexpr int settleMs = 100;

// Keeps the shell settings as they are on disk: a snapshot reads the stored size but never
// stores one of its own.
void keepSettingsUntouched(juce::AudioProcessor& processor)
{
    if (auto* product = dynamic_cast<PluginProcessor*>(&processor))
    {
        auto options = product->settings.getStorageParameters();
        options.doNotSave = true;
        product->settings.setStorageParameters(options);
    }
}

// One of an option's two words as a flag: false for the first, true for the second, `current`
// when the option is not given.
bool chooseFlag(const CommandLine& cmd, const char* option, const char* no, const char* yes, bool current)
{
    if (!cmd.has(option))
        return current;
    const auto value = cmd.get(option);
    if (value == yes)
        return true;
    if (value != no)
        throw HostError(std::string(option) + " takes " + no + " or " + yes + ", not \"" +
                        value.toStdString() + "\"");
    return false;
}

// --view main|side and --lid open|closed: the view and the lid the editor opens with (after a
// restored state, which carries both).
void applyEditorFlags(const CommandLine& cmd, juce::AudioProcessor& processor)
{
    if (auto* product = dynamic_cast<PluginProcessor*>(&processor))
    {
        product->sideOpen = chooseFlag(cmd, "--view", "main", "side", product->sideOpen.load());
        product->lidState = chooseFlag(cmd, "--lid", "closed", "open", product->lidState.load());
    }
}

// The processor as the editor should find it: a restored state, a preset, parameter values.
// Options that change what the editor shows when it opens are applied here.
void prepareProcessor(const CommandLine& cmd, LoadedPlugin& plugin, juce::AudioProcessor& processor)
{
    keepSettingsUntouched(processor);
    restoreStateFile(cmd, processor);
    applyPresetOptions(cmd, plugin);
    applyParameterSettings(cmd, plugin);
    applyEditorFlags(cmd, processor);
}

// The open window before it is drawn: its width (the stored one when none is given). Options
// that act on the open editor are applied here.
void arrangeWindow(const CommandLine& cmd, juce::AudioProcessorEditor& window)
{
    if (!cmd.has("--width"))
        return;
    const int width = cmd.getInt("--width", window.getWidth(), 1, maximumWidth);
    const double aspect = window.getWidth() > 0 ? window.getHeight() / (double)window.getWidth() : 1.0;
    if (auto* constrainer = window.getConstrainer();
        constrainer != nullptr && constrainer->getFixedAspectRatio() > 0.0)
        window.setSize(width, (int)(width / constrainer->getFixedAspectRatio()));
    else
        window.setSize(width, (int)(width * aspect));
}

void writePng(const juce::Image& image, const juce::File& file)
{
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream stream(file);
    juce::PNGImageFormat png;
    if (!stream.openedOk() || !png.writeImageToStream(image, stream))
        throw HostError("cannot write \"" + file.getFullPathName().toStdString() + "\"");
}
} // namespace

int runSnapshot(const CommandLine& cmd)
{
    if (cmd.positional.size() != 1)
        throw HostError("snapshot needs OUT.png");
    const auto outFile = juce::File::getCurrentWorkingDirectory().getChildFile(cmd.positional[0]);
    if (cmd.has("--plugin"))
        throw HostError("snapshot draws the linked-in plug-in only: a hosted format draws its editor in a "
                        "window of its own, which cannot be captured without a display");

    constexpr double rate = 48000.0;
    constexpr int block = 512;
    auto plugin = loadPlugin(cmd, rate, block);
    auto& processor = *plugin.reference;
    prepareProcessor(cmd, plugin, processor);

    const auto start = juce::Time::getMillisecondCounterHiRes();
    std::unique_ptr<juce::AudioProcessorEditor> window(processor.createEditorIfNeeded());
    const auto openMs = juce::Time::getMillisecondCounterHiRes() - start;
    if (window == nullptr)
        throw HostError("the plug-in made no editor");

    arrangeWindow(cmd, *window);
    juce::MessageManager::getInstance()->runDispatchLoopUntil(settleMs);

    const auto image = window->createComponentSnapshot(window->getLocalBounds(), true, 1.0f);
    writePng(image, outFile);

    auto* result = new juce::DynamicObject();
    result->setProperty("width", window->getWidth());
    result->setProperty("height", window->getHeight());
    result->setProperty("open_ms", openMs);
    std::cout << juce::JSON::toString(juce::var(result), true).toStdString() << std::endl;

    window.reset();
    return 0;
}
} // namespace host

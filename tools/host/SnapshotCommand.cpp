#include "HostCommands.h"
#include "PluginProcessor.h"
#include "WindowCapture.h"
#include <iostream>

// skrimble-host snapshot: builds the processor and its editor as a host would, lets the message
// loop deliver what the opening posted, and writes the window's pixels as PNG.
namespace host
{
namespace
{
constexpr int maximumWidth = 8192;
constexpr int settleMs = 100;
// A hosted plug-in draws in its own window through its own message handling: it gets longer.
constexpr int hostedSettleMs = 1500;

bool hasDisplay()
{
    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}

// Keeps the shell settings as they are on disk: a snapshot of the linked-in plug-in reads the
// stored size but never stores one of its own (a hosted format runs as in any host).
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

// The linked-in window draws itself into an image, with or without a display.
juce::Image drawOffscreen(const CommandLine& cmd, juce::AudioProcessorEditor& window)
{
    arrangeWindow(cmd, window);
    juce::MessageManager::getInstance()->runDispatchLoopUntil(settleMs);
    return window.createComponentSnapshot(window.getLocalBounds(), true, 1.0f);
}

// A hosted format's editor embeds the plug-in's own window: it is shown on the desktop, sized
// once the plug-in's window is attached, given time to draw, and read back from the display.
juce::Image captureOnDesktop(const CommandLine& cmd, juce::AudioProcessorEditor& window)
{
    // Visible before it reaches the desktop: the LV2 editor attaches the plug-in's view only
    // when it is showing as it enters the desktop.
    window.setVisible(true);
    window.addToDesktop(juce::ComponentPeer::windowAppearsOnTaskbar);
    juce::MessageManager::getInstance()->runDispatchLoopUntil(settleMs);
    arrangeWindow(cmd, window);
    juce::MessageManager::getInstance()->runDispatchLoopUntil(hostedSettleMs);

    auto* peer = window.getPeer();
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
    if (peer == nullptr || !captureXWindow((unsigned long)(juce::pointer_sized_uint)peer->getNativeHandle(),
                                           width, height, pixels))
        throw HostError("cannot read the editor's window from the display");

    juce::Image image(juce::Image::ARGB, width, height, false);
    {
        juce::Image::BitmapData data(image, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                data.setPixelColour(x, y, juce::Colour(pixels[(size_t)y * (size_t)width + (size_t)x]));
    }
    window.removeFromDesktop();
    return image;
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
    const bool hosted = cmd.has("--plugin");
    if (hosted && !hasDisplay())
        throw HostError("snapshot --plugin needs a display: a hosted format draws its editor in a window of "
                        "its own (run it under xvfb-run)");

    constexpr double rate = 48000.0;
    constexpr int block = 512;
    if (hosted)
        tolerateXErrors();
    auto plugin = loadPlugin(cmd, rate, block);
    auto& processor = hosted ? *plugin.processor : *plugin.reference;
    prepareProcessor(cmd, plugin, processor);

    const auto start = juce::Time::getMillisecondCounterHiRes();
    std::unique_ptr<juce::AudioProcessorEditor> window(processor.createEditorIfNeeded());
    const auto openMs = juce::Time::getMillisecondCounterHiRes() - start;
    if (window == nullptr)
        throw HostError("the plug-in made no editor");

    writePng(hosted ? captureOnDesktop(cmd, *window) : drawOffscreen(cmd, *window), outFile);

    auto* result = new juce::DynamicObject();
    result->setProperty("width", window->getWidth());
    result->setProperty("height", window->getHeight());
    result->setProperty("open_ms", openMs);
    std::cout << juce::JSON::toString(juce::var(result), true).toStdString() << std::endl;

    window.reset();
    return 0;
}
} // namespace host

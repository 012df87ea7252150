#pragma once
#include <JuceHeader.h>
#include <gtest/gtest.h>
#include "PluginProcessor.h"
#include "QVAudioProcessorEditor.h"
#include "QVBrowser.h"
#include "TestHome.h"

namespace windowtest
{
// Lets the message loop deliver what is pending (Value and action messages, delayed calls).
inline void pump(int milliseconds = 30)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(milliseconds);
}

// A click as the user makes it: buttons deliver it through the message loop.
inline void click(juce::Button& button)
{
    button.triggerClick();
    pump(10);
}

// Pages the window asked the browser to open; nothing is launched while a test runs.
inline juce::StringArray& openedPages()
{
    static juce::StringArray pages;
    return pages;
}

// A product editor of the real editor's size with nothing in it, or with marked children.
struct TestProductEditor : juce::AudioProcessorEditor
{
    explicit TestProductEditor(juce::AudioProcessor& p) : juce::AudioProcessorEditor(p)
    {
        setSize(1600, 1524);
    }
    void paint(juce::Graphics& g) override { g.fillAll(juce::Colours::darkgrey); }
};

// A processor on an empty shell folder (no settings, presets or favourites of an earlier test),
// with the window's browser opener recording instead of launching.
struct WindowFixture
{
    WindowFixture()
    {
        clearShellFolder();
        openedPages().clear();
        QVBrowser::opener() = [](const juce::URL& url) { openedPages().add(url.toString(false)); };
        processor = std::make_unique<PluginProcessor>();
    }
    ~WindowFixture()
    {
        processor.reset();
        clearShellFolder();
    }

    // The shell folder follows HOME, which the shared test code points at the program's own
    // folder; a shell folder elsewhere (the user's settings and presets) is never removed.
    static void clearShellFolder()
    {
        if (QVProcessor::location.isAChildOf(juce::File(testHomeFolder())))
            QVProcessor::location.deleteRecursively();
        else
            ADD_FAILURE() << "the shell folder " << QVProcessor::location.getFullPathName()
                          << " is not in the test home " << testHomeFolder();
    }

    // The window as the host gets it.
    std::unique_ptr<QVAudioProcessorEditor> open()
    {
        auto* editor = dynamic_cast<QVAudioProcessorEditor*>(processor->createEditor());
        EXPECT_NE(editor, nullptr);
        return std::unique_ptr<QVAudioProcessorEditor>(editor);
    }
    // The window around a product editor of the test's own.
    std::unique_ptr<QVAudioProcessorEditor> openWith(juce::AudioProcessorEditor* productEditor)
    {
        return std::make_unique<QVAudioProcessorEditor>(*processor, *productEditor);
    }

    juce::PropertiesFile& settings() { return *processor->settings.getCommonSettings(true); }
    juce::File settingsFile() const { return QVProcessor::location.getChildFile("QVSkrimble.settings"); }
    // Writes the settings file as another session would have left it.
    void writeSettings(std::initializer_list<std::pair<const char*, const char*>> values) const
    {
        juce::XmlElement root("PROPERTIES");
        for (const auto& [name, value] : values)
        {
            auto* entry = root.createNewChildElement("VALUE");
            entry->setAttribute("name", name);
            entry->setAttribute("val", value);
        }
        settingsFile().getParentDirectory().createDirectory();
        root.writeTo(settingsFile());
    }

    // The update check's answer, as if it had just arrived.
    void receiveUpdate(const juce::String& version, int status)
    {
        processor->updateManager->latestVersion = version;
        processor->updateManager->status = status;
    }

    std::unique_ptr<PluginProcessor> processor;
};
} // namespace windowtest

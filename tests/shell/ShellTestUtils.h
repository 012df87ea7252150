#pragma once
#include <JuceHeader.h>
#include <gtest/gtest.h>
#include "PluginProcessor.h"
#include "QVPresetManager.h"

namespace shelltest
{
// Replaces the preset manager's user dialogs while alive: every box is recorded, and questions
// get the given answer.
struct RecordingNotifier
{
    explicit RecordingNotifier(bool answer = false) : previous(QVPresetManager::notifier())
    {
        auto& n = QVPresetManager::notifier();
        n.inform = [this](const juce::String& title, const juce::String& message)
        {
            titles.add(title);
            messages.add(message);
        };
        n.confirm = [this](const juce::String& title, const juce::String&, std::function<void(bool)> reply)
        {
            questions.add(title);
            reply(confirmAnswer);
        };
        confirmAnswer = answer;
    }
    ~RecordingNotifier() { QVPresetManager::notifier() = previous; }

    QVPresetManager::Notifier previous;
    juce::StringArray titles, messages, questions;
    bool confirmAnswer = false;
};

// A fresh folder below the temporary folder, removed with everything in it.
struct TempFolder
{
    TempFolder()
        : folder(juce::File::getSpecialLocation(juce::File::tempDirectory)
                     .getNonexistentChildFile("skrimble-shell-test", "", false))
    {
        folder.createDirectory();
    }
    ~TempFolder() { folder.deleteRecursively(false); }
    const juce::File& getFile() const { return folder; }

    juce::File folder;
};

// A product processor and a preset manager of its own on a fresh, empty shell folder.
struct PresetFixture
{
    PresetFixture()
    {
        manager =
            std::make_unique<QVPresetManager>(*processor.parameters, processor.presetPath, shell.getFile());
        manager->factory = processor.presetManager->factory;
    }

    juce::File userFolder() const { return manager->userFolder; }
    juce::File write(const juce::String& relativePath, const juce::String& text) const
    {
        auto file = userFolder().getChildFile(relativePath);
        file.getParentDirectory().createDirectory();
        file.replaceWithText(text, false, false, "\r\n");
        return file;
    }
    float value(const char* id) const
    {
        auto* p = processor.parameters->getParameter(id);
        return p->convertFrom0to1(p->getValue());
    }
    void set(const char* id, float plain) const
    {
        auto* p = processor.parameters->getParameter(id);
        p->setValueNotifyingHost(p->convertTo0to1(plain));
    }

    TempFolder shell;
    PluginProcessor processor;
    std::unique_ptr<QVPresetManager> manager;
};

inline juce::StringArray strings(std::initializer_list<juce::String> items)
{
    juce::StringArray result;
    for (const auto& item : items)
        result.add(item);
    return result;
}

// A preset text in the file format, with the given values (plain) by parameter ID.
inline juce::String presetText(const juce::String& name,
                               std::initializer_list<std::pair<const char*, const char*>> values)
{
    juce::String text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<Parameters presetName=\"" + name +
                        "\" companyName=\"Quorvane\" pluginName=\"QVSkrimble\" version=\"1.0.0\">\n";
    for (const auto& [id, value] : values)
        text << "  <PARAM id=\"" << id << "\""
             << (value != nullptr ? juce::String(" value=\"") + value + "\"" : "") << "/>\n";
    return text + "</Parameters>\n";
}
} // namespace shelltest

#pragma once
#include <JuceHeader.h>
#include "QVFooter.h"
#include "QVHeader.h"
#include "QVMenu.h"
#include "QVModal.h"

class QVProcessor;

// The shell frame, laid out in base pixels: header, product editor and footer from top to bottom,
// with the drop-down menu and the about and update dialogs above them. It owns the product
// editor, shows the help text of the widget under the mouse in the footer, and opens the update
// dialog when an update waits to be announced.
class QVComponent : public juce::Component, private juce::ActionListener, private juce::Value::Listener
{
public:
    QVComponent(QVProcessor& processor, juce::AudioProcessorEditor& productEditor);
    ~QVComponent() override;

    void paint(juce::Graphics&) override {}
    void resized() override;

    // Whether the update dialog should announce an update now: the check found one, the version
    // text is known, and the settings say it has not been seen.
    bool shouldAnnounceUpdate() const;

    QVProcessor& processor;
    double heightRatio = 1.09;
    QVFooter footer;
    QVHeader header;
    std::unique_ptr<juce::AudioProcessorEditor> productEditor;
    std::unique_ptr<QVMenu> menu;
    std::unique_ptr<QVAboutModal> aboutModal;
    std::unique_ptr<QVUpdateModal> updateModal;
    juce::Value updateStatus;

private:
    void actionListenerCallback(const juce::String& message) override;
    void valueChanged(juce::Value&) override;

    void moveMarkedChildren();
    void showUpdateModal();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(QVComponent)
};

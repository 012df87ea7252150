#pragma once
#include "PluginEditor.h"
#include "PluginProcessor.h"
#include <gtest/gtest.h>

namespace editor_testing
{
// One processor and its editor for a whole group of tests (the editor's pictures decode once).
class EditorTest : public ::testing::Test
{
public:
    static void SetUpTestSuite()
    {
        processor = std::make_unique<PluginProcessor>();
        editor = std::make_unique<PluginEditor>(*processor);
        editor->setVisible(true); // so that hit tests find its children
    }

    static void TearDownTestSuite()
    {
        editor.reset();
        processor.reset();
    }

protected:
    void SetUp() override
    {
        // Every test starts from the parameters' defaults, main view shown, lid closed.
        for (auto* parameter : processor->getParameters())
            parameter->setValueNotifyingHost(parameter->getDefaultValue());
        processor->lidState = false;
        processor->sideOpen = false;
        editor->sideView.setVisible(false);
        editor->setSize(PluginEditor::editorWidth, PluginEditor::editorHeight);
        editor->timerCallback();
    }

    static inline std::unique_ptr<PluginProcessor> processor;
    static inline std::unique_ptr<PluginEditor> editor;
};

inline juce::RangedAudioParameter& parameter(PluginProcessor& processor, const char* id)
{
    auto* p = processor.parameters->getParameter(id);
    if (p == nullptr)
        throw std::runtime_error(id);
    return *p;
}

// Sets a parameter by its plain value, as the host would.
inline void setPlain(PluginProcessor& processor, const char* id, float value)
{
    auto& p = parameter(processor, id);
    p.setValueNotifyingHost(p.convertTo0to1(value));
}

inline juce::Image snapshot(juce::Component& component)
{
    return component.createComponentSnapshot(component.getLocalBounds(), true, 1.0f);
}

// Whether the image is transparent everywhere.
inline bool isBlank(const juce::Image& image)
{
    const juce::Image::BitmapData pixels(image, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (pixels.getPixelColour(x, y).getAlpha() != 0)
                return false;
    return true;
}

// Counts the pixels of `shown` that differ from `area` of `expected` by more than `tolerance` in
// any channel. Where `mask` is given, only its fully opaque pixels are compared, and its fully
// transparent pixels must be transparent in `shown`.
inline int differingPixels(const juce::Image& shown, const juce::Image& expected, juce::Rectangle<int> area,
                           const juce::Image& mask = {}, int tolerance = 0)
{
    int count = 0;
    const juce::Image::BitmapData a(shown, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData b(expected, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < area.getHeight(); ++y)
        for (int x = 0; x < area.getWidth(); ++x)
        {
            const auto got = a.getPixelColour(x, y);
            if (mask.isValid())
            {
                const auto coverage = mask.getPixelAt(x, y).getAlpha();
                if (coverage == 0)
                {
                    count += got.getAlpha() != 0 ? 1 : 0;
                    continue;
                }
                if (coverage != 255)
                    continue;
            }
            const auto want = b.getPixelColour(area.getX() + x, area.getY() + y);
            const int difference = std::max(
                {std::abs(got.getRed() - want.getRed()), std::abs(got.getGreen() - want.getGreen()),
                 std::abs(got.getBlue() - want.getBlue()), std::abs(got.getAlpha() - want.getAlpha())});
            count += difference > tolerance ? 1 : 0;
        }
    return count;
}

// A mouse event at a position of the component, from the main mouse source.
inline juce::MouseEvent mouseAt(juce::Component& component, juce::Point<float> position, int clicks = 1,
                                juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier,
                                juce::Point<float> downAt = {})
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                            juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &component,
                            &component, now, downAt, now, clicks, false);
}

// Receives what the processor re-broadcasts of the widgets' help texts.
struct HelpTextLog : juce::ActionListener
{
    explicit HelpTextLog(QVProcessor& p) : processor(p)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20); // what earlier tests sent
        processor.addActionListener(this);
    }
    ~HelpTextLog() override { processor.removeActionListener(this); }
    void actionListenerCallback(const juce::String& message) override { messages.add(message); }

    // Lets the two asynchronous hops (widget to processor, processor to here) arrive.
    juce::StringArray collect()
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
        auto result = messages;
        messages.clear();
        return result;
    }

    QVProcessor& processor;
    juce::StringArray messages;
};
} // namespace editor_testing

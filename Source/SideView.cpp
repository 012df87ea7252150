/*
 * Shows the side view and its value labels. The constructor caches the six parameters of
 * labelFormats and listens to each; a value change asks for its slot's label to show, and a
 * gesture end asks for it to hide. Requests made on the message thread apply at once, while others
 * wait in pending until the owner calls applyPendingRequests. Slots follow the knob order, which
 * labelFormats, parameters and the knobs in resized all share.
 */
#include "SideView.h"
#include "PluginProcessor.h"
#include "QVFonts.h"

namespace
{
// The side parameters with a value label, in the order of the knobs, and how the label shows
// the value: the number (with one decimal, or as few digits as it needs) and the unit.
struct LabelFormat
{
    const char* parameterId;
    bool oneDecimal;
    const char* unit;
};

constexpr LabelFormat labelFormats[SideView::valueLabelCount] = {
    {ParamIDs::speed, false, " Hz"},  {ParamIDs::randFreq, true, " Hz"}, {ParamIDs::randHold, false, " ms"},
    {ParamIDs::randDepth, false, ""}, {ParamIDs::amRate, false, " Hz"},  {ParamIDs::amDepth, false, ""}};

constexpr int labelWidth = 150;
constexpr int labelHeight = 60;
constexpr int labelGap = 20;
constexpr float labelCorner = 20.0f;
} // namespace

void labelLookAndFeel::drawLabel(juce::Graphics& g, juce::Label& label)
{
    const auto bounds = label.getLocalBounds().toFloat();
    g.setColour(label.findColour(juce::Label::backgroundColourId));
    g.fillRoundedRectangle(bounds, labelCorner);

    const auto font = getLabelFont(label);
    g.setColour(
        label.findColour(juce::Label::textColourId).withMultipliedAlpha(label.isEnabled() ? 1.0f : 0.5f));
    g.setFont(font);
    const auto textArea = getLabelBorderSize(label).subtractedFrom(label.getLocalBounds());
    // Allows as many lines as whole font heights fit the text area, at least one: the 60-pixel
    // label less its borders, over a 35-pixel font, truncates to 1, so the text stays on one line.
    g.drawFittedText(label.getText(), textArea, label.getJustificationType(),
                     juce::jmax(1, (int)((float)textArea.getHeight() / font.getHeight())),
                     label.getMinimumHorizontalScale());

    g.setColour(label.findColour(juce::Label::outlineColourId));
    // The outline colour is set fully transparent in the constructor, so this stroke draws nothing
    // visible.
    g.drawRoundedRectangle(bounds, labelCorner, 1.0f);
}

juce::Font labelLookAndFeel::setCustomFontAndSize(float height)
{
    return QVFonts::makeFont(QVFonts::interBold(), height);
}

SideView::SideView(PluginProcessor& p)
    : processor(p), background(EditorPictures::load(EditorPictures::sideBackground)), backButton(p),
      speed(*p.parameters, p), randomFrequency(*p.parameters, p), randomHold(*p.parameters, p),
      randomDepth(*p.parameters, p), modulationFrequency(*p.parameters, p), modulationDepth(*p.parameters, p),
      stereo(*p.parameters, p)
{
    // An ID that is not found leaves its slot null; each later use of parameters checks for null,
    // so that label never shows.
    for (int slot = 0; slot < valueLabelCount; ++slot)
        parameters[(size_t)slot] = p.parameters->getParameter(labelFormats[slot].parameterId);

    for (auto* parameter : parameters)
        if (parameter != nullptr)
            parameter->addListener(this);

    for (juce::Component* child : std::initializer_list<juce::Component*>{
             &backButton, &speed, &randomFrequency, &randomHold, &randomDepth, &modulationFrequency,
             &modulationDepth, &stereo})
        addAndMakeVisible(child);

    // Going back clears sideOpen, one of the editor flags the processor saves, and hides this
    // view.
    backButton.onClick = [this]
    {
        processor.sideOpen = false;
        setVisible(false);
    };

    for (auto& label : valueLabels)
    {
        addAndMakeVisible(label);
        label.setVisible(false);
        // Labels start hidden, and always-on-top keeps them above their sibling knobs.
        label.setAlwaysOnTop(true);
    }

    labelLook.setColour(juce::Label::backgroundColourId, juce::Colour(0xCC222222));
    labelLook.setColour(juce::Label::textColourId, juce::Colour(0xFFFAF3E3));
    labelLook.setColour(juce::Label::outlineColourId, juce::Colour(0x00000000));

    for (auto& label : valueLabels)
    {
        label.setLookAndFeel(&labelLook);
        label.setFont(labelLook.setCustomFontAndSize(valueLabelFontHeight));
        label.setJustificationType(juce::Justification::centred);
    }
}

SideView::~SideView()
{
    // labelLook is declared after valueLabels and so is destroyed before them, so the labels must
    // stop referring to it here.
    for (auto& label : valueLabels)
        label.setLookAndFeel(nullptr);
    // Waits for a call in progress on another thread; none comes afterwards.
    for (auto* parameter : parameters)
        if (parameter != nullptr)
            parameter->removeListener(this);
}

void SideView::paint(juce::Graphics& g)
{
    EditorPictures::drawCentred(g, background, getLocalBounds().toFloat());
}

void SideView::resized()
{
    backButton.setBounds(30, 43, 73, 110);
    const juce::Rectangle<int> knobBounds[valueLabelCount] = {{273, 141, 103, 103},  {492, 141, 104, 103},
                                                              {653, 141, 104, 103},  {815, 141, 104, 103},
                                                              {1237, 141, 104, 103}, {1399, 141, 104, 103}};
    juce::Slider* knobs[valueLabelCount] = {&speed,       &randomFrequency,     &randomHold,
                                            &randomDepth, &modulationFrequency, &modulationDepth};
    for (int slot = 0; slot < valueLabelCount; ++slot)
        knobs[slot]->setBounds(knobBounds[slot]);
    stereo.setBounds(1032, 167, 91, 95);

    // Each value label is centred under its knob, a little below it.
    for (int slot = 0; slot < valueLabelCount; ++slot)
    {
        const auto knob = knobs[slot]->getBounds();
        // The speed knob at x 273 with width 103 gives x 273 + 51 - 75 = 249, and y 244 + 20 =
        // 264.
        valueLabels[(size_t)slot].setBounds(knob.getX() + knob.getWidth() / 2 - labelWidth / 2,
                                            knob.getBottom() + labelGap, labelWidth, labelHeight);
    }
}

juce::String SideView::formatValue(int slot, float value)
{
    const auto& format = labelFormats[slot];
    // Slot 1 with a value of 2.46 gives "2.5 Hz"; slot must be 0 to 5, because it is not checked.
    return (format.oneDecimal ? juce::String(value, 1) : juce::String((double)value)) + format.unit;
}

int SideView::slotOf(int parameterIndex) const noexcept
{
    // This is a linear search over six slots, comparing the caller's index with each cached
    // parameter's own index.
    for (int slot = 0; slot < valueLabelCount; ++slot)
        if (const auto* parameter = parameters[(size_t)slot];
            parameter != nullptr && parameter->getParameterIndex() == parameterIndex)
            return slot;
    return -1;
}

void SideView::parameterValueChanged(int parameterIndex, float)
{
    if (const int slot = slotOf(parameterIndex); slot >= 0)
        request(slot, show);
}

void SideView::parameterGestureChanged(int parameterIndex, bool gestureIsStarting)
{
    // A gesture start does nothing, because the value changes that follow show the label. A change
    // made outside any gesture shows the label and leaves it until a later gesture ends.
    if (const int slot = slotOf(parameterIndex); slot >= 0 && !gestureIsStarting)
        request(slot, hide);
}

// On the message thread a request applies at once; from any other thread it is only recorded
// (the latest wins) for the message thread to apply: no text, no component call, no lock there.
void SideView::request(int slot, Request what)
{
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        // Clearing pending first keeps an older request from another thread from being applied
        // later over this one.
        pending[(size_t)slot].store(none);
        apply(slot, what);
    }
    else
    {
        // Each slot holds one atomic value, so a later request overwrites an unapplied one: show
        // then hide before the next poll only hides.
        pending[(size_t)slot].store(what);
    }
}

void SideView::applyPendingRequests()
{
    // exchange takes and clears each request in one step, so a store racing with this poll is
    // applied now or on the next poll, and is never lost.
    for (int slot = 0; slot < valueLabelCount; ++slot)
        if (const auto what = (Request)pending[(size_t)slot].exchange(none); what != none)
            apply(slot, what);
}

void SideView::apply(int slot, Request what)
{
    auto& label = valueLabels[(size_t)slot];
    if (what == show)
    {
        // The parameter's own value: its other listeners, the parameter tree's among them, may
        // not have heard of the change yet.
        const auto* parameter = parameters[(size_t)slot];
        // convertFrom0to1 turns the normalised value into the plain value the label prints; a null
        // parameter shows 0.
        const float value = parameter != nullptr ? parameter->convertFrom0to1(parameter->getValue()) : 0.0f;
        label.setText(formatValue(slot, value), juce::dontSendNotification);
        label.setVisible(true);
    }
    else
    {
        label.setText({}, juce::dontSendNotification);
        label.setVisible(false);
    }
}

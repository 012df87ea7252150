#include "Artwork.h"
#include "Hardware.h"

namespace skrimble::art
{
// The about dialog's logo: a chrome tape reel and the product's name in cream, with the
// machine's amber as accent, on a transparent ground (the dialog panel is dark).
juce::Image renderAboutLogo()
{
    juce::Image logo(juce::Image::ARGB, 800, 105, true);
    juce::Graphics g(logo);

    const auto word = inter(Weight::extraBold, 74.0f, 0.14f);
    const juce::String name("SKRIMBLE");
    const float wordW = word.getStringWidthFloat(name);
    const float reelD = 88.0f, gap = 26.0f;
    const float x0 = (800.0f - (reelD + gap + wordW)) * 0.5f;

    // Reel: a chrome flange with six round windows, the brown tape pack showing through them,
    // and a dark hub with three drive notches.
    const juce::Point<float> c(x0 + reelD * 0.5f, 52.5f);
    const float r = reelD * 0.5f;
    g.setColour(juce::Colour(0xff6a4026));
    g.fillPath(circle(c, r * 0.8f));
    juce::Path flange = circle(c, r);
    for (int i = 0; i < 6; ++i)
        flange.addPath(circle(polar(c, (float)i * pi / 3.0f, r * 0.56f), r * 0.2f));
    flange.setUsingNonZeroWinding(false);
    juce::ColourGradient chrome(juce::Colour(0xfffbf9f4), c.x - r, c.y - r, juce::Colour(0xff6d6b66), c.x + r,
                                c.y + r, false);
    chrome.addColour(0.45, juce::Colour(0xffc9c7c1));
    chrome.addColour(0.55, juce::Colour(0xff9c9a95));
    g.setGradientFill(chrome);
    g.fillPath(flange);
    g.setColour(juce::Colours::black.withAlpha(0.45f));
    g.strokePath(flange, juce::PathStrokeType(1.0f));
    juce::Path hub = circle(c, r * 0.2f);
    for (int i = 0; i < 3; ++i)
    {
        juce::Path notch;
        notch.addRectangle(c.x - r * 0.035f, c.y - r * 0.2f, r * 0.07f, r * 0.09f);
        notch.applyTransform(juce::AffineTransform::rotation((float)i * 2.0f * pi / 3.0f, c.x, c.y));
        hub.addPath(notch);
    }
    hub.setUsingNonZeroWinding(false);
    g.setColour(juce::Colour(0xff1a1a1a));
    g.fillPath(hub);

    // Name, with the amber rule under it.
    const juce::Rectangle<float> text(x0 + reelD + gap, 4.0f, wordW + 10.0f, 80.0f);
    g.setFont(word);
    g.setColour(juce::Colours::black.withAlpha(0.35f));
    g.drawText(name, text.translated(1.5f, 2.0f), juce::Justification::centredLeft, false);
    g.setColour(colours::cream);
    g.drawText(name, text, juce::Justification::centredLeft, false);
    g.setColour(colours::amber);
    g.fillRoundedRectangle(text.getX() + 2.0f, 88.0f, wordW - 4.0f, 4.0f, 2.0f);
    return logo;
}
} // namespace skrimble::art

/*
 * Paints a dark strip with the hint label at the left and the logo at the right, inside 24-pixel
 * side margins and 2-pixel top and bottom margins. The hint text is set from outside. resized
 * sizes the hint font from the footer's height. It also gives children marked with childId the
 * span from a quarter of the width up to the logo.
 */
#include "QVFooter.h"
#include "QVFonts.h"
#include "QVImages.h"
#include <ContainerBinaryData.h>

namespace
{
constexpr float baseFontHeight = 38.0f;
constexpr float logoAlpha = 0.8f;
} // namespace

QVFooter::QVFooter() : font(QVFonts::makeFont(QVFonts::interMedium(), baseFontHeight))
{
    logoComponent = std::make_unique<juce::ImageComponent>();
    logoImage =
        QVImages::load(ContainerBinaryData::QVFooterLogo_png, ContainerBinaryData::QVFooterLogo_pngSize);
    logoComponent->setImage(logoImage);
    logoComponent->setAlpha(logoAlpha);
    addAndMakeVisible(*logoComponent);

    hintLabel = std::make_unique<juce::Label>(juce::String(), juce::String());
    hintLabel->setColour(juce::Label::textColourId, juce::Colour(hintColour));
    hintLabel->setJustificationType(juce::Justification::centredLeft);
    hintLabel->setFont(font.withExtraKerningFactor(kerning));
    // A scale of 1 keeps the label from squeezing long hints horizontally.
    hintLabel->setMinimumHorizontalScale(1.0f);
    hintLabel->setText({}, juce::dontSendNotification);
    addAndMakeVisible(*hintLabel);
}

void QVFooter::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(backgroundColour));
}

void QVFooter::resized()
{
    const int W = getWidth();
    const int H = getHeight();
    const int ax = 24;
    const int ay = 2;
    int aw = juce::jmax(0, W - 48);
    const int ah = juce::jmax(0, H - 4);

    const double logoAspect =
        QVImages::isDrawable(logoImage) ? logoImage.getWidth() / (double)logoImage.getHeight() : 84.0 / 75.0;
    // For H = 39: ah = 35, and with aspect 84/75 the logo is (int)(70 * 1.12) = 78 wide, capped at
    // the free width.
    const int lw = juce::jmin(aw, (int)((2 * ah) * logoAspect));
    logoComponent->setBounds(ax + aw - lw, ay, lw, ah);
    aw -= lw;

    // The font is rebuilt on every resize; for H = 39 the hint is about 22.5 units high.
    hintLabel->setFont(font.withExtraKerningFactor(kerning).withHeight((float)H * hintHeightRatio));
    hintLabel->setBounds(ax, ay, aw, ah);

    const int quarter = W / 4;
    for (auto* child : getChildren())
        if (child->getComponentID() == childId)
            child->setBounds(quarter, 0, logoComponent->getX() - quarter, H);
}

/*
 * Implements the shared dialog frame and its two dialogs. QVModal is both the component and its
 * own look-and-feel. Its constructor sets the popup colours and the default typeface, installs
 * itself, and adds a drop shadow and a close button that only hides the dialog. All layout comes
 * from geometryFor on the current size, recomputed in every paint, resize and font query, so the
 * panel, title, inner area and fonts stay consistent without stored layout. QVAboutModal draws the
 * version line and logo inside getInnerModalBounds. QVUpdateModal draws the version message,
 * places its button, and marks the update as seen when hidden.
 */
#include "QVModal.h"
#include "QVBrowser.h"
#include "QVFonts.h"
#include "QVImages.h"
#include "QVStateIDs.h"
#include "QVUpdateManager.h"
#include <BinaryData.h>
#include <ContainerBinaryData.h>

namespace
{
constexpr float shadowRadius = 4.0f;
const juce::Colour shadowColour(0x90000000);
constexpr float outlineThickness = 4.0f;
constexpr float updateFontHeight = 36.0f;
constexpr const char* productName = "Skrimble";
} // namespace

QVModal::QVModal()
    : titleImage(
          QVImages::load(ContainerBinaryData::QVHeaderLogo_png, ContainerBinaryData::QVHeaderLogo_pngSize))
{
    // These colours are for popup menus drawn with this look-and-feel; the highlight is only
    // slightly brighter than the background.
    juce::LookAndFeel::setColour(juce::PopupMenu::backgroundColourId, popupBackgroundColour);
    juce::LookAndFeel::setColour(juce::PopupMenu::textColourId, textColour);
    juce::LookAndFeel::setColour(juce::PopupMenu::highlightedBackgroundColourId,
                                 popupBackgroundColour.brighter(0.1f));
    juce::LookAndFeel::setColour(juce::PopupMenu::highlightedTextColourId, textColour);

    // Every font of the plug-in without a typeface of its own is Inter Medium from here on.
    if (auto typeface = QVFonts::interMedium())
        getLookAndFeel().setDefaultSansSerifTypeface(typeface);
    // Children without a look-and-feel of their own, the close button among them, inherit this
    // one. The destructor must clear it before the LookAndFeel base is destroyed.
    setLookAndFeel(this);

    shadow = std::make_unique<juce::DropShadowEffect>();
    // The shadow has a radius of 4 pixels and no offset, so it surrounds the component evenly.
    shadow->setShadowProperties(juce::DropShadow(shadowColour, (int)shadowRadius, {0, 0}));
    setComponentEffect(shadow.get());

    const auto closeImage =
        QVImages::load(ContainerBinaryData::QVIconX_png, ContainerBinaryData::QVIconX_pngSize);
    closeButton = std::make_unique<juce::ImageButton>(juce::String());
    // The same image serves the normal, hover and down states with no overlay colour, so the close
    // button looks the same in every state.
    closeButton->setImages(false, true, true, closeImage, 1.0f, juce::Colours::transparentBlack, closeImage,
                           1.0f, juce::Colours::transparentBlack, closeImage, 1.0f,
                           juce::Colours::transparentBlack, 0.0f);
    // Closing only hides the dialog; it stays alive and can be shown again.
    closeButton->onClick = [this] { setVisible(false); };
    addAndMakeVisible(*closeButton);
}

QVModal::~QVModal()
{
    setLookAndFeel(nullptr);
}

QVModal::Geometry QVModal::geometryFor(int width, int height)
{
    const double W = width;
    const double H = height;
    double pw, ph;
    // In landscape, the panel height is half the dialog height clamped to 450..900 and the width
    // is 1.5 times that; 1600×1000 gives a 750×500 panel at (425, 250). Otherwise the width is two
    // thirds of the dialog width, unclamped, and the height is two thirds of that; 900×1200 gives
    // 600×400.
    if (H < W)
    {
        ph = juce::jmin(juce::jmax(H * 0.5, 450.0), 900.0);
        pw = ph * 1.5;
    }
    else
    {
        pw = W * 0.6666666666666666;
        ph = pw / 1.5;
    }
    const int pwI = (int)pw;
    const int phI = (int)ph;

    Geometry geometry;
    geometry.panel = {(width - pwI) / 2, (height - phI) / 2, pwI, phI};
    // The unit is 4.4% of the panel height; a 500-pixel panel gives 22.
    geometry.unit = phI * 0.044;
    geometry.unitPixels = (int)geometry.unit;
    // The font grows linearly from 18 at a panel height of 450 to 36 at 900, with the height
    // clamped first; 500 gives 18 + 50·18/450 = 20.
    geometry.fontSize = (float)(18.0 + (juce::jlimit(450, 900, phI) - 450) * 18.0 / 450.0);
    return geometry;
}

juce::Rectangle<int> QVModal::getTitleBounds() const
{
    const auto geometry = getGeometry();
    // k is the dialog height (not the panel height) clamped to 600..900, minus 600. It moves the
    // title's top offset from 1 to 2 units and its height from 2.2 to 2.75 units. A dialog height
    // of 1000 with u = 22 gives a top of panel y + 44 and a height of 60.
    const double k = juce::jmin(juce::jmax(getHeight(), 600), 900) - 600;
    const double u = geometry.unit;
    // The title spans the whole dialog width, and the image is drawn centred in it.
    return {0, geometry.panel.getY() + (int)((k / 300.0 + 1.0) * u), getWidth(),
            (int)(u * (k * (2.75 - 2.2) / 300.0 + 2.2))};
}

juce::Rectangle<int> QVModal::getInnerModalBounds() const
{
    const auto geometry = getGeometry();
    // The margin is two units of the panel height, truncated once; a 500-pixel panel gives 44.
    const int m = (int)(geometry.panel.getHeight() * 0.044 * 2);
    const auto panel = geometry.panel;
    const int width = juce::jmax(0, panel.getWidth() - 2 * m);
    const int height = juce::jmax(0, panel.getHeight() - 2 * m);
    const juce::Rectangle<int> reduced(panel.getX() + m, panel.getY() + m, width, height);
    // The inner area starts below the title, not at the top margin, and keeps the margin only at
    // the sides and bottom. Its height floors at 0 when the title reaches past the bottom.
    const int top = getTitleBounds().getBottom();
    return {reduced.getX(), top, reduced.getWidth(), juce::jmax(0, reduced.getBottom() - top)};
}

void QVModal::paint(juce::Graphics& g)
{
    // Darkens the whole dialog first, then draws the panel at panelAlpha with a corner radius of
    // one unit.
    g.fillAll(juce::Colour(overlayColour));
    const auto geometry = getGeometry();
    g.setColour(panelColour.withAlpha(panelAlpha));
    g.fillRoundedRectangle(geometry.panel.toFloat(), (float)geometry.unit);
    if (QVImages::isDrawable(titleImage))
        g.drawImage(titleImage, getTitleBounds().toFloat(), juce::RectanglePlacement::centred, false);
}

void QVModal::resized()
{
    const auto geometry = getGeometry();
    const int u = geometry.unitPixels;
    // The close button is one unit square and sits one unit below the panel's top. Its left edge
    // is two units in from the panel's right edge, so its right side is one unit in.
    closeButton->setBounds(geometry.panel.getRight() - 2 * u, geometry.panel.getY() + u, u, u);
}

juce::Font QVModal::getTextButtonFont(juce::TextButton&, int)
{
    // Button, combo box and popup fonts all use the current geometry's font size, so they grow
    // with the dialog.
    return juce::Font(getGeometry().fontSize);
}
juce::Font QVModal::getComboBoxFont(juce::ComboBox&)
{
    return juce::Font(getGeometry().fontSize);
}
juce::Font QVModal::getPopupMenuFont()
{
    return juce::Font(getGeometry().fontSize);
}

void QVModal::drawButtonBackground(juce::Graphics& g, juce::Button& button,
                                   const juce::Colour& backgroundColour, bool highlighted, bool down)
{
    // The corner radius is 1.875% of the panel height; a 500-pixel panel gives 9.375.
    const float radius = (float)getGeometry().panel.getHeight() * 1.5f * 0.0125f;
    // A focused button gets more saturation and a disabled one half alpha. Pressing, or hovering
    // less strongly, then shifts the colour by contrast.
    auto base = backgroundColour.withMultipliedSaturation(button.hasKeyboardFocus(true) ? 1.3f : 0.9f)
                    .withMultipliedAlpha(button.isEnabled() ? 1.0f : 0.5f);
    if (down || highlighted)
        base = base.contrasting(down ? 0.2f : 0.05f);

    const float w = (float)button.getWidth();
    const float h = (float)button.getHeight();
    g.setColour(base);
    // The fill is inset by half a pixel and the outline by 1.6 pixels, with sizes floored at 0 for
    // tiny buttons. The outline colour comes from ComboBox::outlineColourId, which initTextButton
    // sets for each scheme.
    g.fillRoundedRectangle(0.5f, 0.5f, juce::jmax(w - 1.0f, 0.0f), juce::jmax(h - 1.0f, 0.0f), radius);
    g.setColour(button.findColour(juce::ComboBox::outlineColourId));
    g.drawRoundedRectangle(1.6f, 1.6f, juce::jmax(w - 3.2f, 0.0f), juce::jmax(h - 3.2f, 0.0f), radius,
                           outlineThickness);
}

void QVModal::initTextButton(std::unique_ptr<juce::TextButton>& button, const juce::String& text,
                             QV_ButtonColour scheme)
{
    button = std::make_unique<juce::TextButton>();
    button->setButtonText(text);

    juce::Colour body, bodyOn, label, line;
    // light gives a text-coloured body with a panel-coloured label. accent gives a darkened accent
    // body that stays the same when on. outline, and any other value, gives a clear body with a
    // text-coloured label and a partly transparent text-coloured outline.
    switch (scheme)
    {
        case light:
            body = textColour;
            bodyOn = textColour.darker(0.5f);
            label = panelColour;
            line = panelColour;
            break;
        case accent:
            body = accentColour.darker(0.5f);
            bodyOn = body;
            label = panelColour;
            line = panelColour;
            break;
        case outline:
        default:
            body = clearColour;
            bodyOn = textColour;
            label = textColour;
            line = textColour.withAlpha((juce::uint8)0xB2);
            break;
    }
    button->setColour(juce::TextButton::buttonColourId, body);
    button->setColour(juce::TextButton::buttonOnColourId, bodyOn);
    button->setColour(juce::TextButton::textColourOffId, label);
    button->setColour(juce::TextButton::textColourOnId, label);
    button->setColour(juce::ComboBox::outlineColourId, line);
    // The button is drawn with this dialog's drawButtonBackground and fonts, and always-on-top
    // keeps it above the other children.
    button->setLookAndFeel(this);
    button->toFront(false);
    button->setAlwaysOnTop(true);
    addAndMakeVisible(*button);
}

//==============================================================================
QVAboutModal::QVAboutModal()
    : aboutLogo(QVImages::load(BinaryData::__ABOUTLOGO___png, BinaryData::__ABOUTLOGO___pngSize))
{
}

juce::String QVAboutModal::aboutText()
{
    // A single line that joins the product name, " v" and the version string.
    return juce::String(productName) + " v" + StateIDs::versionValue;
}

int QVAboutModal::getTextBaseline(float fontHeight) const
{
    const auto inner = getInnerModalBounds();
    // The text band is four font heights at the bottom of the inner area, or the whole area when
    // it is shorter; the baseline sits at the band's top.
    const int band = juce::jmin(inner.getHeight(), (int)(fontHeight * 4));
    return inner.getBottom() - band;
}

juce::Rectangle<int> QVAboutModal::getLogoBounds(float fontHeight) const
{
    const auto inner = getInnerModalBounds();
    const int band = juce::jmin(inner.getHeight(), (int)(fontHeight * 4));
    // The logo takes the height above the text band minus one font height, then loses two shifts
    // of two font heights each. Inner height 300 with a 20-pixel font gives a band of 80, then
    // 200, a top at inner y + 40 and a height of 120.
    int height = inner.getHeight() - band;
    height -= juce::jmin(height, (int)fontHeight);
    const int shift = (int)(2 * fontHeight);
    const int top = inner.getY() + shift;
    height = juce::jmax(0, height - 2 * shift);
    // The logo is two thirds of the inner width and centred horizontally.
    const int width = (int)(juce::jmax(inner.getWidth(), 0) / 1.5);
    return {inner.getX() + (inner.getWidth() - width) / 2, top, width, height};
}

void QVAboutModal::paint(juce::Graphics& g)
{
    QVModal::paint(g);
    // withHeight replaces the height passed to makeFont with the geometry's font size, so the text
    // scales like the buttons.
    const auto font = QVFonts::makeFont(QVFonts::interBold(), (float)(getImplicitHeight() * 0.035 / 0.65))
                          .withHeight(getGeometry().fontSize);
    g.setColour(textColour);
    g.setFont(font);
    const float fh = font.getHeight();
    g.drawMultiLineText(aboutText(), 0, getTextBaseline(fh), getWidth(), juce::Justification::centred, 0.0f);

    // The logo is drawn after the text and only when the image decoded.
    if (QVImages::isDrawable(aboutLogo))
        g.drawImage(aboutLogo, getLogoBounds(fh).toFloat(), juce::RectanglePlacement::centred, false);
}

//==============================================================================
QVUpdateModal::QVUpdateModal(QVUpdateManager& manager)
    : updateManager(manager), font(QVFonts::makeFont(QVFonts::interMedium(), updateFontHeight))
{
    initTextButton(updateButton, "Update Now", light);
    // Only opens the downloads page; the dialog stays open.
    updateButton->onClick = [] { QVBrowser::open(QVBrowser::downloadsAddress); };
}

QVUpdateModal::~QVUpdateModal()
{
    updateButton.reset();
}

void QVUpdateModal::visibilityChanged()
{
    // Every hide marks the update as seen, whether it comes from the close button or the owner;
    // showing the dialog does nothing.
    if (!isVisible())
        updateManager.setSeen();
}

juce::String QVUpdateModal::getMessage() const
{
    return "An update is available!\n\nLatest version: " + updateManager.latestVersion +
           "\nYour version: " + StateIDs::versionValue;
}

void QVUpdateModal::paint(juce::Graphics& g)
{
    QVModal::paint(g);
    g.setColour(textColour);
    g.setFont(font.withHeight(getGeometry().fontSize));
    // The message's first baseline sits at 45% of the dialog height, and each line is centred
    // across the whole width.
    g.drawMultiLineText(getMessage(), 0, (int)(getHeight() * 0.45), getWidth(), juce::Justification::centred,
                        0.0f);
}

void QVUpdateModal::resized()
{
    QVModal::resized();
    const auto geometry = getGeometry();
    const auto inner = getInnerModalBounds();
    const int phI = geometry.panel.getHeight();
    // The gap is 3% and the button height 10% of the panel height, and the width is 18.75% of the
    // panel width. A 750×500 panel gives a gap of 15, a width of 140 and a height of 50, so the
    // button's top is at the inner bottom minus 140.
    const int gap = (int)(phI * 1.5 * 0.02);
    const int bw = (int)(geometry.panel.getWidth() * 0.125 * 1.5);
    const int bh = (int)(phI * 0.1);
    updateButton->setBounds(getWidth() / 2 - bw / 2, inner.getBottom() - (gap + 2 * bh) - bh / 2, bw, bh);
}

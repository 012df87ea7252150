/*
 * Builds the shell window around the product's editor, which it takes ownership of. The header and
 * footer frame the editor, while the menu and the two dialogs lie above them as hidden children.
 * Editor children marked with the header or footer id are moved into those strips. The processor's
 * action messages become the footer's hint text. The update status value, which is shared with the
 * processor, is read together with the update manager and the common settings to decide when the
 * update dialog opens. resized shares the extra height given by heightRatio between header and
 * footer.
 */
#include "QVComponent.h"
#include "QVBrowser.h"
#include "QVProcessor.h"

QVComponent::QVComponent(QVProcessor& p, juce::AudioProcessorEditor& editor)
    : processor(p), header(p), productEditor(&editor)
{
    processor.addActionListener(this);

    addAndMakeVisible(footer);
    addAndMakeVisible(header);

    aboutModal = std::make_unique<QVAboutModal>();
    addChildComponent(*aboutModal);
    updateModal = std::make_unique<QVUpdateModal>(*processor.updateManager);
    addChildComponent(*updateModal);

    menu = std::make_unique<QVMenu>(processor);
    addChildComponent(*menu);
    menu->setAlwaysOnTop(true);

    // Being always on top keeps the header above the product editor, which is added after it.
    header.toFront(false);
    header.setAlwaysOnTop(true);

    addAndMakeVisible(*productEditor);

    header.logo->onClick = [this]
    {
        menu->open();
        // Lays the frame out again so the opened menu gets its bounds below the header.
        resized();
    };
    header.updateBadge->onClick = [this] { showUpdateModal(); };
    menu->items[QVMenu::updateRow].onClick = [this] { showUpdateModal(); };
    menu->items[QVMenu::manualRow].onClick = [] { QVBrowser::open(QVBrowser::manualAddress); };
    menu->items[QVMenu::aboutRow].onClick = [this] { aboutModal->setVisible(true); };

    aboutModal->setAlwaysOnTop(true);
    updateModal->setAlwaysOnTop(true);
    updateModal->setVisible(false);

    updateStatus.referTo(processor.updateStatus);
    updateStatus.addListener(this);
    // Opens the dialog at once when this session's check has already found an update to announce.
    updateModal->setVisible(shouldAnnounceUpdate());

    // Must come before setSize, so the resize that follows also lays out the moved children in
    // their new strips.
    moveMarkedChildren();
    setSize(productEditor->getWidth(), productEditor->getHeight());
}

QVComponent::~QVComponent()
{
    processor.removeActionListener(this);
    updateStatus.removeListener(this);
    // Destroys the editor inside the destructor body, while the header, footer and other members
    // still exist.
    productEditor.reset();
}

bool QVComponent::shouldAnnounceUpdate() const
{
    // The stored flag alone is stale after a restart: the dialog needs this session's answer.
    if ((int)updateStatus.getValue() != updateAvailable || processor.updateManager == nullptr ||
        processor.updateManager->latestVersion.isEmpty())
        return false;
    auto* settings = processor.settings.getCommonSettings(true);
    // A missing settings object and a missing key both mean there is nothing to announce.
    return settings != nullptr && settings->getBoolValue(QVUpdateManager::notificationKey, false);
}

void QVComponent::showUpdateModal()
{
    // Nothing to announce without a received version.
    if (processor.updateManager != nullptr && processor.updateManager->latestVersion.isNotEmpty())
        updateModal->setVisible(true);
}

void QVComponent::valueChanged(juce::Value&)
{
    // An answer that arrives while the window is open opens the dialog as one at opening would.
    if (!updateModal->isVisible() && shouldAnnounceUpdate())
        updateModal->setVisible(true);
}

void QVComponent::actionListenerCallback(const juce::String& message)
{
    footer.hintLabel->setText(message, juce::dontSendNotification);
}

void QVComponent::moveMarkedChildren()
{
    // The children are collected first and moved afterwards, because removing them inside the
    // first loop would change the array being walked.
    juce::Array<juce::Component*> toHeader, toFooter;
    for (auto* child : productEditor->getChildren())
    {
        if (child->getComponentID() == QVHeader::childId)
            toHeader.add(child);
        else if (child->getComponentID() == QVFooter::childId)
            toFooter.add(child);
    }
    for (auto* child : toHeader)
    {
        productEditor->removeChildComponent(child);
        header.addAndMakeVisible(child);
    }
    for (auto* child : toFooter)
    {
        productEditor->removeChildComponent(child);
        footer.addAndMakeVisible(child);
    }
}

void QVComponent::resized()
{
    const double H = getHeight();
    // For H = 1090 the extra share is about 98.1, giving a header of 58 and a footer of 39, so the
    // editor keeps 1090 - 58 - 39 = 993.
    const double extra = (heightRatio - 1.0) * H;
    const int headerH = (int)(0.6 * extra);
    const int footerH = (int)(extra * 0.4);
    const int width = getWidth();
    const int height = getHeight();

    // The clamps keep header and footer inside a frame too short for their shares.
    const int hTop = juce::jmin(height, headerH);
    header.setBounds(0, 0, width, hTop);
    const int fBottom = juce::jmin(height - hTop, footerH);
    footer.setBounds(0, height - fBottom, width, fBottom);
    // The editor starts at headerH; hTop - headerH is zero unless the header was clamped, and the
    // height never drops below zero.
    productEditor->setBounds(0, headerH, width, juce::jmax(0, hTop - headerH + (height - hTop - fBottom)));

    if (menu != nullptr)
        menu->setBounds(header.getX(), header.getY() + header.getHeight() - (int)menu->menuOverlap,
                        (int)menu->menuWidth, (int)(menu->menuOverlap + menu->menuHeight));
    aboutModal->setBounds(0, 0, width, height);
    updateModal->setBounds(0, 0, width, height);
}

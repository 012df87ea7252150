/*
 * Shows the current preset's name and drives the preset menu, the arrow steps and the file
 * choosers against the label's own preset manager. The constructor listens to the manager's name
 * and path values, which update the label at once. It also listens to the parameter tree, whose
 * changes are gathered by the async updater into one update on the message thread; the destructor
 * removes all three listeners. A click builds the menu, and handleMenuResult maps its id back to a
 * preset or an action. Positive ids are factory and then user presets, ids from lastFavouriteId
 * down are favourites, and -1 to -3 are load, save and save as.
 */
#include "PresetLabel.h"
#include "QVFonts.h"
#include "QVPresetRing.h"

namespace
{
constexpr float kerning = 0.15f;
constexpr float initialNameHeight = 40.0f;
constexpr float initialItalicHeight = 14.0f;
const juce::Colour textColour(0xFFBCBCBC);
} // namespace

PresetLabel::PresetLabel(const QVPresetManager& processorManager)
    : nameFont(getFont().withHeight(initialNameHeight).withExtraKerningFactor(kerning)),
      italicFont(
          QVFonts::makeFont(QVFonts::interLight(), initialItalicHeight).withExtraKerningFactor(kerning)),
      presetManager(processorManager)
{
    setJustificationType(juce::Justification::centredLeft);
    setColour(juce::Label::textColourId, textColour);
    // A scale of 1 keeps the text from being squeezed horizontally to fit.
    setMinimumHorizontalScale(1.0f);
    presetManager.presetName.addListener(&labelListener);
    presetManager.presetPath.addListener(&labelListener);
    presetManager.parameters.state.addListener(this);
    // Sets the text and font once, before any listener fires.
    updatePresetLabel();
}

PresetLabel::~PresetLabel()
{
    presetManager.presetName.removeListener(&labelListener);
    presetManager.presetPath.removeListener(&labelListener);
    presetManager.parameters.state.removeListener(this);
}

void PresetLabel::resized()
{
    // E.g. a height of 40 gives fonts of 25; the update applies whichever font the current state
    // needs.
    const float height = fontHeightRatio * (float)getHeight();
    nameFont.setHeight(height);
    italicFont.setHeight(height);
    updatePresetLabel();
}

void PresetLabel::valueTreePropertyChanged(juce::ValueTree&, const juce::Identifier&)
{
    // Any number of changes between turns of the message loop lead to a single handleAsyncUpdate.
    triggerAsyncUpdate();
}

void PresetLabel::handleAsyncUpdate()
{
    updatePresetLabel();
}

void PresetLabel::showAsModified(bool modified, const juce::String& name)
{
    setFont(modified ? italicFont : nameFont);
    setTextSlant(modified ? italicSlant : 0.0f);
    // The marker also serves canSavePreset as the modified flag.
    modifiedMarker = modified ? "*" : "";
    setText(modifiedMarker + name, juce::sendNotification);
}

void PresetLabel::updatePresetLabel()
{
    const auto name = presetManager.presetName.toString();
    if (name.isEmpty())
    {
        setFont(italicFont);
        setTextSlant(italicSlant);
        setText(noPresetText, juce::sendNotification);
    }
    else
    {
        // The reference is read through the manager's cache: the file is parsed again only when
        // its path, size or modification time changed.
        showAsModified(presetManager.isCurrentPresetModified(), name);
    }
    if (onPresetUpdated)
        onPresetUpdated();
}

bool PresetLabel::canSavePreset() const
{
    // Only a file that holds a preset is ever overwritten; the reference is cached.
    const auto path = presetManager.presetPath.toString();
    // The reference preset is asked for only when the path is not a factory one, the preset is
    // modified and the path is not empty.
    return !QVFactoryPresets::hasFactoryPrefix(path) && modifiedMarker.isNotEmpty() && path.isNotEmpty() &&
           presetManager.getReferencePreset().isValid();
}

//==============================================================================
juce::String PresetLabel::favouriteText(const juce::String& entry) const
{
    // Factory entries show their factory name, others the file name, without extension, below the
    // user folder.
    if (presetManager.factory.isFactoryPath(entry))
        return QVFactoryPresets::getFactoryName(entry);
    return presetManager.userFolder.getChildFile(entry).getFileNameWithoutExtension();
}

juce::PopupMenu PresetLabel::buildPresetMenu()
{
    auto& m = presetManager;
    // handleMenuResult reads ids 1 to the factory count as factory presets and the ids after them
    // as user presets.
    juce::PopupMenu menu(m.factory.menu);

    m.refreshPresets(m.userFolder, m.userMenu, 0);
    // The user folder is scanned again on every click; the submenu is disabled when it holds no
    // presets.
    menu.addSubMenu("User", m.userMenu, m.userMenu.getNumItems() > 0);

    m.loadFavouritePresets();
    const int n = m.favourites.size();
    if (n > 0)
    {
        juce::PopupMenu favouritesMenu;
        for (int i = 0; i < n; ++i)
            favouritesMenu.addItem(i - n - 3, favouriteText(m.favourites[i]), true, false);
        menu.addSeparator();
        menu.addSubMenu("Favourites", favouritesMenu);
    }

    menu.addSeparator();
    menu.addItem(loadFromId, "Load Preset From...", true, false);
    menu.addItem(saveId, "Save Preset", canSavePreset(), false);
    menu.addItem(saveAsId, "Save Preset As...", true, false);
    return menu;
}

void PresetLabel::mouseDown(const juce::MouseEvent&)
{
    auto* panel = getParentComponent();
    // The menu opens below the whole parent panel and at least as wide as it; the label itself is
    // the target only without a parent.
    auto& target = panel != nullptr ? *panel : static_cast<juce::Component&>(*this);
    const auto area = target.getScreenBounds();
    // The menu closes if the label is deleted, and the SafePointer drops a result that arrives
    // after that.
    juce::Component::SafePointer<PresetLabel> self(this);
    buildPresetMenu().showMenuAsync(
        juce::PopupMenu::Options()
            .withTargetScreenArea(area)
            .withMinimumWidth(area.getWidth())
            .withPreferredPopupDirection(juce::PopupMenu::Options::PopupDirection::downwards)
            .withDeletionCheck(*this),
        [self](int result)
        {
            if (self != nullptr)
                self->handleMenuResult(result);
        });
}

void PresetLabel::handleMenuResult(int result)
{
    auto& m = presetManager;
    const int factoryCount = m.factory.presets.size();

    // A dismissed menu gives 0, which matches none of the branches, so nothing happens.
    if (result >= 1 && result <= factoryCount)
    {
        fromFavourites = false;
        m.loadFactoryPreset(result - 1);
    }
    else if (result > factoryCount)
    {
        fromFavourites = false;
        // A user index outside the current list is ignored.
        const int index = result - factoryCount - 1;
        if (juce::isPositiveAndBelow(index, m.userPresets.size()))
            m.loadPreset(m.userPresets[index]);
    }
    else if (result <= lastFavouriteId)
    {
        // The favourites are read again so that the index uses the count the menu was built with.
        m.loadFavouritePresets();
        const int index = result + 3 + m.favourites.size();
        // From now on the arrows step through the favourites.
        fromFavourites = true;
        // An entry gone since the menu opened loads as an empty path, which reports the failure.
        loadFavourite(m.favourites[index]);
    }
    else if (result == loadFromId)
    {
        fromFavourites = false;
        getLoadFile();
    }
    else if (result == saveId)
    {
        m.savePreset();
        // Updates the label after saving so that the marker is gone.
        updatePresetLabel();
    }
    else if (result == saveAsId)
    {
        getSaveFile();
    }
}

void PresetLabel::loadFavourite(const juce::String& entry)
{
    auto& m = presetManager;
    if (m.factory.isFactoryPath(entry))
        m.loadFactoryPreset(m.factory.getFactoryIndex(entry));
    else
        m.loadPreset(m.userFolder.getChildFile(entry));
}

void PresetLabel::stepPreset(bool forward)
{
    auto& m = presetManager;
    const auto path = m.presetPath.toString();

    if (fromFavourites)
    {
        const int index = m.favourites.indexOf(m.getFavouriteKey(path));
        // While the current preset is not among the favourites, the arrows do nothing.
        if (index < 0)
            return;
        loadFavourite(m.favourites[QVPresetRing::wrap(index, m.favourites.size(), forward)]);
        return;
    }

    std::optional<QVPresetRing::Position> current;
    if (m.factory.isFactoryPath(path))
        current = QVPresetRing::Position{true, m.factory.getFactoryIndex(path)};
    else if (path.isNotEmpty())
    {
        // A relative path is resolved against the working directory and compared without regard to
        // case.
        const auto full = juce::File::getCurrentWorkingDirectory().getChildFile(path).getFullPathName();
        for (int i = 0; i < m.userPresets.size(); ++i)
            if (m.userPresets[i].getFullPathName().equalsIgnoreCase(full))
            {
                current = QVPresetRing::Position{false, i};
                break;
            }
    }

    // current is empty when the preset is neither a factory one nor in the user list, and
    // QVPresetRing then picks the target.
    const auto target = QVPresetRing::step(m.factory.presets.size(), m.userPresets.size(), current, forward);
    if (!target.has_value())
        return;
    if (target->isFactory)
        m.loadFactoryPreset(target->index);
    else
        m.loadPreset(m.userPresets[target->index]);
}

//==============================================================================
void PresetLabel::launchChooser(std::unique_ptr<juce::FileChooser>& chooser, const juce::String& title,
                                int mode, void (PresetLabel::*handleChoice)(const juce::File&))
{
    // The platform's dialog where there is one; JUCE's own browser needs files made selectable.
    chooser = std::make_unique<juce::FileChooser>(title, presetManager.userFolder,
                                                  "*" + QVPresetManager::extension, true, false, nullptr);
    // The result is handled only while the label still exists.
    juce::Component::SafePointer<PresetLabel> self(this);
    // canSelectFiles is added to both the open and the save mode.
    chooser->launchAsync(mode | juce::FileBrowserComponent::canSelectFiles,
                         [self, handleChoice](const juce::FileChooser& chosen)
                         {
                             if (self != nullptr)
                                 ((*self).*handleChoice)(chosen.getResult());
                         });
}

void PresetLabel::getLoadFile()
{
    launchChooser(loadChooser, "Please enter the name of the preset to load",
                  juce::FileBrowserComponent::openMode, &PresetLabel::loadChosenFile);
}

void PresetLabel::getSaveFile()
{
    launchChooser(saveChooser, "Please enter the name of the preset to save",
                  juce::FileBrowserComponent::saveMode, &PresetLabel::saveChosenFile);
}

void PresetLabel::loadChosenFile(const juce::File& file)
{
    // A cancelled chooser gives a default File, which is ignored.
    if (file == juce::File())
        return;
    presetManager.loadPreset(file);
}

void PresetLabel::saveChosenFile(const juce::File& file)
{
    if (file == juce::File())
        return;
    // The user is only warned; the preset is saved outside the folder all the same.
    if (!file.isAChildOf(presetManager.userFolder))
        QVPresetManager::notifier().inform("Warning",
                                           "Custom presets will not be available unless saved in the "
                                           "\"User\" directory: \"" +
                                               file.getFullPathName() + "\"");
    presetManager.savePresetAs(file);
}

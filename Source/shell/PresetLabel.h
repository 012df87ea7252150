#pragma once
#include <JuceHeader.h>
#include "QVPresetManager.h"
#include "QVScrollableLabel.h"

// The preset panel's name label: shows the current preset's name ("No Preset Loaded", "*" in
// front while the parameters differ from the preset), opens the preset menu on a click and steps
// through the presets for the arrows. It works on a manager of its own, a copy of the
// processor's, whose path and name follow the same values.
//
// The parameter tree tells the label of every value the tree's timer writes into it; the label
// then only asks for an update, and updates once on the message thread for however many changes
// came in between.
class PresetLabel : public QVScrollableLabel, private juce::ValueTree::Listener, private juce::AsyncUpdater
{
public:
    explicit PresetLabel(const QVPresetManager& processorManager);
    ~PresetLabel() override;

    void mouseDown(const juce::MouseEvent&) override;
    void resized() override;

    // Recomputes the text and font from the current preset and the parameter state.
    void updatePresetLabel();

    // The preset menu as a click shows it (the user presets and favourites are read anew).
    juce::PopupMenu buildPresetMenu();
    // Carries out the menu's result.
    void handleMenuResult(int result);

    // The arrows: the next or previous preset in the ring, or in the favourites after a
    // favourite was chosen from the menu.
    void stepPreset(bool forward);

    // Opens the load or save chooser (asynchronously); the choice goes to the handlers below.
    void getLoadFile();
    void getSaveFile();
    void loadChosenFile(const juce::File& file);
    void saveChosenFile(const juce::File& file);

    // Whether "Save Preset" is offered: a modified preset loaded from a file that still holds a
    // preset.
    bool canSavePreset() const;

    // Called at the end of every update (the panel follows the current preset with its heart).
    std::function<void()> onPresetUpdated;

    static constexpr const char* noPresetText = "No Preset Loaded";
    static constexpr float fontHeightRatio = 0.625f;
    // Slant of the italic look (the embedded typeface has no italic face).
    static constexpr float italicSlant = 0.2f;

    enum MenuIds
    {
        loadFromId = -1,
        saveId = -2,
        saveAsId = -3,
        lastFavouriteId = -4
    };

    juce::Font nameFont;
    juce::Font italicFont;
    QVPresetManager presetManager;

    struct LabelListener : juce::Value::Listener
    {
        explicit LabelListener(PresetLabel& l) : label(&l) {}
        void valueChanged(juce::Value&) override { label->updatePresetLabel(); }
        PresetLabel* label;
    };
    LabelListener labelListener{*this};

    juce::String modifiedMarker;
    bool fromFavourites = false;
    std::unique_ptr<juce::FileChooser> saveChooser;
    std::unique_ptr<juce::FileChooser> loadChooser;

private:
    void valueTreePropertyChanged(juce::ValueTree&, const juce::Identifier&) override;
    void handleAsyncUpdate() override;
    // Replaces the chooser with a new one in the given mode and launches it; the choice (empty
    // when cancelled) goes to the handler while the label exists.
    void launchChooser(std::unique_ptr<juce::FileChooser>& chooser, const juce::String& title, int mode,
                       void (PresetLabel::*handleChoice)(const juce::File&));
    void showAsModified(bool modified, const juce::String& name);
    // Loads a favourite entry: a factory path by its index, anything else as a file (a relative
    // entry below the user folder, where the favourites reader accepted it).
    void loadFavourite(const juce::String& entry);
    juce::String favouriteText(const juce::String& entry) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PresetLabel)
};

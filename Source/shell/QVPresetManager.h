#pragma once
#include <JuceHeader.h>
#include "QVFactoryPresets.h"
#include "QVStateSnapshot.h"

// The shell's preset store: the factory presets, the user's preset files below the shell
// folder ("Presets"/"User"), the favourites, and loading and saving presets into the
// processor's parameter tree. It keeps the current preset's path and name up to date.
// Everything runs on the message thread.
class QVPresetManager : private juce::ValueTree::Listener
{
public:
    // A snapshot of the parameter tree, when given, is refreshed once per preset load.
    QVPresetManager(juce::AudioProcessorValueTreeState& parameters, juce::Value& processorPresetPath,
                    juce::File shellFolder, QVStateSnapshot* stateSnapshot = nullptr);
    // A second manager on the same parameter tree with copies of the other's lists (the preset
    // label keeps one); its path and name values refer to the same sources.
    QVPresetManager(const QVPresetManager& other);
    ~QVPresetManager() override;

    static const juce::String extension;
    static const juce::String presetNameProperty;
    static const juce::String favouritesFileName;

    // Rescans a folder of user presets into the menu: sub-folders become sub-menus, ".preset"
    // files items with id F + counter. With startId 0 the user list and menus are cleared and
    // the counter starts at 1. Returns the next counter.
    int refreshPresets(const juce::File& folder, juce::PopupMenu& menu, int startId);

    // Loads a preset file; false (with the "Unable to load preset" box, state unchanged) when it
    // is not a regular file holding a preset.
    bool loadPreset(const juce::File& file);
    // Loads the factory preset at the index; false (state unchanged) for an index out of range.
    bool loadFactoryPreset(int index);
    // Overwrites the current preset file, when it is a regular ".preset" file holding a preset.
    void savePreset();
    // Writes the state to a new preset file (".preset" appended when missing). An existing file
    // is replaced only after the user agreed.
    void savePresetAs(const juce::File& file);

    // Index of the state child whose "id" is "bypass", -1 if none.
    int getBypassParam() const;

    // Favourites (a JSON array of preset paths in the shell folder).
    void loadFavouritePresets();
    void saveFavouritePresets();
    bool isFavouritePreset() const;
    // The favourite toggle: re-reads the file, adds (at the end) or removes the current preset's
    // key, and writes the file.
    void setCurrentPresetFavourite(bool shouldBeFavourite);
    // The favourites key of a preset path: the path itself for a factory path, else the full
    // path of the file built from it.
    juce::String getFavouriteKey(const juce::String& path) const;

    // The preset the current one is compared with: the factory preset or the file named by the
    // current path; invalid when there is none. A file is parsed again only when its path, size or
    // modification time changed.
    juce::ValueTree getReferencePreset() const;
    // Whether the parameter state differs from the reference preset (values compared in
    // thousandths, a missing value counting as the parameter's default); true without reference.
    bool isCurrentPresetModified() const;

    // The preset file format: XML declaration, blank line, "\r\n" line ends, attributes wrapped
    // beyond 60 columns, no "presetPath". Writes through a temporary file; false on failure.
    static bool writePresetFile(const juce::ValueTree& state, const juce::File& file);

    struct FavouritePresetsSorter
    {
        static int compareElements(juce::String first, juce::String second);
    };

    // How the manager talks to the user. inform shows a box with one button; confirm asks a
    // yes/no question and calls back with the answer. The default shows asynchronous message
    // boxes when a display exists and otherwise writes to standard error (answering "no").
    struct Notifier
    {
        std::function<void(const juce::String& title, const juce::String& message)> inform;
        std::function<void(const juce::String& title, const juce::String& message,
                           std::function<void(bool)> answer)>
            confirm;
    };
    static Notifier& notifier();
    static Notifier defaultNotifier();

    QVFactoryPresets factory;
    juce::Array<juce::File> userPresets;
    juce::PopupMenu userMenu;
    juce::AudioProcessorValueTreeState& parameters;
    juce::Value presetPath;
    juce::Value presetName;
    juce::File userFolder;
    juce::File shellFolder;
    juce::StringArray favourites;

    // Deepest folder level below the scanned folder that is still listed.
    static constexpr int maxFolderDepth = 8;

private:
    void valueTreeRedirected(juce::ValueTree& newTree) override;
    // ancestors: the real paths of the folders being scanned, outermost first.
    int scanFolder(const juce::File& folder, juce::PopupMenu& menu, int counter,
                   juce::StringArray& ancestors);
    void installState(juce::ValueTree tree);
    void writePresetAs(const juce::File& file);
    bool writeCurrentState(const juce::File& file);
    juce::File getFavouritesFile() const { return shellFolder.getChildFile(favouritesFileName); }
    // Reads the favourites file into the list. Returns the number of entries dropped; -1 when
    // there is no file (list kept) or it is unreadable or no array (list emptied).
    int readFavourites();
    bool isAcceptableFavourite(const juce::String& entry) const;
    static juce::File fileFromPath(const juce::String& path);

    bool favouritesFileCorrupt = false;
    QVStateSnapshot* const stateSnapshot;

    // The last reference preset and what it was read from.
    struct ReferenceCache
    {
        static constexpr juce::int64 factorySize = -1;
        juce::String path;
        juce::int64 size = -2;
        juce::Time modified;
        juce::ValueTree tree;

        bool matches(const juce::String& p, juce::int64 s, juce::Time m) const
        {
            return path == p && size == s && modified == m;
        }
    };
    mutable ReferenceCache referenceCache;

    JUCE_DECLARE_WEAK_REFERENCEABLE(QVPresetManager)
    JUCE_LEAK_DETECTOR(QVPresetManager)
};

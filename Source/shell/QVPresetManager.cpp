/*
 * Keeps the user preset library, the current preset's name and path, and the favourites list in
 * step with the plug-in's parameter state. refreshPresets rebuilds the user menu and file list by
 * a recursive folder scan that guards against cycles. Loading and saving go through QVSafeReading
 * and installState, and every write replaces its target through a temporary sibling. presetName
 * follows the state tree's name property and is re-bound when the tree is redirected; presetPath
 * shares the processor's Value, so a change to either is seen on both sides. Modification checks
 * compare live parameter values with a cached reference preset, and the favourites JSON is re-read
 * before each change.
 */
#include "QVPresetManager.h"
#include "QVProcessor.h"
#include "QVSafeReading.h"
#include "QVStateIDs.h"

#include <climits>
#include <cstdlib>

// extension is compared with getFileExtension and appended to bare names, so it must include the
// leading dot.
const juce::String QVPresetManager::extension(StateIDs::presetExtension);
const juce::String QVPresetManager::presetNameProperty(StateIDs::presetName);
const juce::String QVPresetManager::favouritesFileName("FavouritePresets.qv");

namespace
{
// The folder's path with every link resolved (its own path when that fails).
juce::String realPathOf(const juce::File& folder)
{
    char resolved[PATH_MAX];
    // realpath fails for a missing folder or a broken link; such a folder is then compared by its
    // literal path.
    if (realpath(folder.getFullPathName().toRawUTF8(), resolved) != nullptr)
        return juce::String::fromUTF8(resolved);
    return folder.getFullPathName();
}
} // namespace

namespace
{
constexpr const char* bypassId = "bypass";
constexpr const char* badFileSuffix = ".bad";
constexpr int favouritesWriteBuffer = 16384;

juce::String quoted(const juce::String& path)
{
    return "\"" + path + "\"";
}

bool hasPresetExtension(const juce::File& file)
{
    return file.getFileExtension() == QVPresetManager::extension;
}

// Writes text through a hidden temporary file next to the target, which then replaces it. The
// temporary file ends in ".tmp", so one left behind by a crash is never listed as a preset.
bool replaceFileThroughTemporary(const juce::File& target, const juce::String& text)
{
    // The temporary file is a hidden sibling; getNonexistentSibling picks a fresh name when an old
    // one is still there.
    const auto temporaryFile =
        target.getSiblingFile("." + target.getFileName() + ".tmp").getNonexistentSibling(false);
    // On scope exit, TemporaryFile deletes a temporary file that was not moved over the target, so
    // every early return leaves the target untouched.
    juce::TemporaryFile temporary(target, temporaryFile);
    {
        // The inner scope closes the stream before the file is moved over the target.
        juce::FileOutputStream out(temporary.getFile(), favouritesWriteBuffer);
        if (!out.openedOk())
            return false;
        out.setPosition(0);
        out.truncate();
        // getNumBytesAsUTF8 excludes the terminating zero, so the file holds only the text.
        if (!out.write(text.toRawUTF8(), text.getNumBytesAsUTF8()))
            return false;
        out.flush();
        if (out.getStatus().failed())
            return false;
    }
    // The target is replaced only after the full text has been written and flushed without error.
    return temporary.overwriteTargetFileWithTemporary();
}

// The plain value of a PARAM child, or the default of its parameter when it carries none.
float plainValueOf(const juce::ValueTree& child, juce::AudioProcessorValueTreeState& parameters)
{
    // The value is stored as a double property and narrowed to float. A child with neither a value
    // nor a matching parameter reads as 0.
    if (child.hasProperty(StateIDs::paramValue))
        return (float)(double)child.getProperty(StateIDs::paramValue);
    if (auto* parameter = parameters.getParameter(child.getProperty(StateIDs::paramId).toString()))
        return parameter->convertFrom0to1(parameter->getDefaultValue());
    return 0.0f;
}

// The current plain value of the parameter a PARAM child stands for; the child's own value when
// no parameter has its ID.
float currentValueOf(const juce::ValueTree& child, juce::AudioProcessorValueTreeState& parameters)
{
    // getRawParameterValue returns null for an unknown ID, which falls back to the stored or
    // default value.
    if (const auto* value = parameters.getRawParameterValue(child.getProperty(StateIDs::paramId).toString()))
        return value->load();
    return plainValueOf(child, parameters);
}
} // namespace

//==============================================================================
QVPresetManager::Notifier QVPresetManager::defaultNotifier()
{
    Notifier n;
    // Boxes need a running message manager and a primary display; without either, messages go to
    // stderr instead.
    const auto canShowBoxes = []
    {
        return juce::MessageManager::getInstanceWithoutCreating() != nullptr &&
               juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
    };
    n.inform = [canShowBoxes](const juce::String& title, const juce::String& message)
    {
        if (canShowBoxes())
            juce::NativeMessageBox::showAsync(juce::MessageBoxOptions()
                                                  .withIconType(juce::MessageBoxIconType::InfoIcon)
                                                  .withTitle(title)
                                                  .withMessage(message)
                                                  .withButton("OK"),
                                              nullptr);
        else
            std::cerr << title << ": " << message << std::endl;
    };
    // The answer is true only for the first button, Replace (result 0). Cancel gives false, and so
    // does the case with no box to show.
    n.confirm = [canShowBoxes](const juce::String& title, const juce::String& message,
                               std::function<void(bool)> answer)
    {
        if (canShowBoxes())
            juce::NativeMessageBox::showAsync(juce::MessageBoxOptions()
                                                  .withIconType(juce::MessageBoxIconType::QuestionIcon)
                                                  .withTitle(title)
                                                  .withMessage(message)
                                                  .withButton("Replace")
                                                  .withButton("Cancel"),
                                              [answer](int result)
                                              {
                                                  if (answer)
                                                      answer(result == 0);
                                              });
        else
        {
            std::cerr << title << ": " << message << std::endl;
            if (answer)
                answer(false);
        }
    };
    return n;
}

QVPresetManager::Notifier& QVPresetManager::notifier()
{
    // One notifier is shared by every manager and built on first use; its functions can be
    // replaced through the returned reference.
    static Notifier instance = defaultNotifier();
    return instance;
}

//==============================================================================
QVPresetManager::QVPresetManager(juce::AudioProcessorValueTreeState& p, juce::Value& processorPresetPath,
                                 juce::File folder, QVStateSnapshot* snapshot)
    : parameters(p), userFolder(folder.getChildFile("Presets").getChildFile("User")), shellFolder(folder),
      stateSnapshot(snapshot)
{
    // A failed folder creation only informs the user; later scans of the folder then find nothing.
    if (!userFolder.isDirectory() && !userFolder.createDirectory())
        notifier().inform("Unable to create preset directory",
                          "Unable to create preset directory in the following location: " +
                              quoted(userFolder.getFullPathName()) +
                              " - please make sure the specified location is valid.");

    // Listening to the state tree is what delivers valueTreeRedirected when replaceState swaps the
    // tree; without it, presetName would stay bound to the old tree.
    parameters.state.addListener(this);
    presetName.referTo(parameters.state.getPropertyAsValue(presetNameProperty, nullptr));
    presetPath.referTo(processorPresetPath);
}

// Copies the scan results and favourites, but registers its own listener and re-binds both Values,
// since the copied members carry no listener registrations or bindings. The reference cache starts
// empty.
QVPresetManager::QVPresetManager(const QVPresetManager& other)
    : juce::ValueTree::Listener(), factory(other.factory), userPresets(other.userPresets),
      userMenu(other.userMenu), parameters(other.parameters), userFolder(other.userFolder),
      shellFolder(other.shellFolder), favourites(other.favourites),
      favouritesFileCorrupt(other.favouritesFileCorrupt), stateSnapshot(other.stateSnapshot)
{
    parameters.state.addListener(this);
    presetName.referTo(parameters.state.getPropertyAsValue(presetNameProperty, nullptr));
    presetPath.referTo(other.presetPath);
}

QVPresetManager::~QVPresetManager()
{
    parameters.state.removeListener(this);
}

void QVPresetManager::valueTreeRedirected(juce::ValueTree& newTree)
{
    presetName.referTo(newTree.getPropertyAsValue(presetNameProperty, nullptr));
}

juce::File QVPresetManager::fileFromPath(const juce::String& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile(path);
}

//==============================================================================
int QVPresetManager::refreshPresets(const juce::File& folder, juce::PopupMenu& menu, int startId)
{
    // A startId of 0 means a fresh scan: both lists and the given menu are cleared and counting
    // starts at 1. A nonzero startId appends from that counter. The return value is the next free
    // counter.
    const int counter = startId == 0 ? 1 : startId;
    if (startId == 0)
    {
        userMenu.clear();
        userPresets.clear();
        menu.clear();
    }
    juce::StringArray ancestors;
    return scanFolder(folder, menu, counter, ancestors);
}

int QVPresetManager::scanFolder(const juce::File& folder, juce::PopupMenu& menu, int counter,
                                juce::StringArray& ancestors)
{
    // ancestors holds the resolved paths of the folders on the current recursion path, and this
    // folder is removed again before returning.
    ancestors.add(realPathOf(folder));
    auto children = folder.findChildFiles(juce::File::findFilesAndDirectories, false, "*");
    // Sorting by path, ignoring case, keeps the menu order independent of the order findChildFiles
    // returns.
    std::sort(children.begin(), children.end(),
              [](const juce::File& a, const juce::File& b)
              { return a.getFullPathName().compareIgnoreCase(b.getFullPathName()) < 0; });

    // Menu IDs sit above the factory presets; with 10 factory presets, the first user preset gets
    // ID 11.
    const int factoryCount = factory.presets.size();
    for (const auto& child : children)
    {
        if (child.isDirectory())
        {
            // Linked folders are followed, but one that leads back to a folder being scanned
            // would nest without end; the depth is bounded as well.
            if (ancestors.size() > maxFolderDepth || ancestors.contains(realPathOf(child)))
                continue;
            juce::PopupMenu subMenu;
            counter = scanFolder(child, subMenu, counter, ancestors);
            // A folder gets a submenu even when it is empty, and the counter carries on across
            // folders, so IDs stay unique.
            menu.addSubMenu(child.getFileName(), subMenu);
            continue;
        }

        // Only regular files with the preset extension are listed.
        if (!hasPresetExtension(child) || !QVSafeReading::isRegularFile(child))
            continue;

        const auto name = child.getFileNameWithoutExtension();
        auto tree = QVSafeReading::readPresetFile(child);
        if (tree.isValid())
        {
            // A preset whose first property differs from its file name gets the name property set
            // and is rewritten in place. A file that does not parse is still listed, unchanged.
            const auto firstValue = tree.getNumProperties() > 0
                                        ? tree.getProperty(tree.getPropertyName(0)).toString()
                                        : juce::String();
            if (firstValue != name)
            {
                tree.setProperty(presetNameProperty, name, nullptr);
                writePresetFile(tree, child);
            }
        }

        userPresets.add(child);
        // After a fresh scan, a preset's index in userPresets equals its menu ID minus
        // factoryCount minus 1.
        menu.addItem(factoryCount + counter, name, true, false);
        ++counter;
    }
    ancestors.remove(ancestors.size() - 1);
    return counter;
}

//==============================================================================
int QVPresetManager::getBypassParam() const
{
    // Checks children by position, only up to the number of processor parameters. Returns the
    // first child whose ID is the bypass ID, or -1 when there is none.
    const auto& state = parameters.state;
    const int limit = juce::jmin(state.getNumChildren(), parameters.processor.getParameters().size());
    for (int i = 0; i < limit; ++i)
        if (state.getChild(i).getProperty(StateIDs::paramId).toString() == bypassId)
            return i;
    return -1;
}

void QVPresetManager::installState(juce::ValueTree tree)
{
    // Writes the current bypass value into the incoming tree at the same child index, so loading a
    // preset leaves bypass as it is. This relies on the preset's children being in the state's
    // order.
    const int bypass = getBypassParam();
    if (bypass >= 0 && bypass < tree.getNumChildren())
        if (auto* value = parameters.getRawParameterValue(bypassId))
            tree.getChild(bypass).setProperty(StateIDs::paramValue, (double)value->load(), nullptr);

    // Values that are not finite numbers fall back to their parameter's default.
    QVSafeReading::removeUnreadableValues(tree);
    // The stored path is not installed with the state; the callers set presetPath themselves.
    tree.removeProperty(StateIDs::presetPath, nullptr);
    const QVStateSnapshot::ScopedReplacement replacing(stateSnapshot);
    parameters.replaceState(tree);
}

bool QVPresetManager::loadPreset(const juce::File& file)
{
    auto tree = QVSafeReading::readPresetFile(file);
    // Every read failure is reported as a missing file, whatever the cause.
    if (!tree.isValid())
    {
        notifier().inform("Unable to load preset",
                          "Unable to load the following preset: " + quoted(file.getFullPathName()) +
                              " - please make sure the preset file exists on your disk.");
        return false;
    }

    // The path and name are set only after the state is installed, and never on failure.
    installState(tree);
    presetPath = file.getFullPathName();
    presetName = file.getFileNameWithoutExtension();
    return true;
}

bool QVPresetManager::loadFactoryPreset(int index)
{
    if (factory.presets.isEmpty())
        return false;
    // An index with no factory preset gives an invalid tree and returns false without informing
    // the user.
    auto tree = factory.getFactoryPreset(index);
    if (!tree.isValid())
        return false;

    const auto name = tree.getProperty(presetNameProperty).toString();
    installState(tree);
    // The path is built from the name so that isFactoryPath recognises it later.
    presetPath = QVFactoryPresets::getFactoryPath(name);
    presetName = name;
    return true;
}

//==============================================================================
bool QVPresetManager::writePresetFile(const juce::ValueTree& state, const juce::File& file)
{
    auto xml = state.createXml();
    if (xml == nullptr)
        return false;
    // The path attribute is never written into a preset file.
    xml->removeAttribute(StateIDs::presetPath);

    juce::XmlElement::TextFormat format;
    format.newLineChars = "\r\n";
    format.lineWrapLength = 60;
    return replaceFileThroughTemporary(file, xml->toString(format));
}

bool QVPresetManager::writeCurrentState(const juce::File& file)
{
    // copyState includes the name property, because presetName writes into the state tree.
    if (writePresetFile(parameters.copyState(), file))
        return true;
    notifier().inform("Unable to save preset",
                      "Unable to save the following preset: " + quoted(file.getFullPathName()) +
                          " - please make sure the specified location is valid.");
    return false;
}

void QVPresetManager::savePreset()
{
    const auto file = fileFromPath(presetPath.toString());
    // Only a preset file is ever overwritten: a regular file that holds a preset (the one the
    // current preset was loaded from, whatever its extension).
    if (!factory.isFactoryPath(presetPath.toString()) && QVSafeReading::readPresetFile(file).isValid())
        writeCurrentState(file);
    // The user menu is rebuilt whether or not anything was written.
    refreshPresets(userFolder, userMenu, 0);
}

void QVPresetManager::savePresetAs(const juce::File& chosen)
{
    // A default-constructed File means no choice, and nothing happens.
    if (chosen == juce::File())
        return;
    // A name without the extension would never be listed again.
    const auto file =
        hasPresetExtension(chosen) ? chosen : chosen.getSiblingFile(chosen.getFileName() + extension);

    // Checked after the extension is added, so it is the final name that must not be a folder.
    if (file.isDirectory())
    {
        notifier().inform("Unable to save preset",
                          "Unable to save the following preset: " + quoted(file.getFullPathName()) +
                              " - please make sure the specified location is valid.");
        return;
    }

    if (!file.exists())
    {
        writePresetAs(file);
        return;
    }

    juce::WeakReference<QVPresetManager> self(this);
    // Overwriting waits for the answer. The default notifier answers false when it cannot show a
    // box, so nothing is overwritten then.
    notifier().confirm("Replace preset",
                       "The preset " + quoted(file.getFullPathName()) +
                           " already exists. Do you want to replace it?",
                       [self, file](bool replace)
                       {
                           // The answer may come after the manager is gone, or the file became a folder.
                           if (replace && self != nullptr && !file.isDirectory())
                               self->writePresetAs(file);
                       });
}

void QVPresetManager::writePresetAs(const juce::File& file)
{
    // The name is set first so that the written state carries it, and the path is set afterwards.
    // After a failed write, both still hold the new values.
    presetName = file.getFileNameWithoutExtension();
    writeCurrentState(file);
    presetPath = file.getFullPathName();
    refreshPresets(userFolder, userMenu, 0);
}

//==============================================================================
juce::ValueTree QVPresetManager::getReferencePreset() const
{
    const auto path = presetPath.toString();
    if (factory.isFactoryPath(path))
    {
        // A factory preset is keyed by path with the factorySize marker and no time, so it is
        // fetched again only when the path changes.
        if (!referenceCache.matches(path, ReferenceCache::factorySize, {}))
            referenceCache = {path,
                              ReferenceCache::factorySize,
                              {},
                              factory.getFactoryPreset(factory.getFactoryIndex(path))};
        // Returns a copy, so callers cannot alter the cached tree.
        return referenceCache.tree.createCopy();
    }
    if (path.isEmpty())
        return {};

    // A file path: read through the safe reader (no device, pipe or oversized file), and only
    // again once the file's size or modification time changed. Loading gave its non-finite
    // values their defaults, and so does the comparison.
    const auto file = fileFromPath(path);
    if (!QVSafeReading::isRegularFile(file))
    {
        // A path that is no regular file clears the cache, so a file that reappears is read
        // afresh.
        referenceCache = {};
        return {};
    }
    const auto size = file.getSize();
    const auto modified = file.getLastModificationTime();
    // A cached tree is reused only when the full path, size and modification time all match.
    if (!referenceCache.matches(file.getFullPathName(), size, modified))
    {
        // A file that fails to parse caches an invalid tree, which isCurrentPresetModified treats
        // as modified.
        auto tree = QVSafeReading::readPresetFile(file);
        QVSafeReading::removeUnreadableValues(tree);
        referenceCache = {file.getFullPathName(), size, modified, tree};
    }
    return referenceCache.tree.createCopy();
}

bool QVPresetManager::isCurrentPresetModified() const
{
    const auto reference = getReferencePreset();
    // No reference (an empty path, or an unreadable or non-regular file) counts as modified.
    if (!reference.isValid())
        return true;

    // The parameters' own values, not the tree's: the tree lags behind them until its timer
    // writes them, and writing them here would call the tree's listeners (among them the preset
    // label that asked) again from inside this comparison.
    const auto& state = parameters.state;
    // Values are compared after rounding to thousandths: 0.4996 and 0.5004 both give 500 and
    // match, while 0.5 and 0.5006 give 500 and 501 and differ.
    const auto thousandths = [](float v) { return juce::roundToInt((double)v * 1000.0); };
    // Children are matched by index and bypass is skipped. A reference child beyond the state's
    // children meets an invalid child, whose value reads as 0.
    for (int i = 0; i < reference.getNumChildren(); ++i)
    {
        const auto current = state.getChild(i);
        if (current.getProperty(StateIDs::paramId).toString() == bypassId)
            continue;
        if (thousandths(currentValueOf(current, parameters)) !=
            thousandths(plainValueOf(reference.getChild(i), parameters)))
            return true;
    }
    return false;
}

//==============================================================================
int QVPresetManager::FavouritePresetsSorter::compareElements(juce::String first, juce::String second)
{
    // Orders by file name without extension, naturally and ignoring case ("Pad 2" before "Pad
    // 10"). Equal names are then ordered by full path.
    const auto a = fileFromPath(first);
    const auto b = fileFromPath(second);
    const int byName = a.getFileNameWithoutExtension().compareNatural(b.getFileNameWithoutExtension(), false);
    if (byName != 0)
        return byName;
    return a.getFullPathName().compare(b.getFullPathName());
}

bool QVPresetManager::isAcceptableFavourite(const juce::String& entry) const
{
    // Factory entries are accepted without any file check.
    if (factory.isFactoryPath(entry))
        return true;
    if (entry.isEmpty())
        return false;
    // Any existing file is kept, whatever its extension: a preset loaded from it may be a favourite.
    return QVSafeReading::isRegularFile(userFolder.getChildFile(entry));
}

int QVPresetManager::readFavourites()
{
    const auto file = getFavouritesFile();
    // -1 here means nothing was read, and the list and the corrupt flag are left as they were.
    if (!file.exists() || file.isDirectory())
        return -1;

    // Cleared before reading, so an unreadable file leaves an empty list.
    favourites.clear();
    juce::String text;
    juce::var parsed;
    if (!QVSafeReading::readTextFile(file, QVSafeReading::maxFavouritesBytes, text) ||
        !QVSafeReading::parseJson(text, QVSafeReading::maxJsonDepth, parsed) || !parsed.isArray())
    {
        // The flag makes the next save move this file aside instead of overwriting it.
        favouritesFileCorrupt = true;
        return -1;
    }
    favouritesFileCorrupt = false;

    FavouritePresetsSorter sorter;
    int dropped = 0;
    for (const auto& element : *parsed.getArray())
    {
        // Non-string elements are skipped without counting as dropped, so they alone never trigger
        // a rewrite.
        if (!element.isString())
            continue;
        const auto entry = element.toString();
        // A repeated entry counts as dropped, so the file is written back without it.
        if (isAcceptableFavourite(entry) && !favourites.contains(entry))
            favourites.strings.addSorted(sorter, entry);
        else
            ++dropped;
    }
    // Counts the rejected or repeated string entries; 0 means the file matched the list.
    return dropped;
}

void QVPresetManager::loadFavouritePresets()
{
    // Rewrites the file only when entries were dropped, so a clean file is left untouched.
    if (readFavourites() > 0)
        saveFavouritePresets();
}

void QVPresetManager::saveFavouritePresets()
{
    const auto file = getFavouritesFile();
    // A file that could not be read is kept aside rather than silently replaced.
    if (favouritesFileCorrupt && file.existsAsFile())
    {
        // Any earlier aside copy is deleted first, so only the latest unreadable file is kept.
        const auto aside = file.getSiblingFile(file.getFileName() + badFileSuffix);
        aside.deleteFile();
        file.moveFileTo(aside);
    }
    favouritesFileCorrupt = false;

    // createDirectory succeeds when the folder already exists; only a failure to create it skips
    // the write.
    if (!file.getParentDirectory().createDirectory())
        return;

    juce::Array<juce::var> entries;
    for (const auto& entry : favourites)
        entries.add(entry);
    // Written as a compact JSON array of strings in the list's sorted order.
    replaceFileThroughTemporary(file, juce::JSON::toString(juce::var(entries), false));
}

juce::String QVPresetManager::getFavouriteKey(const juce::String& path) const
{
    if (factory.isFactoryPath(path))
        return path;
    // File keys are full paths, so relative and absolute forms of one file give the same key.
    return fileFromPath(path).getFullPathName();
}

bool QVPresetManager::isFavouritePreset() const
{
    return favourites.contains(getFavouriteKey(presetPath.toString()));
}

void QVPresetManager::setCurrentPresetFavourite(bool shouldBeFavourite)
{
    // Another instance may have changed the file since it was last read.
    if (readFavourites() < 0 && !favouritesFileCorrupt)
        favourites.clear();

    const auto key = getFavouriteKey(presetPath.toString());
    if (shouldBeFavourite)
    {
        // Nothing is added or saved for an empty path or an entry that isAcceptableFavourite
        // rejects.
        if (presetPath.toString().isEmpty() || !isAcceptableFavourite(key))
            return;
        favourites.addIfNotAlreadyThere(key);
    }
    else
    {
        // indexOf gives -1 for an absent key, and remove ignores an out-of-range index.
        favourites.remove(favourites.indexOf(key));
    }
    saveFavouritePresets();
}

// A preset file's bytes: decoded to text as the preset reader decodes a file, then parsed as a
// preset. The text goes through the XML gate and the framework's reader as well. A preset that
// loads is written back with the preset manager's writer and must read again to the same tree.
#include "FuzzSupport.h"
#include "QVPresetManager.h"
#include "QVSafeReading.h"
#include "QVStateIDs.h"

namespace
{
juce::File writtenPreset()
{
    return juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory)
        .getChildFile("SkrimbleFuzz")
        .getChildFile("Written back.preset");
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzing::initialise();
    if (!writtenPreset().getParentDirectory().createDirectory())
        fuzzing::fail("cannot make the preset folder");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (size_t)QVSafeReading::maxPresetBytes)
        return 0;
    juce::String text;
    if (!QVSafeReading::decodeText(data, size, text))
        return 0;
    auto preset = QVSafeReading::parsePresetText(text);
    fuzzing::checkXmlGate(text);
    if (!preset.isValid())
        return 0;

    // The writer leaves the preset path out, as loading a preset ignores it.
    const auto file = writtenPreset();
    if (!QVPresetManager::writePresetFile(preset, file))
        fuzzing::fail("cannot write the preset back");
    const auto again = QVSafeReading::readPresetFile(file);
    if (!again.isValid())
        fuzzing::fail("the preset reader refuses the preset written back", file.loadFileAsString());
    preset.removeProperty(StateIDs::presetPath, nullptr);
    fuzzing::checkSameTree(preset, again, "the preset written back reads as another preset");
    return 0;
}

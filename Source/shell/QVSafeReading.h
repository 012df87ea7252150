#pragma once
#include <JuceHeader.h>

// Careful readers for files and answers that come from outside the program: preset files,
// the favourites file and the update check's answer. Each caps the size before anything is
// parsed and refuses what a well-formed input never holds.
namespace QVSafeReading
{
// Largest preset file, favourites file or update answer that is read at all.
inline constexpr juce::int64 maxPresetBytes = 1024 * 1024;
inline constexpr juce::int64 maxFavouritesBytes = 1024 * 1024;
// Deepest nesting of arrays and objects a JSON text may have before it is parsed.
inline constexpr int maxJsonDepth = 32;
// Deepest element nesting a preset text may have before it is parsed (a preset has two levels).
inline constexpr int maxXmlDepth = 8;

// Whether the path names a regular file (following symbolic links): not a folder, a device, a
// pipe or a socket.
bool isRegularFile(const juce::File& file);

// Reads the whole text of a regular file of at most maxBytes bytes (byte-order marks honoured).
// Returns false, leaving text empty, for anything else.
bool readTextFile(const juce::File& file, juce::int64 maxBytes, juce::String& text);

// Deepest nesting of "[" and "{" outside strings in a JSON text.
int jsonNestingDepth(const juce::String& text);

// Deepest element nesting of an XML text, or a value above limit as soon as it is exceeded.
int xmlNestingDepth(const juce::String& text, int limit);

// Parses JSON text that nests at most maxDepth deep; false (result void) for deeper text or
// text that does not parse.
bool parseJson(const juce::String& text, int maxDepth, juce::var& result);

// Parses a preset text: XML without a document type declaration (so no external or nested
// entities) and without deep nesting, whose root is "Parameters" and holds at least one element, each a
// "PARAM" with an "id". Returns an invalid tree for anything else.
juce::ValueTree parsePresetText(const juce::String& text);

// A preset file through the two checks above: regular file, at most maxPresetBytes.
juce::ValueTree readPresetFile(const juce::File& file);
} // namespace QVSafeReading

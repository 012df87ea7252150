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
// Deepest element nesting a preset or a host state may have before it is parsed (both have two
// levels: the root and its PARAM elements).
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
// Text that this reading cannot follow as the framework's reader would (a document type
// declaration, a tag or character reference of an unusual form, bytes that are not UTF-8) also
// gives a value above limit.
int xmlNestingDepth(const juce::String& text, int limit);

// Parses JSON text that nests at most maxDepth deep; false (result void) for deeper text or
// text that does not parse.
bool parseJson(const juce::String& text, int maxDepth, juce::var& result);

// Whether XML text may be handed to the framework's reader, which recurses once per level of
// nesting: it has no document type declaration (so no external or nested entities) and nests at
// most maxDepth deep.
bool isShallowXml(const juce::String& text, int maxDepth);

// Parses XML text that isShallowXml accepts; null for anything else, which the framework's
// recursive reader never sees.
std::unique_ptr<juce::XmlElement> parseXml(const juce::String& text, int maxDepth);

// First four bytes of the framework's binary XML form ("VC2!" read as a little-endian number).
inline constexpr juce::uint32 binaryXmlMagic = 0x21324356;

// The XML text of bytes in the framework's binary XML form (magic, 32-bit length, text), framed as
// juce::AudioProcessor::getXmlFromBinary frames it; empty when the bytes do not have that form.
juce::String binaryXmlText(const void* data, int sizeInBytes);

// Whether bytes hold a tree in the framework's binary value-tree form (juce::ValueTree::
// writeToStream) that its recursive reader may be given: every string ends inside the bytes, every
// count of properties, children and array items and every value's size fits in the bytes that
// follow, and trees and arrays nest at most maxDepth deep.
bool isReadableValueTreeData(const void* data, size_t sizeInBytes, int maxDepth);

// Parses a preset text: XML without a document type declaration (so no external or nested
// entities) and without deep nesting, whose root is "Parameters" and holds at least one element, each a
// "PARAM" with an "id". Returns an invalid tree for anything else.
juce::ValueTree parsePresetText(const juce::String& text);

// A preset file through the two checks above: regular file, at most maxPresetBytes.
juce::ValueTree readPresetFile(const juce::File& file);
} // namespace QVSafeReading

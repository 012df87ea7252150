#pragma once
#include <JuceHeader.h>

// Careful readers for bytes that come from outside the program: host states, preset files, the
// favourites file, the update check's answer and the tape engine's files. Each reads its input
// whole and accepts it only in the form this program's own writers give it (or a plain variant of
// that form), before a framework parser sees it; anything else is refused.
namespace QVSafeReading
{
// Largest preset file, favourites file or update answer that is read at all.
inline constexpr juce::int64 maxPresetBytes = 1024 * 1024;
inline constexpr juce::int64 maxFavouritesBytes = 1024 * 1024;
// Deepest nesting of arrays and objects a JSON text may have before it is parsed.
inline constexpr int maxJsonDepth = 32;
// Deepest element nesting a preset or a host state may have before it is parsed (both have two
// levels: the root and its PARAM elements). Binary value trees are held to the same depth.
inline constexpr int maxXmlDepth = 8;

// Whether the path names a regular file (following symbolic links): not a folder, a device, a
// pipe or a socket.
bool isRegularFile(const juce::File& file);

// Whether bytes are well-formed UTF-8 (no overlong forms, surrogates or values beyond U+10FFFF)
// without a zero byte.
bool isValidUtf8(const char* data, size_t sizeInBytes);

// Decodes text as this program writes it: UTF-8 with or without its byte-order mark, or UTF-16 of
// either byte order with its byte-order mark; every character well-formed, none zero. Returns
// false, leaving text empty, for anything else.
bool decodeText(const void* data, size_t sizeInBytes, juce::String& text);

// Reads the whole text of a regular file of at most maxBytes bytes through decodeText. Returns
// false, leaving text empty, for anything else.
bool readTextFile(const juce::File& file, juce::int64 maxBytes, juce::String& text);

// Whether a JSON text is a standard JSON object or array, whitespace around it, nesting at most
// maxDepth deep, that the framework's parser reads as intended: no escape of a zero character or of
// a lone half of a surrogate pair (a high half escaped right before a low half is one character), no
// integer part beyond 18 digits and no exponent beyond 4, member names not empty, without escapes
// and distinct within their object. The escape "\a", which the framework's writer uses, is taken
// too.
bool isReadableJson(const juce::String& text, int maxDepth);

// Parses JSON text that isReadableJson accepts; false (result void) for anything else. An escaped
// surrogate pair, as the framework's writer gives a character beyond U+FFFF, reads as that one
// character (the framework's parser alone would keep the two halves, which is not UTF-8).
bool parseJson(const juce::String& text, int maxDepth, juce::var& result);

// Whether the whole of an XML text has the form the framework's writer gives a state or a preset,
// nesting at most maxDepth deep: an optional XML declaration, whitespace and comments, one root
// element, then only whitespace and comments. Inside elements: elements whose attributes are
// name="value" (or 'value') with distinct names, text, comments and CDATA sections; references only
// as the five named ones and complete numeric ones of a character. Names are ASCII. Anything else
// (another processing instruction, a document type, a reference cut short, text outside the root,
// a closing tag that does not match, an attribute the framework would decode as binary data) is
// refused, so the framework's reader only ever sees text it reads as intended.
bool isReadableXml(const juce::String& text, int maxDepth);

// Parses XML text that isReadableXml accepts; null for anything else, which the framework's
// reader never sees.
std::unique_ptr<juce::XmlElement> parseXml(const juce::String& text, int maxDepth);

// First four bytes of the framework's binary XML form ("VC2!" read as a little-endian number).
inline constexpr juce::uint32 binaryXmlMagic = 0x21324356;

// The XML text of bytes in the framework's binary XML form (magic, 32-bit length L, text): the
// first min(L, size - 8) bytes after the header, ended early by a zero byte. Empty when the bytes
// do not have that form or the text is not well-formed UTF-8.
juce::String binaryXmlText(const void* data, int sizeInBytes);

// Whether bytes hold exactly one tree in the framework's binary value-tree form
// (juce::ValueTree::writeToStream) that its recursive reader may be given: every name and string
// zero-terminated, well-formed UTF-8 and (names) not empty; property names distinct within a tree;
// every value of a known type and of its type's size, doubles finite; every count and size fitting
// in the bytes that follow; trees and arrays nesting at most maxDepth deep; nothing after the tree.
bool isReadableValueTreeData(const void* data, size_t sizeInBytes, int maxDepth);

// A tree in the framework's binary value-tree form, read only when isReadableValueTreeData accepts
// the bytes; an invalid tree for anything else.
juce::ValueTree readValueTreeData(const void* data, size_t sizeInBytes, int maxDepth = maxXmlDepth);

// Parses a preset text through parseXml: its root must be "Parameters" and hold at least one
// element, each a "PARAM" with an "id". Returns an invalid tree for anything else.
juce::ValueTree parsePresetText(const juce::String& text);

// A preset file through readTextFile (at most maxPresetBytes) and parsePresetText.
juce::ValueTree readPresetFile(const juce::File& file);

// Whether the framework's number readers (juce::String::getDoubleValue, which parameter values,
// settings and JSON numbers go through) can take the text: every exponent in it has at most four
// digits, where theirs would overflow.
bool isSafeNumberText(const juce::String& text);

// The number at the start of a text as the framework's number reader gives it (0 when there is
// none), without its overflow: an exponent of more than four digits (leading zeros aside) reads as
// 9999, so a huge value is infinite and a tiny one zero. A "nan" reads as no number, 0.
double readLeadingNumber(const juce::String& text);

// Removes from a parameter state the "value" of every child that is no finite number the framework
// can read ("nan", "inf", an overflowing or overlong exponent): the parameter then takes its
// default when the state is installed.
void removeUnreadableValues(juce::ValueTree& state);

// Largest settings file that is read at all.
inline constexpr juce::int64 maxSettingsBytes = 1024 * 1024;

// Whether a juce::PropertiesFile in XML form may be given to the framework to load: a regular file
// of at most maxSettingsBytes that readTextFile takes, holding XML that isReadableXml accepts whose
// root "PROPERTIES" has no attributes and holds only "VALUE" elements with a "name" and a "val" and
// nothing inside; no "val" holds a "<" (the framework's writer tries every value as XML) and every
// one is a text isSafeNumberText accepts. A missing file is readable (it loads as empty).
bool isReadableSettingsFile(const juce::File& file);

// Whether the Standalone app's own settings file (juce::StandalonePluginHolder's properties file,
// ~/.config/<name>.settings) may be given to the framework to load: a regular file of at most
// maxSettingsBytes in UTF-8, its root starting in its first 4 KB after nothing but the XML
// declaration, with the structure isReadableSettingsFile checks except that a value may hold one
// element in place of its "val", as the writer stores XML. Each name appears once and is one the
// app writes, with a value of the form it writes:
// - filterState: the plug-in's state as juce::MemoryBlock::toBase64Encoding writes it
//   (QVFormatStates::isLv2StateString);
// - audioSetup: a "DEVICESETUP" element of the form juce::AudioDeviceManager::createStateXml gives
//   (its attributes and "MIDIINPUT" children only; numbers in their plain forms, the buffer size
//   from 1 to 65536, channel masks of at most 1024 binary digits), or an empty text;
// - shouldMuteInput: "0" or "1"; windowX, windowY: integers from -32768 to 32767;
// - lastStateFile: an absolute path.
// A missing file is readable (it loads as empty).
bool isReadableStandaloneSettingsFile(const juce::File& file);

// Moves a file that isReadable refuses to "<name>.bad", replacing an older one, so that the
// framework, which would read it as it finds it, starts without it. A missing file stays missing.
void setAsideUnreadableFile(const juce::File& file, bool (*isReadable)(const juce::File&));
} // namespace QVSafeReading

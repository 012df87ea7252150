#include "QVFormatStates.h"
#include "QVSafeReading.h"

#include <array>
#include <climits>
#include <cstring>
#include <new>

namespace QVFormatStates
{
namespace
{
// The identifier JUCE's VST3 wrapper ends its trailer with, without a terminating zero.
constexpr char privateDataIdentifier[] = "JUCEPrivateData";
constexpr size_t identifierSize = sizeof(privateDataIdentifier) - 1;
// [int64 0][int64 private size][identifier] around the private tree.
constexpr size_t trailerSize = 2 * sizeof(juce::uint64) + identifierSize;

juce::uint64 readUInt64(const juce::uint8* bytes)
{
    juce::uint64 value = 0;
    std::memcpy(&value, bytes, sizeof(value));
    return juce::ByteOrder::swapIfBigEndian(value);
}

// The characters of juce::MemoryBlock::toBase64Encoding, in the order of the six-bit values they
// stand for.
constexpr char base64Alphabet[] = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";

constexpr std::array<juce::int8, 256> makeBase64Values()
{
    std::array<juce::int8, 256> values{};
    for (auto& v : values)
        v = -1;
    for (int i = 0; i < 64; ++i)
        values[(juce::uint8)base64Alphabet[i]] = (juce::int8)i;
    return values;
}
constexpr auto base64Values = makeBase64Values();

juce::uint64 base64CharCount(juce::uint64 numBytes)
{
    return (numBytes * 8 + 5) / 6;
}
} // namespace

bool splitVst3State(const void* data, int sizeInBytes, Vst3StateParts& parts)
{
    parts = {};
    if (sizeInBytes < 0 || (data == nullptr && sizeInBytes > 0))
        return false;

    const auto* bytes = static_cast<const juce::uint8*>(data);
    const auto size = (size_t)sizeInBytes;
    if (size < identifierSize ||
        std::memcmp(bytes + size - identifierSize, privateDataIdentifier, identifierSize) != 0)
    {
        parts.pluginSize = sizeInBytes;
        return true;
    }

    if (size < trailerSize)
        return false;
    const auto privateSize = readUInt64(bytes + size - identifierSize - sizeof(juce::uint64));
    if (privateSize > size - trailerSize)
        return false;

    const auto pluginSize = size - trailerSize - (size_t)privateSize;
    if (readUInt64(bytes + pluginSize) != 0)
        return false;

    const auto* privateData = bytes + pluginSize + sizeof(juce::uint64);
    if (privateSize > 0 &&
        !QVSafeReading::isReadableValueTreeData(privateData, (size_t)privateSize, QVSafeReading::maxXmlDepth))
        return false;

    parts.pluginSize = (int)pluginSize;
    parts.privateData = privateSize > 0 ? privateData : nullptr;
    parts.privateSize = (int)privateSize;
    return true;
}

juce::ValueTree readVst3PrivateTree(const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 0)
        return {};
    return QVSafeReading::readValueTreeData(data, (size_t)sizeInBytes, QVSafeReading::maxXmlDepth);
}

namespace
{
// Where the characters of an LV2 state string begin and end, and how many bytes they stand for.
struct Lv2StateLayout
{
    size_t firstChar = 0, endOfChars = 0;
    juce::uint64 numBytes = 0;
};

// Whether text is exactly what juce::MemoryBlock::toBase64Encoding writes (see
// decodeLv2StateString); fills layout when it is.
bool readLv2StateLayout(const void* data, size_t sizeInBytes, Lv2StateLayout& layout)
{
    if (data == nullptr)
        return false;

    const auto* text = static_cast<const char*>(data);
    const auto* zero = static_cast<const char*>(std::memchr(text, 0, sizeInBytes));
    const size_t length = zero != nullptr ? (size_t)(zero - text) : sizeInBytes;

    // The decimal length, as juce::String writes an unsigned number.
    size_t pos = 0;
    juce::uint64 numBytes = 0;
    while (pos < length && text[pos] >= '0' && text[pos] <= '9')
    {
        if (pos == 1 && numBytes == 0)
            return false; // a leading zero
        numBytes = numBytes * 10 + (juce::uint64)(text[pos] - '0');
        if (numBytes > (juce::uint64)INT_MAX)
            return false;
        ++pos;
    }
    if (pos == 0 || pos == length || text[pos] != '.')
        return false;
    ++pos;

    const auto numChars = base64CharCount(numBytes);
    if ((juce::uint64)(length - pos) != numChars)
        return false;

    for (size_t i = pos; i < length; ++i)
        if (base64Values[(juce::uint8)text[i]] < 0)
            return false;

    // The writer fills bits beyond the last byte with zeros.
    if (numChars > 0)
    {
        const auto unusedBits = (int)(numChars * 6 - numBytes * 8);
        if ((base64Values[(juce::uint8)text[length - 1]] >> (6 - unusedBits)) != 0)
            return false;
    }

    layout = {pos, length, numBytes};
    return true;
}
} // namespace

bool isLv2StateString(const void* data, size_t sizeInBytes)
{
    Lv2StateLayout layout;
    return readLv2StateLayout(data, sizeInBytes, layout);
}

bool decodeLv2StateString(const void* data, size_t sizeInBytes, juce::MemoryBlock& block)
{
    block.reset();
    Lv2StateLayout layout;
    if (!readLv2StateLayout(data, sizeInBytes, layout))
        return false;

    try
    {
        block.setSize((size_t)layout.numBytes, false);
    }
    catch (const std::bad_alloc&)
    {
        block.reset();
        return false;
    }

    // Six bits a character, the first character's bits first, each byte filled from its lowest bit.
    const auto* text = static_cast<const char*>(data);
    auto* out = static_cast<juce::uint8*>(block.getData());
    juce::uint32 bits = 0;
    int numBits = 0;
    size_t written = 0;
    for (size_t i = layout.firstChar; i < layout.endOfChars; ++i)
    {
        bits |= (juce::uint32)base64Values[(juce::uint8)text[i]] << numBits;
        numBits += 6;
        if (numBits >= 8)
        {
            out[written++] = (juce::uint8)(bits & 0xff);
            bits >>= 8;
            numBits -= 8;
        }
    }
    jassert(written == (size_t)layout.numBytes);
    return true;
}

void setAsideUnreadableStandaloneSettings(const juce::File& file)
{
    QVSafeReading::setAsideUnreadableFile(file, QVSafeReading::isReadableStandaloneSettingsFile);
}
} // namespace QVFormatStates

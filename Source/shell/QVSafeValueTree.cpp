#include "QVSafeReading.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace QVSafeReading
{
namespace
{
// Follows the binary value-tree form as juce::ValueTree::writeToStream and juce::var::writeToStream
// write it, with an explicit stack in place of the recursion of their readers, and accepts only
// what those writers give: the readers trust every count and size, and compare and copy strings as
// zero-terminated UTF-8.
class ValueTreeDataScan
{
public:
    ValueTreeDataScan(const void* data, size_t size, int maxDepth)
        : next(static_cast<const juce::uint8*>(data)), end(next + size), maxDepth(maxDepth)
    {
    }

    bool accepts()
    {
        if (next == nullptr || !startTree())
            return false;

        while (!levels.empty())
        {
            auto& level = levels.back();
            if (level.remaining == 0)
            {
                if (!finishLevel(level))
                    return false;
                continue;
            }

            --level.remaining;
            bool ok = true;
            switch (level.kind)
            {
                case Kind::properties:
                    ok = readName(level.bound, level.names) && readValue(level.bound);
                    break;
                case Kind::children:
                    ok = startTree();
                    break;
                case Kind::arrayItems:
                    ok = readValue(level.bound);
                    break;
            }
            if (!ok)
                return false;
        }
        return next == end;
    }

private:
    enum class Kind
    {
        properties,
        children,
        arrayItems
    };
    struct Level
    {
        Kind kind;
        int remaining;
        // Where this level's bytes end: the whole data, or the end of the array value it reads.
        const juce::uint8* bound;
        // The property names of a tree, which must all differ.
        std::vector<std::string_view> names;
    };

    // The framework's markers of value types.
    enum Marker : juce::uint8
    {
        intMarker = 1,
        trueMarker = 2,
        falseMarker = 3,
        doubleMarker = 4,
        stringMarker = 5,
        int64Marker = 6,
        arrayMarker = 7,
        binaryMarker = 8,
        undefinedMarker = 9
    };

    bool push(Kind kind, int count, const juce::uint8* bound)
    {
        if ((int)levels.size() >= maxDepth)
            return false;
        levels.push_back({kind, count, bound, {}});
        return true;
    }

    bool finishLevel(Level& level)
    {
        if (level.kind == Kind::properties)
        {
            std::sort(level.names.begin(), level.names.end());
            if (std::adjacent_find(level.names.begin(), level.names.end()) != level.names.end())
                return false;
            // A tree's children come after its properties.
            const int numChildren = readCount(level.bound);
            if (numChildren < 0)
                return false;
            level.kind = Kind::children;
            level.remaining = numChildren;
            level.names = {};
            return true;
        }
        // An array value's items fill exactly the size written before it.
        const bool filled = level.kind != Kind::arrayItems || next == level.bound;
        levels.pop_back();
        return filled;
    }

    // A zero-terminated name that is not empty and is well-formed UTF-8.
    bool readName(const juce::uint8* bound, std::vector<std::string_view>& names)
    {
        const auto* zero = std::find(next, bound, (juce::uint8)0);
        if (zero == bound || zero == next || !isValidUtf8((const char*)next, (size_t)(zero - next)))
            return false;
        names.emplace_back((const char*)next, (size_t)(zero - next));
        next = zero + 1;
        return true;
    }

    // A compressed integer as juce::OutputStream::writeCompressedInt writes one that is not
    // negative: a byte with the count of little-endian bytes that follow (at most four), then those
    // bytes. -1 for anything else.
    int readCompressedSize(const juce::uint8* bound)
    {
        if (next == bound)
            return -1;
        const int numBytes = *next++;
        if (numBytes > 4 || numBytes > bound - next)
            return -1;
        juce::uint32 value = 0;
        for (int i = 0; i < numBytes; ++i)
            value |= (juce::uint32)next[i] << (8 * i);
        next += numBytes;
        return value > (juce::uint32)std::numeric_limits<int>::max() ? -1 : (int)value;
    }

    // A count of items that follow, each of which takes at least one byte.
    int readCount(const juce::uint8* bound)
    {
        const int count = readCompressedSize(bound);
        return count > bound - next ? -1 : count;
    }

    bool startTree()
    {
        std::vector<std::string_view> typeName;
        if (!readName(end, typeName))
            return false;
        const int numProperties = readCount(end);
        return numProperties >= 0 && push(Kind::properties, numProperties, end);
    }

    bool readValue(const juce::uint8* bound)
    {
        const int numBytes = readCompressedSize(bound);
        if (numBytes < 0 || numBytes > bound - next)
            return false;
        if (numBytes == 0)
            return true; // a void value

        const auto* valueEnd = next + numBytes;
        const auto marker = *next++;
        const auto payload = numBytes - 1;
        switch (marker)
        {
            case intMarker:
                next = valueEnd;
                return payload == 4;
            case int64Marker:
                next = valueEnd;
                return payload == 8;
            case doubleMarker:
            {
                // Only finite numbers: the framework turns a value into text with a conversion to
                // int that is undefined for the others.
                if (payload != 8)
                    return false;
                juce::uint64 bits = 0;
                for (int i = 0; i < 8; ++i)
                    bits |= (juce::uint64)next[i] << (8 * i);
                next = valueEnd;
                return ((bits >> 52) & 0x7ff) != 0x7ff;
            }
            case trueMarker:
            case falseMarker:
            case undefinedMarker:
                return payload == 0;
            case stringMarker:
            {
                // The text and its terminating zero.
                const auto* text = (const char*)next;
                next = valueEnd;
                return payload >= 1 && text[payload - 1] == 0 && isValidUtf8(text, (size_t)payload - 1);
            }
            case binaryMarker:
                next = valueEnd;
                return true;
            case arrayMarker:
            {
                const int count = readCount(valueEnd);
                return count >= 0 && push(Kind::arrayItems, count, valueEnd);
            }
            default:
                return false;
        }
    }

    const juce::uint8* next;
    const juce::uint8* const end;
    const int maxDepth;
    std::vector<Level> levels;
};
} // namespace

bool isReadableValueTreeData(const void* data, size_t sizeInBytes, int maxDepth)
{
    return ValueTreeDataScan(data, sizeInBytes, maxDepth).accepts();
}

juce::ValueTree readValueTreeData(const void* data, size_t sizeInBytes, int maxDepth)
{
    if (!isReadableValueTreeData(data, sizeInBytes, maxDepth))
        return {};
    return juce::ValueTree::readFromData(data, sizeInBytes);
}
} // namespace QVSafeReading

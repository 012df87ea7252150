#include "QVSafeReading.h"
#include "QVStateIDs.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace QVSafeReading
{
bool isRegularFile(const juce::File& file)
{
    if (file.getFullPathName().isEmpty())
        return false;
    std::error_code error;
    return std::filesystem::is_regular_file(std::filesystem::u8path(file.getFullPathName().toStdString()),
                                            error);
}

bool readTextFile(const juce::File& file, juce::int64 maxBytes, juce::String& text)
{
    text.clear();
    if (!isRegularFile(file) || file.getSize() > maxBytes)
        return false;

    juce::FileInputStream in(file);
    if (!in.openedOk())
        return false;

    // Read one byte beyond the cap so that a file that grew meanwhile is still refused.
    juce::MemoryBlock data;
    const auto read = in.readIntoMemoryBlock(data, (ssize_t)maxBytes + 1);
    if ((juce::int64)read > maxBytes)
        return false;

    text = juce::String::createStringFromData(data.getData(), (int)data.getSize());
    return true;
}

int jsonNestingDepth(const juce::String& text)
{
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    bool escaped = false;

    for (auto p = text.getCharPointer(); !p.isEmpty(); ++p)
    {
        const auto c = *p;
        if (inString)
        {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }

        if (c == '"')
            inString = true;
        else if (c == '[' || c == '{')
            deepest = juce::jmax(deepest, ++depth);
        else if ((c == ']' || c == '}') && depth > 0)
            --depth;
    }
    return deepest;
}

namespace
{
using TextPointer = juce::String::CharPointerType;

// A name character as the framework's XML reader takes it.
bool isXmlNameChar(juce::juce_wchar c)
{
    return juce::CharacterFunctions::isLetterOrDigit(c) || c == '_' || c == '-' || c == ':' || c == '.';
}

bool startsWith(TextPointer p, const char* prefix)
{
    return p.compareUpTo(juce::CharPointer_ASCII(prefix), (int)strlen(prefix)) == 0;
}

// Moves p past the next occurrence of terminator; false when there is none.
bool skipPast(TextPointer& p, const char* terminator)
{
    const auto found = p.indexOf(juce::CharPointer_ASCII(terminator));
    if (found < 0)
        return false;
    p += found + (int)strlen(terminator);
    return true;
}

void skipWhitespace(TextPointer& p)
{
    while (juce::CharacterFunctions::isWhitespace(*p))
        ++p;
}

// Moves p (at an ampersand) past one of the references the framework's reader expands on its
// own: the five named characters and decimal or hexadecimal character codes of the lengths it
// accepts. False for anything else (a reference to a declared entity, a stray ampersand).
bool skipCharacterReference(TextPointer& p)
{
    ++p;
    for (const auto* name : {"amp;", "quot;", "apos;", "lt;", "gt;"})
    {
        const auto length = (int)strlen(name);
        if (p.compareIgnoreCaseUpTo(juce::CharPointer_ASCII(name), length) == 0)
        {
            p += length;
            return true;
        }
    }
    if (*p != '#')
        return false;
    ++p;
    const bool hex = *p == 'x' || *p == 'X';
    if (hex)
        ++p;
    int digits = 0;
    for (; *p != ';'; ++p, ++digits)
    {
        const bool isDigit =
            hex ? juce::CharacterFunctions::getHexDigitValue(*p) >= 0 : (*p >= '0' && *p <= '9');
        if (!isDigit || digits == (hex ? 8 : 12))
            return false;
    }
    ++p;
    return digits > 0;
}

// Moves p (at the first character after a tag's name) past the tag's attributes and its closing
// "/>" or ">". False when the tag does not have the plain form name="value" or name='value'.
bool skipAttributes(TextPointer& p, bool& selfClosing)
{
    for (;;)
    {
        skipWhitespace(p);
        if (startsWith(p, "/>"))
        {
            p += 2;
            selfClosing = true;
            return true;
        }
        if (*p == '>')
        {
            ++p;
            selfClosing = false;
            return true;
        }
        if (!isXmlNameChar(*p))
            return false;
        while (isXmlNameChar(*p))
            ++p;
        skipWhitespace(p);
        if (*p != '=')
            return false;
        ++p;
        skipWhitespace(p);
        const auto quote = *p;
        if (quote != '"' && quote != '\'')
            return false;
        ++p;
        while (*p != quote)
        {
            if (*p == 0)
                return false;
            if (*p != '&')
                ++p;
            else if (!skipCharacterReference(p))
                return false;
        }
        ++p;
    }
}
} // namespace

int xmlNestingDepth(const juce::String& text, int limit)
{
    // The text is followed as the framework's reader follows it, but without recursion: comments,
    // processing instructions and character data are skipped whole, so that nothing inside them
    // counts as a tag. Whatever this reading cannot follow (a document type declaration, a tag or
    // reference of another form, bytes that are not UTF-8) is answered as too deep, since the
    // framework's reader may read it another way.
    const int unreadable = limit + 1;

    // Stepping over a character and decoding it agree only on valid UTF-8, and the framework's
    // reader does both.
    const auto* raw = text.toRawUTF8();
    if (!juce::CharPointer_UTF8::isValidString(raw, (int)std::strlen(raw)))
        return unreadable;

    int depth = 0;
    int deepest = 0;
    auto p = text.getCharPointer();

    for (;;)
    {
        const auto c = *p;
        if (c == 0)
            return deepest;

        if (c != '<')
        {
            // Text outside the root: the reader takes no (further) element.
            if (depth == 0 && !juce::CharacterFunctions::isWhitespace(c))
                return deepest;
            if (c != '&')
                ++p;
            else if (!skipCharacterReference(p))
                return unreadable;
            continue;
        }

        if (startsWith(p, "<!--"))
        {
            if (!skipPast(p, "-->"))
                return deepest;
        }
        else if (startsWith(p, "<?"))
        {
            if (!skipPast(p, "?>"))
                return deepest;
        }
        else if (depth > 0 && startsWith(p, "<![CDATA["))
        {
            if (!skipPast(p, "]]>"))
                return deepest;
        }
        else if (p[1] == '/')
        {
            // A closing tag ends the innermost open element, whatever its name.
            if (depth == 0)
                return unreadable;
            if (!skipPast(p, ">") || --depth == 0)
                return deepest;
        }
        else if (isXmlNameChar(p[1]))
        {
            ++p;
            while (isXmlNameChar(*p))
                ++p;
            deepest = juce::jmax(deepest, depth + 1);
            if (deepest > limit)
                return deepest;
            bool selfClosing = false;
            if (!skipAttributes(p, selfClosing))
                return unreadable;
            if (!selfClosing)
                ++depth;
            else if (depth == 0)
                return deepest; // an empty root
        }
        else
        {
            return unreadable;
        }
    }
}

bool parseJson(const juce::String& text, int maxDepth, juce::var& result)
{
    result = juce::var();
    if (jsonNestingDepth(text) > maxDepth)
        return false;
    return juce::JSON::parse(text, result).wasOk();
}

bool isShallowXml(const juce::String& text, int maxDepth)
{
    // The scan also refuses a document type declaration (markup starting "<!" that is neither a
    // comment nor character data), the only way to reach external files or nested entities.
    return xmlNestingDepth(text, maxDepth) <= maxDepth;
}

std::unique_ptr<juce::XmlElement> parseXml(const juce::String& text, int maxDepth)
{
    if (!isShallowXml(text, maxDepth))
        return {};
    return juce::parseXML(text);
}

juce::String binaryXmlText(const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt(data) != binaryXmlMagic)
        return {};
    const auto* bytes = static_cast<const char*>(data);
    const auto length = (int)juce::ByteOrder::littleEndianInt(bytes + 4);
    if (length <= 0)
        return {};
    return juce::String::fromUTF8(bytes + 8, juce::jmin(sizeInBytes - 8, length));
}

namespace
{
// Follows the binary value-tree form as juce::ValueTree::readFromStream and
// juce::var::readFromStream read it, with an explicit stack in place of their recursion.
class ValueTreeDataScan
{
public:
    ValueTreeDataScan(const void* data, size_t size, int maxDepth)
        : next(static_cast<const juce::uint8*>(data)), end(next + size), depthLimit(maxDepth)
    {
    }

    // True when the reader, given these bytes, recurses at most depthLimit deep and sizes or loops
    // by no count that the bytes cannot hold. Bytes that end early are fine: past their end the
    // reader reads empty names and zero counts, and builds nothing more.
    bool isReadable()
    {
        if (next == nullptr)
            return false;
        startTree();
        while (!stopped && !levels.empty())
        {
            auto& level = levels.back();
            if (level.remaining == 0)
            {
                if (level.kind == Kind::properties)
                {
                    // A tree's children come after its properties.
                    level.kind = Kind::children;
                    level.remaining = readCount();
                }
                else
                {
                    levels.pop_back();
                }
                continue;
            }

            --level.remaining;
            if (level.kind == Kind::properties)
            {
                readName();
                readValue();
            }
            else if (level.kind == Kind::children)
            {
                startTree();
            }
            else
            {
                readValue();
            }
        }
        return !corrupt;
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
    };

    // The framework's markers of the value types whose size does not follow from their length
    // field; strings, binary data and unknown markers take as many bytes as that field says.
    enum Marker : juce::uint8
    {
        intMarker = 1,
        trueMarker = 2,
        falseMarker = 3,
        doubleMarker = 4,
        int64Marker = 6,
        arrayMarker = 7
    };

    size_t left() const { return (size_t)(end - next); }
    void fail() { corrupt = stopped = true; }
    void finish()
    {
        next = end;
        stopped = true;
    }

    void skip(size_t count)
    {
        if (count > left())
            finish();
        else
            next += count;
    }

    // A name that is not empty: the reader takes an empty one for corrupt data and then reads on
    // out of step.
    void readName()
    {
        if (stopped)
            return;
        const auto* zero = std::find(next, end, (juce::uint8)0);
        if (zero == end)
            finish();
        else if (zero == next)
            fail();
        else
            next = zero + 1;
    }

    juce::int64 readCompressedInt()
    {
        if (stopped)
            return 0;
        if (next == end)
        {
            finish();
            return 0;
        }
        const auto sizeByte = *next++;
        const int numBytes = sizeByte & 0x7f;
        if (numBytes > 4)
        {
            fail();
            return 0;
        }
        if ((size_t)numBytes > left())
        {
            finish();
            return 0;
        }
        juce::int64 magnitude = 0;
        for (int i = 0; i < numBytes; ++i)
            magnitude |= (juce::int64)next[i] << (8 * i);
        next += numBytes;
        return (sizeByte & 0x80) != 0 ? -magnitude : magnitude;
    }

    // A count of items that follow, each of which takes at least one byte.
    int readCount()
    {
        const auto count = readCompressedInt();
        if (!stopped && (count < 0 || (size_t)count > left()))
            fail();
        return stopped ? 0 : (int)count;
    }

    void push(Kind kind, int count)
    {
        if (stopped)
            return;
        if ((int)levels.size() >= depthLimit)
            fail();
        else
            levels.push_back({kind, count});
    }

    void startTree()
    {
        readName();
        const int numProperties = readCount();
        push(Kind::properties, numProperties);
    }

    void readValue()
    {
        const auto numBytes = readCompressedInt();
        if (stopped || numBytes == 0)
            return;
        if (numBytes < 0 || (size_t)numBytes > left())
        {
            fail();
            return;
        }
        switch (*next++)
        {
            case intMarker:
                skip(4);
                break;
            case int64Marker:
            case doubleMarker:
                skip(8);
                break;
            case trueMarker:
            case falseMarker:
                break;
            case arrayMarker:
            {
                const int count = readCount();
                push(Kind::arrayItems, count);
                break;
            }
            default:
                skip((size_t)numBytes - 1);
                break;
        }
    }

    const juce::uint8* next;
    const juce::uint8* const end;
    const int depthLimit;
    std::vector<Level> levels;
    bool stopped = false;
    bool corrupt = false;
};
} // namespace

bool isReadableValueTreeData(const void* data, size_t sizeInBytes, int maxDepth)
{
    return ValueTreeDataScan(data, sizeInBytes, maxDepth).isReadable();
}

juce::ValueTree parsePresetText(const juce::String& text)
{
    const auto root = parseXml(text, maxXmlDepth);
    if (root == nullptr || !root->hasTagName(StateIDs::treeType) || root->getNumChildElements() == 0)
        return {};

    for (auto* child : root->getChildIterator())
        if (!child->hasTagName(StateIDs::paramTag) || !child->hasAttribute(StateIDs::paramId))
            return {};

    return juce::ValueTree::fromXml(*root);
}

juce::ValueTree readPresetFile(const juce::File& file)
{
    juce::String text;
    if (!readTextFile(file, maxPresetBytes, text))
        return {};
    return parsePresetText(text);
}
} // namespace QVSafeReading

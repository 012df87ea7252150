#include "QVSafeReading.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace QVSafeReading
{
namespace
{
// An escaped surrogate pair ("\ud83c\udfb8", twelve characters) and the one character it stands for.
struct SurrogatePairEscape
{
    size_t offset; // of the first backslash, in bytes from the start of the text
    juce::juce_wchar character;
};
constexpr size_t surrogatePairEscapeLength = 12;

// Follows a JSON text (RFC 8259) to its end without recursion. Beyond the standard it keeps what
// the framework's parser would read wrongly away from it: escapes of no character or of a lone half
// of a surrogate pair (it would store them as they are, which is not UTF-8), integer parts beyond
// 18 digits and exponents beyond 4 (its number readers overflow), member names used twice in an
// object (it compares the two values, turning text into numbers) or written with escapes (which
// would hide a repeat), and nesting beyond the limit. It also takes the escape "\a", which the
// framework's writer uses. A high half escaped right before a low half is one character: the
// framework's parser does not join the two, so the scan lists each pair for parseJson to write as
// that character.
class JsonGrammarScan
{
public:
    JsonGrammarScan(const char* begin, const char* textEnd, int depthLimit)
        : start(begin), p(begin), end(textEnd), maxDepth(depthLimit)
    {
    }

    // The surrogate pairs escaped in a text that accepts() took, in the order of the text.
    const std::vector<SurrogatePairEscape>& surrogatePairs() const { return pairs; }

    bool accepts()
    {
        if (!isValidUtf8(p, (size_t)(end - p)))
            return false;
        skipSpace();
        if (at(0) != '{' && at(0) != '[')
            return false;
        if (!readValue())
            return false;
        skipSpace();
        return p == end;
    }

private:
    static constexpr int maxIntegerDigits = 18;
    static constexpr int maxExponentDigits = 4;

    char at(ptrdiff_t offset) const { return offset < end - p ? p[offset] : '\0'; }
    static bool isDigit(char c) { return c >= '0' && c <= '9'; }

    void skipSpace()
    {
        while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r'))
            ++p;
    }

    bool skipWord(std::string_view word)
    {
        if ((size_t)(end - p) < word.size() || std::string_view(p, word.size()) != word)
            return false;
        p += word.size();
        return true;
    }

    int skipDigits()
    {
        const auto* start = p;
        while (p < end && isDigit(*p))
            ++p;
        return (int)(p - start);
    }

    bool readString()
    {
        ++p;
        for (;;)
        {
            if (p == end || (unsigned char)*p < 0x20)
                return false;
            const auto c = *p++;
            if (c == '"')
                return true;
            if (c != '\\')
                continue;
            if (p == end)
                return false;
            const auto escape = *p++;
            if (escape == 'u')
            {
                const auto* escapeStart = p - 2;
                juce::uint32 code = 0;
                if (!readHexUnit(code) || code == 0 || isLowSurrogate(code))
                    return false;
                if (isHighSurrogate(code))
                {
                    juce::uint32 low = 0;
                    if (!skipWord("\\u") || !readHexUnit(low) || !isLowSurrogate(low))
                        return false;
                    const auto character = 0x10000 + ((code - 0xd800) << 10) + (low - 0xdc00);
                    pairs.push_back({(size_t)(escapeStart - start), (juce::juce_wchar)character});
                }
            }
            else if (std::string_view("\"\\/abfnrt").find(escape) == std::string_view::npos)
            {
                return false;
            }
        }
    }

    static bool isHighSurrogate(juce::uint32 code) { return code >= 0xd800 && code <= 0xdbff; }
    static bool isLowSurrogate(juce::uint32 code) { return code >= 0xdc00 && code <= 0xdfff; }

    // The four hex digits of a "\\u" escape.
    bool readHexUnit(juce::uint32& code)
    {
        code = 0;
        for (int i = 0; i < 4; ++i, ++p)
        {
            const int digit = juce::CharacterFunctions::getHexDigitValue((juce::juce_wchar)at(0));
            if (digit < 0)
                return false;
            code = code * 16 + (juce::uint32)digit;
        }
        return true;
    }

    bool readNumber()
    {
        if (at(0) == '-')
            ++p;
        if (at(0) == '0')
            ++p;
        else if (const int digits = skipDigits(); digits == 0 || digits > maxIntegerDigits)
            return false;
        if (at(0) == '.')
        {
            ++p;
            if (skipDigits() == 0)
                return false;
        }
        if (at(0) == 'e' || at(0) == 'E')
        {
            ++p;
            if (at(0) == '+' || at(0) == '-')
                ++p;
            if (const int digits = skipDigits(); digits == 0 || digits > maxExponentDigits)
                return false;
        }
        return true;
    }

    // An open object or array, and the names of an object's members so far.
    struct Container
    {
        char close;
        std::vector<std::string_view> names;
    };

    // One value, with everything nested in it; open containers are kept on a stack.
    bool readValue()
    {
        std::vector<Container> open;
        for (;;)
        {
            // A value is expected here.
            skipSpace();
            const auto c = at(0);
            if (c == '{' || c == '[')
            {
                if ((int)open.size() >= maxDepth)
                    return false;
                ++p;
                skipSpace();
                const char close = c == '{' ? '}' : ']';
                if (at(0) == close)
                {
                    ++p;
                }
                else
                {
                    open.push_back({close, {}});
                    if (close == '}' && !readName(open.back().names))
                        return false;
                    continue;
                }
            }
            else if (c == '"')
            {
                if (!readString())
                    return false;
            }
            else if (c == '-' || isDigit(c))
            {
                if (!readNumber())
                    return false;
            }
            else if (!skipWord("true") && !skipWord("false") && !skipWord("null"))
            {
                return false;
            }

            // After a value: close what it ends, then a comma before the next.
            for (;;)
            {
                if (open.empty())
                    return true;
                skipSpace();
                auto& container = open.back();
                if (at(0) == ',')
                {
                    ++p;
                    if (container.close == '}' && !readName(container.names))
                        return false;
                    break;
                }
                if (at(0) != container.close)
                    return false;
                ++p;
                auto& names = container.names;
                std::sort(names.begin(), names.end());
                if (std::adjacent_find(names.begin(), names.end()) != names.end())
                    return false;
                open.pop_back();
            }
        }
    }

    // A member's name and its colon: not empty (the framework takes names as identifiers), without
    // escapes, and not used before in the object.
    bool readName(std::vector<std::string_view>& names)
    {
        skipSpace();
        if (at(0) != '"')
            return false;
        const auto* start = p + 1;
        if (!readString())
            return false;
        const std::string_view name(start, (size_t)(p - 1 - start));
        if (name.empty() || name.find('\\') != std::string_view::npos)
            return false;
        names.push_back(name);
        skipSpace();
        if (at(0) != ':')
            return false;
        ++p;
        return true;
    }

    const char* const start;
    const char* p;
    const char* const end;
    const int maxDepth;
    std::vector<SurrogatePairEscape> pairs;
};
} // namespace

bool isReadableJson(const juce::String& text, int maxDepth)
{
    const auto* begin = text.toRawUTF8();
    return JsonGrammarScan(begin, begin + text.getNumBytesAsUTF8(), maxDepth).accepts();
}

bool parseJson(const juce::String& text, int maxDepth, juce::var& result)
{
    result = juce::var();
    const auto* begin = text.toRawUTF8();
    const auto size = text.getNumBytesAsUTF8();
    JsonGrammarScan scan(begin, begin + size, maxDepth);
    if (!scan.accepts())
        return false;
    if (scan.surrogatePairs().empty())
        return juce::JSON::parse(text, result).wasOk();

    // Each escaped pair becomes its character as UTF-8, which the parser copies as it is.
    std::string joined;
    joined.reserve(size);
    size_t copied = 0;
    for (const auto& pair : scan.surrogatePairs())
    {
        joined.append(begin + copied, pair.offset - copied);
        char utf8[8] = {};
        juce::CharPointer_UTF8(utf8).write(pair.character);
        joined.append(utf8);
        copied = pair.offset + surrogatePairEscapeLength;
    }
    joined.append(begin + copied, size - copied);
    return juce::JSON::parse(juce::String::fromUTF8(joined.data(), (int)joined.size()), result).wasOk();
}
} // namespace QVSafeReading

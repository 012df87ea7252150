#include "QVSafeReading.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace QVSafeReading
{
namespace
{
// Follows a JSON text (RFC 8259) to its end without recursion. Beyond the standard it keeps what
// the framework's parser would read wrongly away from it: escapes of no character or of half a
// surrogate pair (it would store them as they are, which is not UTF-8), integer parts beyond 18
// digits and exponents beyond 4 (its number readers overflow), member names used twice in an object
// (it compares the two values, turning text into numbers) or written with escapes (which would hide
// a repeat), and nesting beyond the limit. It also takes the escape "\a", which the framework's
// writer uses.
class JsonGrammarScan
{
public:
    JsonGrammarScan(const char* begin, const char* textEnd, int depthLimit)
        : p(begin), end(textEnd), maxDepth(depthLimit)
    {
    }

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
                juce::uint32 code = 0;
                for (int i = 0; i < 4; ++i, ++p)
                {
                    const int digit = juce::CharacterFunctions::getHexDigitValue((juce::juce_wchar)at(0));
                    if (digit < 0)
                        return false;
                    code = code * 16 + (juce::uint32)digit;
                }
                if (code == 0 || (code >= 0xd800 && code <= 0xdfff))
                    return false;
            }
            else if (std::string_view("\"\\/abfnrt").find(escape) == std::string_view::npos)
            {
                return false;
            }
        }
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

    const char* p;
    const char* const end;
    const int maxDepth;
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
    if (!isReadableJson(text, maxDepth))
        return false;
    return juce::JSON::parse(text, result).wasOk();
}
} // namespace QVSafeReading

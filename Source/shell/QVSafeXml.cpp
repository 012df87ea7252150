#include "QVSafeReading.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace QVSafeReading
{
namespace
{
// Follows XML text, without recursion, through the grammar of what the framework's writer gives a
// state or a preset (see isReadableXml), to its end. Everything it accepts the framework's reader
// reads as intended: the same elements, attributes and nesting, every comment and section closed
// where this scan closes it, no reference cut short.
class XmlGrammarScan
{
public:
    XmlGrammarScan(const char* begin, const char* textEnd, int depthLimit)
        : p(begin), end(textEnd), maxDepth(depthLimit)
    {
    }

    bool accepts()
    {
        if (!isValidUtf8(p, (size_t)(end - p)))
            return false;
        skipSpace();
        if (startsWith("<?xml") && isSpace(at(5)) && !readDeclaration())
            return false;
        if (!skipCommentsAndSpace() || !readRootElement() || !skipCommentsAndSpace())
            return false;
        return p == end;
    }

private:
    char at(ptrdiff_t offset) const { return offset < end - p ? p[offset] : '\0'; }

    bool startsWith(std::string_view prefix) const
    {
        return (size_t)(end - p) >= prefix.size() && std::equal(prefix.begin(), prefix.end(), p);
    }

    static bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

    static bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

    static bool isNameStart(char c) { return isAsciiLetter(c) || c == '_' || c == ':'; }

    // The framework's reader takes these (and letters beyond ASCII, which this scan refuses) as
    // name characters.
    static bool isNameChar(char c)
    {
        return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
    }

    // Control characters other than tab and line ends appear in text and values only as references.
    static bool isPlainChar(char c) { return (unsigned char)c >= 0x20 || isSpace(c); }

    bool skipSpace()
    {
        const auto* start = p;
        while (p < end && isSpace(*p))
            ++p;
        return p != start;
    }

    std::string_view readName()
    {
        const auto* start = p;
        if (p < end && isNameStart(*p))
            while (p < end && isNameChar(*p))
                ++p;
        return {start, (size_t)(p - start)};
    }

    // After an attribute's name: "=" and the quote that opens its value, whitespace around the "=".
    // Returns the quote, or 0 when the text has another form.
    char readEqualsAndQuote()
    {
        skipSpace();
        if (at(0) != '=')
            return 0;
        ++p;
        skipSpace();
        const auto quote = at(0);
        if (quote != '"' && quote != '\'')
            return 0;
        ++p;
        return quote;
    }

    // "<?xml" then pseudo-attributes such as version="1.0", then "?>". Their values hold no
    // character that could end the instruction early for another reader.
    bool readDeclaration()
    {
        p += 5;
        for (;;)
        {
            const bool spaced = skipSpace();
            if (startsWith("?>"))
            {
                p += 2;
                return true;
            }
            if (!spaced || readName().empty())
                return false;
            const auto quote = readEqualsAndQuote();
            if (quote == 0)
                return false;
            while (p < end &&
                   (isAsciiLetter(*p) || (*p >= '0' && *p <= '9') || *p == '.' || *p == '-' || *p == '_'))
                ++p;
            if (at(0) != quote)
                return false;
            ++p;
        }
    }

    // "<!--", then text without "--", then "-->". The framework's reader looks for "-->" from after
    // the opening, as this does: "<!-->" does not close there.
    bool readComment()
    {
        p += 4;
        for (; p < end; ++p)
        {
            if (*p == '-' && at(1) == '-')
            {
                if (at(2) != '>')
                    return false;
                p += 3;
                return true;
            }
        }
        return false;
    }

    bool readCData()
    {
        p += 9;
        for (; p < end; ++p)
        {
            if (*p == ']' && at(1) == ']' && at(2) == '>')
            {
                p += 3;
                return true;
            }
        }
        return false;
    }

    bool skipCommentsAndSpace()
    {
        for (;;)
        {
            skipSpace();
            if (!startsWith("<!--"))
                return true;
            if (!readComment())
                return false;
        }
    }

    // "&amp;", "&lt;", "&gt;", "&quot;", "&apos;", or "&#" with up to 12 decimal digits or "&#x"
    // with up to 8 hexadecimal ones, then ";", naming a character: neither zero, nor a surrogate,
    // nor beyond U+10FFFF.
    bool readReference()
    {
        ++p;
        for (std::string_view name : {"amp;", "lt;", "gt;", "quot;", "apos;"})
        {
            if (startsWith(name))
            {
                p += name.size();
                return true;
            }
        }
        if (at(0) != '#')
            return false;
        ++p;
        const bool hex = at(0) == 'x';
        if (hex)
            ++p;
        juce::uint32 code = 0;
        int digits = 0;
        for (; p < end && *p != ';'; ++p, ++digits)
        {
            const int digit = hex ? juce::CharacterFunctions::getHexDigitValue((juce::juce_wchar)*p)
                                  : (*p >= '0' && *p <= '9' ? *p - '0' : -1);
            if (digit < 0 || digits == (hex ? 8 : 12))
                return false;
            code = code * (hex ? 16u : 10u) + (juce::uint32)digit;
            if (code > 0x10ffff)
                return false;
        }
        if (p == end || digits == 0 || code == 0 || (code >= 0xd800 && code <= 0xdfff))
            return false;
        ++p;
        return true;
    }

    // Attributes after a start tag's name, then "/>" or ">". Each is preceded by whitespace, has a
    // name not yet used in the tag, and holds no "<" and only complete references. The framework
    // reads an attribute whose name starts "base64:" into a value tree as binary data of the size
    // its text claims, so none is accepted.
    bool readAttributes(bool& selfClosing)
    {
        attributeNames.clear();
        for (;;)
        {
            const bool spaced = skipSpace();
            if (startsWith("/>") || at(0) == '>')
            {
                selfClosing = at(0) == '/';
                p += selfClosing ? 2 : 1;
                break;
            }
            const auto name = spaced ? readName() : std::string_view();
            if (name.empty() || name.substr(0, 7) == "base64:")
                return false;
            attributeNames.push_back(name);
            const auto quote = readEqualsAndQuote();
            if (quote == 0)
                return false;
            while (at(0) != quote)
            {
                if (p == end || *p == '<' || !isPlainChar(*p))
                    return false;
                if (*p != '&')
                    ++p;
                else if (!readReference())
                    return false;
            }
            ++p;
        }

        std::sort(attributeNames.begin(), attributeNames.end());
        return std::adjacent_find(attributeNames.begin(), attributeNames.end()) == attributeNames.end();
    }

    // The root element and everything inside it, with a stack of open element names in place of
    // recursion.
    bool readRootElement()
    {
        if (at(0) != '<' || !isNameStart(at(1)))
            return false;
        std::vector<std::string_view> open;
        for (;;)
        {
            // At the "<" of a start tag.
            ++p;
            const auto name = readName();
            if (name.empty() || (int)open.size() >= maxDepth)
                return false;
            bool selfClosing = false;
            if (!readAttributes(selfClosing))
                return false;
            if (!selfClosing)
                open.push_back(name);
            else if (open.empty())
                return true;

            // The content of the innermost open element, up to the next start tag.
            for (;;)
            {
                if (p == end)
                    return false;
                if (*p == '&')
                {
                    if (!readReference())
                        return false;
                    continue;
                }
                if (*p != '<')
                {
                    if (!isPlainChar(*p))
                        return false;
                    ++p;
                    continue;
                }
                if (isNameStart(at(1)))
                    break;
                if (startsWith("<!--"))
                {
                    if (!readComment())
                        return false;
                }
                else if (startsWith("<![CDATA["))
                {
                    if (!readCData())
                        return false;
                }
                else if (at(1) == '/')
                {
                    p += 2;
                    if (readName() != open.back())
                        return false;
                    skipSpace();
                    if (at(0) != '>')
                        return false;
                    ++p;
                    open.pop_back();
                    if (open.empty())
                        return true;
                }
                else
                {
                    return false;
                }
            }
        }
    }

    const char* p;
    const char* const end;
    const int maxDepth;
    std::vector<std::string_view> attributeNames;
};
} // namespace

bool isReadableXml(const juce::String& text, int maxDepth)
{
    const auto* begin = text.toRawUTF8();
    return XmlGrammarScan(begin, begin + text.getNumBytesAsUTF8(), maxDepth).accepts();
}

std::unique_ptr<juce::XmlElement> parseXml(const juce::String& text, int maxDepth)
{
    if (!isReadableXml(text, maxDepth))
        return {};
    return juce::parseXML(text);
}
} // namespace QVSafeReading

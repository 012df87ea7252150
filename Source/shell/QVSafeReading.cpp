/*
 * Checks and decodes bytes from outside the program before any framework parser reads them. A
 * preset file goes readPresetFile → readTextFile (isRegularFile, a size cap, then decodeText,
 * which turns UTF-16 or UTF-8 with strict checks into text) → parsePresetText, which passes the
 * text through parseXml and then checks the tree's shape. binaryXmlText pulls the text out of the
 * framework's binary XML form. The number helpers keep long exponents away from getDoubleValue,
 * and removeUnreadableValues strips parameter values it cannot read.
 */
#include "QVSafeReading.h"
#include "QVStateIDs.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <string>

namespace QVSafeReading
{
bool isRegularFile(const juce::File& file)
{
    // An empty path is refused before it reaches the filesystem.
    if (file.getFullPathName().isEmpty())
        return false;
    // The error_code overload does not throw: a path that cannot be examined simply reads as not a
    // regular file.
    std::error_code error;
    // u8path reads the name as UTF-8, so non-ASCII paths name the same file the framework means.
    return std::filesystem::is_regular_file(std::filesystem::u8path(file.getFullPathName().toStdString()),
                                            error);
}

namespace
{
bool isContinuation(unsigned char byte)
{
    // Continuation bytes have the bit pattern 10xxxxxx.
    return (byte & 0xc0) == 0x80;
}

// Appends a character (a Unicode scalar value) to UTF-8 text.
void appendUtf8(std::string& out, juce::uint32 c)
{
    // Example: U+00E9 goes to the two-byte branch: 0xC0|(0xE9>>6) = 0xC3, then 0x80|0x29 = 0xA9.
    if (c < 0x80)
    {
        out += (char)c;
    }
    else if (c < 0x800)
    {
        out += (char)(0xc0 | (c >> 6));
        out += (char)(0x80 | (c & 0x3f));
    }
    else if (c < 0x10000)
    {
        out += (char)(0xe0 | (c >> 12));
        out += (char)(0x80 | ((c >> 6) & 0x3f));
        out += (char)(0x80 | (c & 0x3f));
    }
    else
    {
        out += (char)(0xf0 | (c >> 18));
        out += (char)(0x80 | ((c >> 12) & 0x3f));
        out += (char)(0x80 | ((c >> 6) & 0x3f));
        out += (char)(0x80 | (c & 0x3f));
    }
}

// UTF-16 code units after a byte-order mark, surrogates in pairs, none zero, as UTF-8.
bool decodeUtf16(const unsigned char* bytes, size_t size, bool bigEndian, std::string& utf8)
{
    if (size % 2 != 0)
        return false;
    // Each two-byte unit becomes at most three UTF-8 bytes, and a four-byte pair becomes four, so
    // 1.5 times the input is enough.
    utf8.reserve(size + size / 2);
    const auto unitAt = [bytes, bigEndian](size_t i) -> juce::uint32
    {
        return bigEndian ? (juce::uint32)((bytes[i] << 8) | bytes[i + 1])
                         : (juce::uint32)(bytes[i] | (bytes[i + 1] << 8));
    };
    for (size_t i = 0; i < size; i += 2)
    {
        auto unit = unitAt(i);
        // A zero unit, or a low half with no high half before it, refuses the whole text.
        if (unit == 0 || (unit >= 0xdc00 && unit <= 0xdfff))
            return false;
        if (unit >= 0xd800 && unit <= 0xdbff)
        {
            // A high half needs one more full unit after it. With 2 bytes left at i, i+3 >= size,
            // so the text is refused.
            if (i + 3 >= size)
                return false;
            const auto low = unitAt(i + 2);
            if (low < 0xdc00 || low > 0xdfff)
                return false;
            // Example: 0xD83C then 0xDFB8 gives 0x10000 + (0x3C << 10) + 0x3B8 = 0x1F3B8.
            unit = 0x10000 + ((unit - 0xd800) << 10) + (low - 0xdc00);
            // Skips the low half; the loop's own step then moves past it.
            i += 2;
        }
        appendUtf8(utf8, unit);
    }
    return true;
}
} // namespace

bool isValidUtf8(const char* data, size_t sizeInBytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    const auto* const end = p + sizeInBytes;
    while (p < end)
    {
        const auto lead = *p;
        // A zero byte is well-formed UTF-8 but is refused here.
        if (lead == 0)
            return false;
        if (lead < 0x80)
        {
            ++p;
            continue;
        }

        // The second byte's range depends on the lead byte: it rules out overlong forms,
        // surrogates and values beyond U+10FFFF.
        int extra;
        unsigned char low = 0x80, high = 0xbf;
        // Leads C0 and C1 (only overlong two-byte forms), F5 to FF and stray continuation bytes
        // fall to the final else and are refused.
        if (lead >= 0xc2 && lead <= 0xdf)
            extra = 1;
        else if (lead >= 0xe0 && lead <= 0xef)
        {
            extra = 2;
            // Example: ED A0 80 would be the surrogate U+D800; its second byte A0 is above the 9F
            // limit set here, so it is refused.
            if (lead == 0xe0)
                low = 0xa0;
            else if (lead == 0xed)
                high = 0x9f;
        }
        else if (lead >= 0xf0 && lead <= 0xf4)
        {
            extra = 3;
            if (lead == 0xf0)
                low = 0x90;
            else if (lead == 0xf4)
                high = 0x8f;
        }
        else
            return false;

        // end - p <= extra means fewer than extra bytes follow the lead. Example: a three-byte
        // lead with only two bytes left is refused.
        if (end - p <= extra || p[1] < low || p[1] > high)
            return false;
        for (int i = 2; i <= extra; ++i)
            if (!isContinuation(p[i]))
                return false;
        p += extra + 1;
    }
    return true;
}

bool decodeText(const void* data, size_t sizeInBytes, juce::String& text)
{
    text.clear();
    // Empty input is accepted as empty text.
    if (sizeInBytes == 0)
        return true;
    // The size must fit in an int, because juce::String::fromUTF8 takes an int length.
    if (data == nullptr || sizeInBytes > (size_t)std::numeric_limits<int>::max())
        return false;

    const auto* bytes = static_cast<const unsigned char*>(data);
    // FF FE marks little-endian and FE FF big-endian. The first byte alone tells the decoder which
    // one it is.
    if (sizeInBytes >= 2 &&
        ((bytes[0] == 0xff && bytes[1] == 0xfe) || (bytes[0] == 0xfe && bytes[1] == 0xff)))
    {
        std::string utf8;
        if (!decodeUtf16(bytes + 2, sizeInBytes - 2, bytes[0] == 0xfe, utf8))
            return false;
        text = juce::String::fromUTF8(utf8.data(), (int)utf8.size());
        return true;
    }

    const auto* start = static_cast<const char*>(data);
    // The UTF-8 byte-order mark is tested only after the UTF-16 marks. It is dropped before
    // validation.
    if (sizeInBytes >= 3 && bytes[0] == 0xef && bytes[1] == 0xbb && bytes[2] == 0xbf)
    {
        start += 3;
        sizeInBytes -= 3;
    }
    if (!isValidUtf8(start, sizeInBytes))
        return false;
    text = juce::String::fromUTF8(start, (int)sizeInBytes);
    return true;
}

bool readTextFile(const juce::File& file, juce::int64 maxBytes, juce::String& text)
{
    text.clear();
    // The size is checked first, so an oversized file is never opened.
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

    return decodeText(data.getData(), data.getSize(), text);
}

juce::String binaryXmlText(const void* data, int sizeInBytes)
{
    // More than the eight header bytes are needed, and the first four must be the magic number.
    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt(data) != binaryXmlMagic)
        return {};
    const auto* bytes = static_cast<const char*>(data);
    const auto length = (size_t)juce::ByteOrder::littleEndianInt(bytes + 4);
    const auto* text = bytes + 8;
    // The stored length is clamped to the bytes actually present. Example: 20 bytes with L = 100
    // leaves 12 bytes of text.
    const auto available = juce::jmin(length, (size_t)sizeInBytes - 8);
    const auto textLength = (size_t)(std::find(text, text + available, '\0') - text);
    if (!isValidUtf8(text, textLength))
        return {};
    return juce::String::fromUTF8(text, (int)textLength);
}

juce::ValueTree parsePresetText(const juce::String& text)
{
    // parseXml has already refused any text that does not have the writer's form. Only the tag
    // names are checked here.
    const auto root = parseXml(text, maxXmlDepth);
    if (root == nullptr || !root->hasTagName(StateIDs::treeType) || root->getNumChildElements() == 0)
        return {};

    // A single child that is not a PARAM with an id refuses the whole preset.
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

bool isSafeNumberText(const juce::String& text)
{
    const auto* c = text.toRawUTF8();
    // Every 'e' or 'E' in the text is examined, not only those inside numbers. Leading zeros
    // count, so "1e00005" is refused.
    for (; *c != 0; ++c)
    {
        if (*c != 'e' && *c != 'E')
            continue;
        const auto* digits = c[1] == '+' || c[1] == '-' ? c + 2 : c + 1;
        int count = 0;
        while (digits[count] >= '0' && digits[count] <= '9')
            ++count;
        if (count > 4)
            return false;
    }
    return true;
}

namespace
{
// The text with every exponent of more than four digits (leading zeros aside) written as 9999.
juce::String withBoundedExponents(const juce::String& text)
{
    std::string bounded;
    const auto* c = text.toRawUTF8();
    while (*c != 0)
    {
        const bool exponent = *c == 'e' || *c == 'E';
        bounded += *c++;
        if (!exponent)
            continue;
        if (*c == '+' || *c == '-')
            bounded += *c++;
        // Leading zeros are dropped but the last digit is kept: "e0000" becomes "e0", and
        // "1e00005" becomes "1e5".
        while (*c == '0' && c[1] >= '0' && c[1] <= '9')
            ++c;
        const auto* digits = c;
        while (*c >= '0' && *c <= '9')
            ++c;
        // Example: "2.5e-123456" becomes "2.5e-9999", which reads as 0.
        bounded.append(c - digits > 4 ? std::string("9999") : std::string(digits, c));
    }
    return juce::String::fromUTF8(bounded.data(), (int)bounded.size());
}
} // namespace

double readLeadingNumber(const juce::String& text)
{
    // Safe text is read as it is. Any other text is read through a copy with bounded exponents.
    const auto value = (isSafeNumberText(text) ? text : withBoundedExponents(text)).getDoubleValue();
    // A NaN result reads as 0.
    return std::isnan(value) ? 0.0 : value;
}

void removeUnreadableValues(juce::ValueTree& state)
{
    // Each child is a ValueTree handle that shares its data, so removing a property through the
    // copy changes the state itself.
    for (auto child : state)
    {
        // The parameter tree takes a value from any child whose "id" names a parameter, whatever its
        // type.
        if (!child.hasProperty(StateIDs::paramValue))
            continue;
        const auto& value = child.getProperty(StateIDs::paramValue);
        bool readable = false;
        // A stored double only needs to be finite. Every other type is checked through its text.
        if (value.isDouble())
        {
            readable = std::isfinite((double)value);
        }
        else
        {
            const auto text = value.toString();
            const auto lowerCase = text.trim().toLowerCase();
            // The lowercased check refuses any text that holds "nan" or "inf" anywhere, not only
            // spelled-out special values.
            readable = isSafeNumberText(text) && std::isfinite(text.getDoubleValue()) &&
                       !lowerCase.contains("nan") && !lowerCase.contains("inf");
        }
        // Only the value goes; the child and its id stay.
        if (!readable)
            child.removeProperty(StateIDs::paramValue, nullptr);
    }
}
} // namespace QVSafeReading

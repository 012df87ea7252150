#include "QVSafeReading.h"
#include "QVStateIDs.h"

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

int xmlNestingDepth(const juce::String& text, int limit)
{
    int depth = 0;
    int deepest = 0;
    auto p = text.getCharPointer();
    while (!p.isEmpty())
    {
        if (*p++ != '<')
            continue;
        const auto next = *p;
        if (next == '/')
        {
            --depth;
            continue;
        }
        if (next == '?' || next == '!')
            continue;

        deepest = juce::jmax(deepest, ++depth);
        if (deepest > limit)
            return deepest;

        // Find the end of the tag, skipping quoted attribute values; "/>" closes it at once.
        juce::juce_wchar quote = 0, previous = 0;
        while (!p.isEmpty())
        {
            const auto c = *p++;
            if (quote != 0)
            {
                if (c == quote)
                    quote = 0;
            }
            else if (c == '"' || c == '\'')
                quote = c;
            else if (c == '>')
            {
                if (previous == '/')
                    --depth;
                break;
            }
            previous = c;
        }
    }
    return deepest;
}

bool parseJson(const juce::String& text, int maxDepth, juce::var& result)
{
    result = juce::var();
    if (jsonNestingDepth(text) > maxDepth)
        return false;
    return juce::JSON::parse(text, result).wasOk();
}

juce::ValueTree parsePresetText(const juce::String& text)
{
    // A document type declaration is the only way to reach external files or nested entities.
    if (text.containsIgnoreCase("<!DOCTYPE") || text.containsIgnoreCase("<!ENTITY"))
        return {};
    if (xmlNestingDepth(text, maxXmlDepth) > maxXmlDepth)
        return {};

    juce::XmlDocument document(text);
    const auto root = document.getDocumentElement();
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

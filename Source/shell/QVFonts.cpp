#include "QVFonts.h"

#include <ContainerBinaryData.h>

namespace
{
// createSystemTypefaceFor returns an object even for bytes that are no font: a typeface is kept
// only when it carries the family and style the file is known to hold.
juce::Typeface::Ptr loadTypeface(const char* data, int size, const char* family, const char* style)
{
    if (data == nullptr || size <= 0)
        return nullptr;
    auto typeface = juce::Typeface::createSystemTypefaceFor(data, (size_t)size);
    if (typeface == nullptr || typeface->getName() != family || typeface->getStyle() != style)
        return nullptr;
    return typeface;
}
} // namespace

namespace QVFonts
{
juce::Typeface::Ptr interLight()
{
    static const juce::Typeface::Ptr typeface =
        loadTypeface(ContainerBinaryData::QVFontInterLight_otf, ContainerBinaryData::QVFontInterLight_otfSize,
                     "Inter", "Light");
    return typeface;
}

juce::Typeface::Ptr interMedium()
{
    static const juce::Typeface::Ptr typeface =
        loadTypeface(ContainerBinaryData::QVFontInterMedium_otf,
                     ContainerBinaryData::QVFontInterMedium_otfSize, "Inter", "Medium");
    return typeface;
}

juce::Typeface::Ptr interBold()
{
    static const juce::Typeface::Ptr typeface = loadTypeface(
        ContainerBinaryData::InterBold_ttf, ContainerBinaryData::InterBold_ttfSize, "Inter", "Bold");
    return typeface;
}

juce::Font makeFont(const juce::Typeface::Ptr& typeface, float height)
{
    if (typeface == nullptr)
        return juce::Font(height);
    return juce::Font(typeface).withHeight(height);
}
} // namespace QVFonts

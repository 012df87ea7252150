/*
 * Decodes resource bytes through JUCE's image cache into a software image, or returns null for
 * missing or undecodable bytes.
 */
#include "QVImages.h"

namespace QVImages
{
juce::Image load(const void* data, int size)
{
    if (data == nullptr || size <= 0)
        return {};
    const auto image = juce::ImageCache::getFromMemory(data, size);
    if (!image.isValid())
        return {};
    return juce::SoftwareImageType().convert(image);
}
} // namespace QVImages

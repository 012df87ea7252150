#pragma once
#include <JuceHeader.h>

namespace QVImages
{
// A picture from a resource table, decoded once through the image cache (shared by every
// component that asks for the same bytes) as a software image; null when the bytes are missing
// or no image.
juce::Image load(const void* data, int size);

// Whether an image can be drawn: not null, with a width and height above 0.
inline bool isDrawable(const juce::Image& image)
{
    return image.isValid() && image.getWidth() > 0 && image.getHeight() > 0;
}
} // namespace QVImages

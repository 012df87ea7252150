#pragma once

#include <JuceHeader.h>

// The shell's Inter typefaces, made once per process from the embedded font files and kept until
// the process ends. JUCE 7 on Linux does not register a typeface loaded from memory under its family
// name, so fonts must be built from these pointers, never from a family name.
namespace QVFonts
{
// Null when the embedded bytes are missing or do not make the expected typeface.
juce::Typeface::Ptr interLight();
juce::Typeface::Ptr interMedium();
juce::Typeface::Ptr interBold();

// A font of the given height (in JUCE units) in the typeface; the default sans-serif font of that
// height when the typeface is null.
juce::Font makeFont(const juce::Typeface::Ptr& typeface, float height);
} // namespace QVFonts

#pragma once
#include <JuceHeader.h>

// Web pages the shell opens in the system's default browser.
namespace QVBrowser
{
inline constexpr const char* manualAddress = "https://quorvane.com/skrimble/manual";
inline constexpr const char* downloadsAddress = "https://quorvane.com/skrimble/download";

// What opens a page; the default hands it to the system's URL opener. Tests replace it so that
// nothing is launched.
using Opener = std::function<void(const juce::URL&)>;
Opener& opener();

// Opens the page; a failure to launch is ignored.
void open(const juce::String& address);
} // namespace QVBrowser

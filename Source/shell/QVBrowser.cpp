/*
 * Holds a replaceable page opener, by default the system browser; open skips an empty one.
 */
#include "QVBrowser.h"

namespace QVBrowser
{
Opener& opener()
{
    static Opener instance = [](const juce::URL& url) { url.launchInDefaultBrowser(); };
    return instance;
}

void open(const juce::String& address)
{
    if (auto& open = opener())
        open(juce::URL(address));
}
} // namespace QVBrowser

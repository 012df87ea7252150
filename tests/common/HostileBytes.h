#pragma once
#include <JuceHeader.h>

// Inputs that readers of outside bytes must refuse, shared by the tests of several programs.
namespace hostile_bytes
{
// A value tree with one child per level, as juce::ValueTree::writeToStream lays it out: the
// framework's reader recurses once per level.
inline juce::MemoryBlock nestedValueTree(int depth)
{
    juce::MemoryOutputStream out;
    for (int level = 0; level < depth; ++level)
    {
        out.writeString("a");
        out.writeCompressedInt(0);                         // properties
        out.writeCompressedInt(level + 1 < depth ? 1 : 0); // children
    }
    return out.getMemoryBlock();
}
} // namespace hostile_bytes

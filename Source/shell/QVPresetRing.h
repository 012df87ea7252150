#pragma once
#include <optional>

// The order the preset arrows step through: factory presets 0 … F − 1, then user presets
// 0 … U − 1, and around again.
namespace QVPresetRing
{
struct Position
{
    bool isFactory = true;
    int index = 0;

    bool operator==(const Position& other) const
    {
        return isFactory == other.isFactory && index == other.index;
    }
};

// The preset after (forward) or before the current one. With no current position (no preset,
// or a file outside the list) forward gives the first user preset and backward the last one,
// the factory end when there are none. Nothing when the ring is empty.
std::optional<Position> step(int factoryCount, int userCount, std::optional<Position> current, bool forward);

// The index after or before the given one in a list of the given size, wrapping around.
int wrap(int index, int size, bool forward);
} // namespace QVPresetRing

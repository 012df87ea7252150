/*
 * Finds the next or previous position in the preset ring for the arrows, and gives a plain
 * wrap-around step for a single list. step first checks that the current position lies inside its
 * own part; when it does not, it starts from the user end. Otherwise it moves within that part. At
 * the end of a part it crosses over through firstOf or lastOf, which prefer the user part when
 * asked to and otherwise fall back to whichever part is not empty.
 */
#include "QVPresetRing.h"

namespace QVPresetRing
{
namespace
{
// With F = 3, U = 0 and user set, the result is factory 0; the user part is chosen only when it is
// preferred or when there are no factory presets.
std::optional<Position> firstOf(int factoryCount, int userCount, bool user)
{
    if (user && userCount > 0)
        return Position{false, 0};
    if (factoryCount > 0)
        return Position{true, 0};
    if (userCount > 0)
        return Position{false, 0};
    return std::nullopt;
}

std::optional<Position> lastOf(int factoryCount, int userCount, bool user)
{
    if (user && userCount > 0)
        return Position{false, userCount - 1};
    if (factoryCount > 0)
        return Position{true, factoryCount - 1};
    if (userCount > 0)
        return Position{false, userCount - 1};
    return std::nullopt;
}
} // namespace

std::optional<Position> step(int factoryCount, int userCount, std::optional<Position> current, bool forward)
{
    const bool known = current.has_value() && current->index >= 0 &&
                       current->index < (current->isFactory ? factoryCount : userCount);
    if (!known)
        return forward ? firstOf(factoryCount, userCount, true) : lastOf(factoryCount, userCount, true);

    const auto [isFactory, index] = *current;
    const int count = isFactory ? factoryCount : userCount;
    if (forward)
    {
        // With F = 3 and U = 2, forward from factory 2 gives user 0, and forward from user 1 gives
        // factory 0. With F = 0, user 1 loops back to user 0.
        if (index < count - 1)
            return Position{isFactory, index + 1};
        // Past the end of the factory part the user part follows; past the user part, factory 0.
        return isFactory ? firstOf(factoryCount, userCount, true) : firstOf(factoryCount, userCount, false);
    }
    if (index > 0)
        return Position{isFactory, index - 1};
    return isFactory ? lastOf(factoryCount, userCount, true) : lastOf(factoryCount, userCount, false);
}

int wrap(int index, int size, bool forward)
{
    if (size <= 0)
        return -1;
    // Adding size keeps the backward case non-negative: index 0 with size 5 gives 4.
    return forward ? (index + 1) % size : (index + size - 1) % size;
}
} // namespace QVPresetRing

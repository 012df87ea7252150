/*
 * Per-process store behind the mix-group controllers: a value map and a member list for each
 * group, plus the listener list, all guarded by one lock. setParameter stores the value under the
 * lock and posts the notification to the message thread. There, notifyListeners calls each
 * listener with the lock released.
 */
#include "MixGroupsSharedData.h"

namespace
{
constexpr int valueMapSlots = 101;
} // namespace

void MixGroupsSharedData::addListener(Listener* listener)
{
    const juce::ScopedLock sl(lock);
    // A listener added twice is still notified only once.
    listeners.addIfNotAlreadyThere(listener);
}

void MixGroupsSharedData::removeListener(Listener* listener)
{
    const juce::ScopedLock sl(lock);
    listeners.removeAllInstancesOf(listener);
}

void MixGroupsSharedData::createValueMaps(const juce::StringArray& linkedParamIDs)
{
    const juce::ScopedLock sl(lock);
    // All four maps are created together, so if the first one exists they all do.
    if (groupValues[0] != nullptr)
        return;

    for (auto& map : groupValues)
    {
        map = std::make_unique<ValueMap>(valueMapSlots);
        for (const auto& id : linkedParamIDs)
            map->set(id, 0.0f);
    }
}

void MixGroupsSharedData::setParameter(const juce::String& paramID, int group, float value,
                                       const juce::String& senderID)
{
    // Group 0 or an out-of-range group neither stores nor notifies.
    if (!isGroup(group))
        return;

    {
        const juce::ScopedLock sl(lock);
        if (auto& map = groupValues[(size_t)(group - 1)])
            map->set(paramID, value);
    }

    // The notification keeps the store alive until it has run.
    juce::MessageManager::callAsync(
        [store = juce::SharedResourcePointer<MixGroupsSharedData>(), paramID, group, value, senderID]
        { store->notifyListeners(paramID, group, value, senderID); });
}

void MixGroupsSharedData::notifyListeners(const juce::String& paramID, int group, float value,
                                          const juce::String& senderID)
{
    // The list is copied so callbacks may add or remove listeners while it is being walked.
    juce::Array<Listener*> toNotify;
    {
        const juce::ScopedLock sl(lock);
        toNotify = listeners;
    }

    for (auto* listener : toNotify)
    {
        // A listener removed by an earlier one's callback is not called.
        {
            const juce::ScopedLock sl(lock);
            if (!listeners.contains(listener))
                continue;
        }
        listener->mixGroupParamChanged(paramID, group, value, senderID);
    }
}

int MixGroupsSharedData::moveMember(const juce::String& memberID, int group)
{
    const juce::ScopedLock sl(lock);
    // Leaving every group first keeps an identifier in at most one group.
    for (auto& members : groupMembers)
        members.removeString(memberID);

    if (!isGroup(group))
        return 0;

    auto& members = groupMembers[(size_t)(group - 1)];
    // Rejoining the same group keeps a single entry; a first member gets a count of 1.
    members.addIfNotAlreadyThere(memberID);
    return members.size();
}

juce::StringArray MixGroupsSharedData::getMembers(int group) const
{
    const juce::ScopedLock sl(lock);
    // Returns a copy, so the caller reads it without holding the lock.
    return isGroup(group) ? groupMembers[(size_t)(group - 1)] : juce::StringArray();
}

float MixGroupsSharedData::getValue(int group, const juce::String& paramID) const
{
    const juce::ScopedLock sl(lock);
    if (!isGroup(group) || groupValues[(size_t)(group - 1)] == nullptr)
        return 0.0f;

    const auto& map = *groupValues[(size_t)(group - 1)];
    return map.contains(paramID) ? map[paramID] : 0.0f;
}

void MixGroupsSharedData::setAllValues(int group, const std::function<float(const juce::String&)>& valueOf)
{
    const juce::ScopedLock sl(lock);
    if (!isGroup(group) || groupValues[(size_t)(group - 1)] == nullptr)
        return;

    auto& map = *groupValues[(size_t)(group - 1)];
    juce::StringArray ids;
    // Keys are gathered first so the map is not changed while it is iterated; only IDs already
    // stored are set.
    for (ValueMap::Iterator it(map); it.next();)
        ids.add(it.getKey());

    for (const auto& id : ids)
        map.set(id, valueOf(id));
}

#pragma once

#include <JuceHeader.h>

#include <array>
#include <functional>
#include <memory>

/**
 * What the mix-group controllers of one process share: per group the last value shared for each
 * linked parameter and the identifiers of the engines that joined it, and the list of
 * controllers to notify. One object per process (a juce::SharedResourcePointer). Used on the
 * message thread; its lock guards the maps and lists and is never held while a listener is called.
 */
class MixGroupsSharedData
{
public:
    static constexpr int numGroups = 4;

    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** Called on the message thread for every value shared in any group, the sender's own included. */
        virtual void mixGroupParamChanged(const juce::String& paramID, int group, float value,
                                          const juce::String& senderID) = 0;
    };

    MixGroupsSharedData() = default;

    void addListener(Listener* listener);
    void removeListener(Listener* listener);

    /** Creates the value maps of the four groups, each holding every ID with the value 0, unless
        they exist already. */
    void createValueMaps(const juce::StringArray& linkedParamIDs);

    /** Stores the value in the group's map and posts a notification of it to every listener. */
    void setParameter(const juce::String& paramID, int group, float value, const juce::String& senderID);

    /** Removes the identifier from every group and adds it to the given one (1 to 4; 0 joins none).
        Returns the number of members of the group joined (0 for none). */
    int moveMember(const juce::String& memberID, int group);

    juce::StringArray getMembers(int group) const;

    /** The group's stored value for the ID: 0 when there is none. */
    float getValue(int group, const juce::String& paramID) const;

    /** Sets every stored value of the group from the function (parameter ID -> value). */
    void setAllValues(int group, const std::function<float(const juce::String&)>& valueOf);

private:
    static bool isGroup(int group) noexcept { return group >= 1 && group <= numGroups; }
    void notifyListeners(const juce::String& paramID, int group, float value, const juce::String& senderID);

    using ValueMap = juce::HashMap<juce::String, float>;
    std::array<std::unique_ptr<ValueMap>, numGroups> groupValues;
    std::array<juce::StringArray, numGroups> groupMembers;
    juce::Array<Listener*> listeners;
    juce::CriticalSection lock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MixGroupsSharedData)
};

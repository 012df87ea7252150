#pragma once

#include <JuceHeader.h>

#include "MixGroupsSharedData.h"

#include <atomic>
#include <memory>

/**
 * Keeps the engines of one process that chose the same mix group ("mix_group" 1 to 4) in step:
 * a change of any parameter but "mix_group" in one member reaches every other member of its
 * group; an engine joining a group takes the group's values, or gives the group its own when it
 * is the only member. "N/A" shares nothing.
 *
 * Parameter changes may arrive on any thread, the audio thread included: they only mark the
 * parameter (an atomic flag). The marks are shared from the message thread, where values from the
 * group are applied too; a value applied from the group clears its own mark, so that it is not
 * shared back. Nothing on the changing thread locks or allocates.
 */
class MixGroupsController : private juce::AudioProcessorValueTreeState::Listener,
                            private MixGroupsSharedData::Listener,
                            private juce::Timer
{
public:
    MixGroupsController(juce::AudioProcessorValueTreeState& vts,
                        const juce::Array<juce::AudioProcessorParameter*>& parameters);
    ~MixGroupsController() override;

    /** The engine's group: 0 for none, 1 to 4. */
    int getGroup() const noexcept;

    /** This engine's identifier as it travels with the values it shares. */
    juce::String getIdentifier() const { return uuid.toString(); }

    /** The IDs of every parameter but "mix_group", in flat order. */
    const juce::StringArray& getLinkedParamIDs() const noexcept { return linkedParamIDs; }

    /** Joins the group chosen since and shares the values changed since, as marked by parameter
        changes. Message thread only; runs every pollIntervalMs from the controller's timer. */
    void handlePendingChanges();

    static constexpr int pollIntervalMs = 50;

private:
    void parameterChanged(const juce::String& paramID, float newValue) override;
    void mixGroupParamChanged(const juce::String& paramID, int group, float value,
                              const juce::String& senderID) override;
    void timerCallback() override { handlePendingChanges(); }

    void joinGroup(int group);
    void applyValue(int linkedIndex, float plainValue);

    juce::AudioProcessorValueTreeState& vts;
    juce::StringArray allParamIDs;
    juce::StringArray linkedParamIDs;
    juce::Array<juce::RangedAudioParameter*> linkedParams;
    juce::Array<std::atomic<float>*> linkedValues;
    const juce::Uuid uuid;
    juce::SharedResourcePointer<MixGroupsSharedData> sharedData;
    std::atomic<float>* mixGroupParam = nullptr;

    std::unique_ptr<std::atomic<bool>[]> changePending;
    std::atomic<bool> joinPending{false};
    std::atomic<bool> anyPending{false};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MixGroupsController)
};

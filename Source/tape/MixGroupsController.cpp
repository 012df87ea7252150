/*
 * Connects one engine's parameters to the shared group store. parameterChanged only sets atomic
 * marks. The message-thread timer turns those marks into joins and shared values. Values shared by
 * other members come back through mixGroupParamChanged and are applied to this engine's
 * parameters. linkedParamIDs, linkedParams, linkedValues and changePending share one index per
 * linked parameter.
 */
#include "MixGroupsController.h"

#include "EngineParameters.h"

MixGroupsController::MixGroupsController(juce::AudioProcessorValueTreeState& tree,
                                         const juce::Array<juce::AudioProcessorParameter*>& parameters)
    : vts(tree)
{
    for (auto* parameter : parameters)
    {
        auto* withID = dynamic_cast<juce::RangedAudioParameter*>(parameter);
        if (withID == nullptr || withID->paramID.isEmpty())
            continue;

        const auto& id = withID->paramID;
        // Every parameter is listened to, mix_group included; allParamIDs lets the destructor
        // unregister them all.
        vts.addParameterListener(id, this);
        allParamIDs.add(id);

        if (id != MixGroupsConstants::mixGroupParamID && !linkedParamIDs.contains(id))
        {
            linkedParamIDs.add(id);
            linkedParams.add(withID);
            linkedValues.add(vts.getRawParameterValue(id));
        }
    }

    changePending = std::make_unique<std::atomic<bool>[]>((size_t)linkedParamIDs.size());
    for (int i = 0; i < linkedParamIDs.size(); ++i)
        changePending[(size_t)i] = false;

    // Only the first controller in the process fills the maps; later controllers reuse them.
    sharedData->createValueMaps(linkedParamIDs);
    sharedData->addListener(this);
    mixGroupParam = vts.getRawParameterValue(MixGroupsConstants::mixGroupParamID);
    jassert(mixGroupParam != nullptr);

    startTimer(pollIntervalMs);
}

MixGroupsController::~MixGroupsController()
{
    // Unregistering first keeps timer and posted callbacks from reaching a controller that is
    // being destroyed.
    stopTimer();
    sharedData->removeListener(this);
    for (const auto& id : allParamIDs)
        vts.removeParameterListener(id, this);
}

int MixGroupsController::getGroup() const noexcept
{
    // The raw value is truncated and clamped: 2.7 gives 2 and 7 gives 4.
    return juce::jlimit(0, MixGroupsSharedData::numGroups, (int)mixGroupParam->load());
}

void MixGroupsController::parameterChanged(const juce::String& paramID, float)
{
    // Any thread: a comparison and an atomic load while no group is chosen.
    if (paramID == MixGroupsConstants::mixGroupParamID)
    {
        joinPending = true;
        anyPending = true;
        return;
    }

    // Changes made while the engine is in no group are not marked, so they are never shared later.
    if (getGroup() == 0)
        return;

    if (const auto index = linkedParamIDs.indexOf(paramID); index >= 0)
    {
        changePending[(size_t)index] = true;
        anyPending = true;
    }
}

void MixGroupsController::handlePendingChanges()
{
    // A mark set after this exchange sets anyPending again and is handled on the next tick.
    if (!anyPending.exchange(false))
        return;

    const auto group = getGroup();
    // Joining happens first, so the group's values overwrite changes marked just before; applying
    // a value clears its mark.
    if (joinPending.exchange(false))
        joinGroup(group);

    for (int i = 0; i < linkedParamIDs.size(); ++i)
        if (changePending[(size_t)i].exchange(false) && group != 0)
            sharedData->setParameter(linkedParamIDs[i], group, linkedValues[i]->load(), getIdentifier());
}

void MixGroupsController::joinGroup(int group)
{
    const auto numMembers = sharedData->moveMember(getIdentifier(), group);
    if (group == 0)
        return;

    if (numMembers == 1)
    {
        // The only member gives the group its values and keeps them.
        sharedData->setAllValues(group,
                                 [this](const juce::String& id)
                                 {
                                     const auto index = linkedParamIDs.indexOf(id);
                                     // IDs that are stored but not linked here get 0.
                                     return index >= 0 ? linkedValues[index]->load() : 0.0f;
                                 });
        return;
    }

    for (int i = 0; i < linkedParamIDs.size(); ++i)
        applyValue(i, sharedData->getValue(group, linkedParamIDs[i]));
}

void MixGroupsController::mixGroupParamChanged(const juce::String& paramID, int group, float value,
                                               const juce::String& senderID)
{
    // The store also notifies the sender, so this engine's own values are dropped here.
    if (juce::Uuid(senderID) == uuid)
        return;

    const auto index = linkedParamIDs.indexOf(paramID);
    // The group is checked at delivery, so values posted before this engine left the group are
    // ignored.
    if (index < 0 || group != getGroup())
        return;

    applyValue(index, value);
}

void MixGroupsController::applyValue(int linkedIndex, float plainValue)
{
    auto* parameter = linkedParams[linkedIndex];
    // The store holds plain values, which are converted here to the 0-to-1 range the parameter
    // takes.
    parameter->setValueNotifyingHost(parameter->convertTo0to1(plainValue));

    // The change notification of this application has marked the parameter: a value taken from
    // the group is not shared again.
    changePending[(size_t)linkedIndex] = false;
}

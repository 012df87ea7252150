#include "QVStateSnapshot.h"
#include "QVStateIDs.h"

#include <set>

QVStateSnapshot::QVStateSnapshot(juce::AudioProcessorValueTreeState& p)
    : parameters(p), paramId(StateIDs::paramId), paramValue(StateIDs::paramValue)
{
    refresh();
    parameters.state.addListener(this);
}

QVStateSnapshot::~QVStateSnapshot()
{
    parameters.state.removeListener(this);
}

void QVStateSnapshot::refresh()
{
    auto copy = parameters.state.createCopy();
    {
        const std::lock_guard<std::mutex> guard(lock);
        std::swap(snapshot, copy);
    }
    // The previous copy is freed here, outside the lock, so a save never waits for it.
    ++refreshCount;
}

void QVStateSnapshot::refreshOrDefer()
{
    if (replacementsInProgress > 0)
        stale = true;
    else
        refresh();
}

QVStateSnapshot::ScopedReplacement::ScopedReplacement(QVStateSnapshot* s) : snapshot(s)
{
    if (snapshot != nullptr)
        ++snapshot->replacementsInProgress;
}

QVStateSnapshot::ScopedReplacement::~ScopedReplacement()
{
    if (snapshot == nullptr || --snapshot->replacementsInProgress > 0 || !snapshot->stale)
        return;
    snapshot->stale = false;
    snapshot->refresh();
}

void QVStateSnapshot::valueTreePropertyChanged(juce::ValueTree& tree, const juce::Identifier& property)
{
    // A parameter's value is read from the parameter when a copy is taken; the parameter tree's
    // timer writes such values many times a second.
    if (property == paramValue && tree.hasProperty(paramId))
        return;
    refreshOrDefer();
}

juce::ValueTree QVStateSnapshot::copyState() const
{
    juce::ValueTree state;
    {
        const std::lock_guard<std::mutex> guard(lock);
        state = snapshot.createCopy();
    }

    // As the parameter tree's own flush does: a value is written only where the stored one
    // differs from the parameter's, so a restored text such as "0.17" stays as it was. The tree
    // ties each parameter to the last child that carries its id, whatever the child's type.
    std::set<juce::String> written;
    for (int i = state.getNumChildren(); --i >= 0;)
    {
        auto child = state.getChild(i);
        const auto id = child.getProperty(paramId).toString();
        const auto* current = parameters.getRawParameterValue(id);
        if (current == nullptr || !written.insert(id).second)
            continue;
        const float value = current->load(std::memory_order_relaxed);
        const auto* stored = child.getPropertyPointer(paramValue);
        if (stored == nullptr || (float)*stored != value)
            child.setProperty(paramValue, value, nullptr);
    }
    return state;
}

//==============================================================================
juce::var QVThreadSafeValueSource::getValue() const
{
    const std::lock_guard<std::mutex> guard(lock);
    return value;
}

void QVThreadSafeValueSource::setValue(const juce::var& newValue)
{
    {
        const std::lock_guard<std::mutex> guard(lock);
        if (newValue.equalsWithSameType(value))
            return;
        value = newValue;
    }
    sendChangeMessage(false);
}

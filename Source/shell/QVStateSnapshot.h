#pragma once
#include <JuceHeader.h>

// The host state is saved from whichever thread the host chooses (autosave workers included),
// while the message thread owns the parameter tree: it loads presets and restores states into
// it, the parameter tree's timer writes values into it, and editor components listen to it. A
// save must neither read the tree while it changes nor write into it (that would call its
// listeners on the saving thread).
//
// This keeps a copy of the tree that the message thread refreshes whenever the tree changes in
// anything but a parameter's value. A save takes a copy of that and fills in the parameters'
// values from their atomics, as flushing the tree would.
class QVStateSnapshot : private juce::ValueTree::Listener
{
public:
    explicit QVStateSnapshot(juce::AudioProcessorValueTreeState& parameters);
    ~QVStateSnapshot() override;

    // The parameter tree with every parameter's current value. Any thread.
    juce::ValueTree copyState() const;

private:
    void refresh();

    void valueTreePropertyChanged(juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeChildAdded(juce::ValueTree&, juce::ValueTree&) override { refresh(); }
    void valueTreeChildRemoved(juce::ValueTree&, juce::ValueTree&, int) override { refresh(); }
    void valueTreeChildOrderChanged(juce::ValueTree&, int, int) override { refresh(); }
    void valueTreeRedirected(juce::ValueTree&) override { refresh(); }

    juce::AudioProcessorValueTreeState& parameters;
    const juce::Identifier paramTag;
    const juce::Identifier paramId;
    const juce::Identifier paramValue;

    mutable std::mutex lock;
    juce::ValueTree snapshot; // guarded by lock; never changed once published

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(QVStateSnapshot)
};

// A value source that any thread may read and write. Listeners of the values that refer to it
// are told of a change asynchronously, on the message thread, like those of a plain value.
class QVThreadSafeValueSource : public juce::Value::ValueSource
{
public:
    explicit QVThreadSafeValueSource(const juce::var& initialValue = {}) : value(initialValue) {}

    juce::var getValue() const override;
    void setValue(const juce::var& newValue) override;

private:
    mutable std::mutex lock;
    juce::var value; // guarded by lock

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(QVThreadSafeValueSource)
};

#pragma once
#include <JuceHeader.h>

#include <atomic>
#include <mutex>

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

    // Replacing the tree as a whole (a state restore, a preset load) changes it many times: the
    // parameter tree adds the children the new state lacks one by one. While a replacement is in
    // progress those changes only mark the copy stale, and it is refreshed once when the
    // outermost replacement ends. On the thread that changes the tree; a null snapshot is allowed.
    class ScopedReplacement
    {
    public:
        explicit ScopedReplacement(QVStateSnapshot* snapshot);
        ~ScopedReplacement();

    private:
        QVStateSnapshot* const snapshot;
        JUCE_DECLARE_NON_COPYABLE(ScopedReplacement)
    };

    // How many times the copy has been refreshed.
    int getRefreshCount() const noexcept { return refreshCount.load(std::memory_order_relaxed); }

private:
    void refresh();
    void refreshOrDefer();

    void valueTreePropertyChanged(juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeChildAdded(juce::ValueTree&, juce::ValueTree&) override { refreshOrDefer(); }
    void valueTreeChildRemoved(juce::ValueTree&, juce::ValueTree&, int) override { refreshOrDefer(); }
    void valueTreeChildOrderChanged(juce::ValueTree&, int, int) override { refreshOrDefer(); }
    void valueTreeRedirected(juce::ValueTree&) override { refreshOrDefer(); }

    juce::AudioProcessorValueTreeState& parameters;
    const juce::Identifier paramId;
    const juce::Identifier paramValue;

    mutable std::mutex lock;
    juce::ValueTree snapshot; // guarded by lock; never changed once published
    std::atomic<int> refreshCount{0};

    // Only the thread that changes the tree touches these.
    int replacementsInProgress = 0;
    bool stale = false;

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

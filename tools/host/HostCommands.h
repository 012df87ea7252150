#pragma once
#include <JuceHeader.h>
#include <map>
#include <stdexcept>
#include <vector>

namespace host
{
// A failure the host reports as one line on standard error before exiting non-zero.
struct HostError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// The command line, split into positional arguments and options. Options that may repeat
// (--set) keep every value in order.
struct CommandLine
{
    juce::String command;
    std::vector<juce::String> positional;
    std::map<juce::String, std::vector<juce::String>> options;

    bool has(const juce::String& name) const { return options.count(name) > 0; }
    juce::String get(const juce::String& name, const juce::String& fallback = {}) const;
    const std::vector<juce::String>& all(const juce::String& name) const;
    int getInt(const juce::String& name, int fallback, int minimum, int maximum) const;
    double getDouble(const juce::String& name, double fallback, double minimum, double maximum) const;
};

CommandLine parseCommandLine(const juce::StringArray& args);

// Channel layouts the plug-in accepts.
struct Layout
{
    int inputs = 2;
    int outputs = 2;
};
Layout parseLayout(const juce::String& name);

// A processor to drive: the linked-in plug-in or a loaded VST3/LV2 instance, together with a
// linked-in reference that names the parameters (hosted formats may number them differently).
struct LoadedPlugin
{
    std::unique_ptr<juce::AudioProcessor> processor;
    std::unique_ptr<juce::AudioProcessor> reference;

    // The driven processor's parameter that is the reference's parameter at the index.
    juce::AudioProcessorParameter* parameterAt(int referenceIndex) const;
    juce::AudioProcessorParameter& parameterById(const juce::String& id) const;
};

LoadedPlugin loadPlugin(const CommandLine& cmd, double sampleRate, int blockSize);
void applyLayout(juce::AudioProcessor& processor, const Layout& layout);

// Hook for loading presets before processing; does nothing when no preset option is given.
void applyPresetOptions(const CommandLine& cmd, LoadedPlugin& plugin);

// Restores the state file of --state-in, when given.
void restoreStateFile(const CommandLine& cmd, juce::AudioProcessor& processor);
// Sets the plain values of every --set ID=VALUE.
void applyParameterSettings(const CommandLine& cmd, LoadedPlugin& plugin);

int runInfo(const CommandLine& cmd);
int runRender(const CommandLine& cmd);
int runPresets(const CommandLine& cmd);
int runSnapshot(const CommandLine& cmd);
} // namespace host

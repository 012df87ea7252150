#pragma once
#include <JuceHeader.h>

// Runs the built host tool with the given arguments and collects its exit code and output.
namespace host_testing
{
struct Run
{
    int exitCode = -1;
    juce::String output;
    // The last line of the output, parsed as JSON.
    juce::var json() const
    {
        return juce::JSON::parse(output.trim().fromLastOccurrenceOf("\n", false, false));
    }
};

inline Run runHost(const juce::StringArray& args)
{
    juce::StringArray command{SKRIMBLE_HOST_TOOL};
    command.addArray(args);
    juce::ChildProcess process;
    Run run;
    if (!process.start(command))
        return run;
    run.output = process.readAllProcessOutput();
    process.waitForProcessToFinish(60000);
    run.exitCode = (int)process.getExitCode();
    return run;
}
} // namespace host_testing

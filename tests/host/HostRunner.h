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

inline Run runCommand(const juce::StringArray& command, int timeoutMs)
{
    // juce::ChildProcess reports 0 for a child ended by a signal: a shell in between turns a crash
    // into the exit status 128 + the signal's number.
    juce::StringArray wrapped{"sh", "-c", "\"$@\"; exit $?", "sh"};
    wrapped.addArray(command);
    juce::ChildProcess process;
    Run run;
    if (!process.start(wrapped))
        return run;
    run.output = process.readAllProcessOutput();
    process.waitForProcessToFinish(timeoutMs);
    run.exitCode = (int)process.getExitCode();
    return run;
}

inline Run runHost(const juce::StringArray& args)
{
    juce::StringArray command{SKRIMBLE_HOST_TOOL};
    command.addArray(args);
    return runCommand(command, 60000);
}

// Runs the host tool under a virtual X display of its own (xvfb-run picks a free one).
inline Run runHostOnVirtualDisplay(const juce::StringArray& args)
{
    juce::StringArray command{"timeout",         "150", "xvfb-run", "-a", "-s", "-screen 0 1280x1024x24",
                              SKRIMBLE_HOST_TOOL};
    command.addArray(args);
    return runCommand(command, 160000);
}
} // namespace host_testing

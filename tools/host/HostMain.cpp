/*
 * Entry point. The arguments after the program name are converted from UTF-8, and the command word
 * picks the handler. Any exception, whether a HostError or not, becomes one line on standard error
 * and exit status 1. Help prints the usage with status 0, and a missing command prints it with
 * status 2.
 */
#include "HostCommands.h"
#include <iostream>

namespace
{
const char* usage = R"(usage:
  skrimble-host info [--rate HZ] [--block N] [--layout mono|mono-stereo|stereo] [--plugin PATH|URI]
                     [--preset NAME] [--preset-file PATH]
  skrimble-host render IN.wav OUT.wav [--block N] [--layout ...] [--set ID=VALUE]... [--state-in FILE]
                     [--state-out FILE] [--bypass] [--plugin PATH|URI] [--preset NAME] [--preset-file PATH]
  skrimble-host presets
  skrimble-host snapshot OUT.png [--width W] [--preset NAME] [--preset-file PATH] [--set ID=VALUE]...
                     [--state-in FILE] [--view main|side] [--lid open|closed] [--plugin PATH|URI]
)";
}

int main(int argc, char** argv)
{
    // The host tool never contacts the update server.
    setenv("SKRIMBLE_UPDATE_URL", "off", 1);

    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add(juce::String::fromUTF8(argv[i]));

    // Set up before any command runs, so that the editors and the message manager used by prepare
    // and snapshot are available for the whole run.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    try
    {
        const auto cmd = host::parseCommandLine(args);
        if (cmd.command == "info")
            return host::runInfo(cmd);
        if (cmd.command == "render")
            return host::runRender(cmd);
        if (cmd.command == "presets")
            return host::runPresets(cmd);
        if (cmd.command == "snapshot")
            return host::runSnapshot(cmd);
        if (cmd.command == "help" || cmd.command == "--help" || cmd.command.isEmpty())
        {
            std::cout << usage;
            return cmd.command.isEmpty() ? 2 : 0;
        }
        throw host::HostError("unknown command \"" + cmd.command.toStdString() + "\"");
    }
    catch (const std::exception& e)
    {
        std::cerr << "skrimble-host: " << e.what() << std::endl;
        return 1;
    }
}

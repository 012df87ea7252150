// skrimble-democlip OUT.wav [--rate HZ] [--bars N]
// Synthesises a short, deterministic piece of music (drums, bass, chords) at 96 bpm for
// demonstrating the plug-in.
#include "DemoClip.h"

#include <JuceHeader.h>
#include <iostream>

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::cerr << "usage: skrimble-democlip OUT.wav [--rate HZ] [--bars N]" << std::endl;
        return 2;
    }
    double rate = 48000.0;
    int bars = 4;
    // Options are read as name and value pairs after the output path. A final option with no value
    // is skipped by the loop condition.
    for (int i = 2; i + 1 < argc; i += 2)
    {
        const juce::String option(argv[i]), value(argv[i + 1]);
        if (option == "--rate")
            rate = value.getDoubleValue();
        else if (option == "--bars")
            bars = value.getIntValue();
        else
        {
            std::cerr << "skrimble-democlip: unknown option " << argv[i] << std::endl;
            return 2;
        }
    }
    // A non-numeric value reads as 0 and so fails this check.
    if (rate < 8000.0 || rate > 384000.0 || bars < 1 || bars > 64)
    {
        std::cerr << "skrimble-democlip: rate or bar count out of range" << std::endl;
        return 2;
    }

    const auto clip = synthesiseDemoClip(rate, bars);
    const int samples = clip.getNumSamples();

    const juce::File file = juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]);
    // The old file is deleted first, because a JUCE file output stream writes from the end of an
    // existing file.
    file.deleteFile();
    auto stream = file.createOutputStream();
    juce::WavAudioFormat wav;
    // Stereo, 24-bit, at the requested rate.
    std::unique_ptr<juce::AudioFormatWriter> writer(
        stream != nullptr ? wav.createWriterFor(stream.get(), rate, 2, 24, {}, 0) : nullptr);
    if (writer == nullptr)
    {
        std::cerr << "skrimble-democlip: cannot write " << argv[1] << std::endl;
        return 1;
    }
    // Once the writer exists it owns the stream, so the unique_ptr gives it up rather than
    // deleting it a second time.
    stream.release();
    writer->writeFromAudioSampleBuffer(clip, 0, samples);
    return 0;
}

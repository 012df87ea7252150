#include "ProcessorFixture.h"

#include "DemoClip.h"
#include "QVPresetManager.h"

#include <FLAC/stream_decoder.h>

#include <cstdlib>
#include <memory>

using namespace testing_support;

// The sound of the plug-in, pinned by recordings: the first bar of the demo clip rendered through
// a few factory presets, and once with parameters moving, stored in tests/data/renders. A new
// render may differ from its recording by rounding only: a peak difference below -90 dBFS.
//
// With SKRIMBLE_WRITE_RENDERS set to a folder, the test writes its renders there instead of
// comparing them (for a change of sound that is meant).

namespace
{
constexpr double renderRate = 48000.0;
constexpr int renderBlock = 512;
constexpr int clipBars = 1;

// The tape engine's chew stage draws its schedule from a random generator: the same seed, the same
// schedule.
constexpr juce::int64 chewSeed = 20240601;

// The recordings are 24-bit FLAC of the render times this scale, so that peaks up to +18 dBFS fit;
// the rounding to 24 bits stays below -130 dBFS of the render.
constexpr float storageScale = 0.125f;

const float allowedPeakDifference = juce::Decibels::decibelsToGain(-90.0f);

// A parameter set to a plain value before the given block.
struct Move
{
    int block;
    const char* id;
    float value;
};

struct Recording
{
    const char* preset;
    const char* file;
    std::vector<Move> moves;
};

// Between them: the default settings, bend up and down, warp, the speaker, polarity, partial mixes,
// full drive and loud input, and the tape engine's chew schedule.
const Recording recordings[] = {
    {"Default", "default.flac", {}},
    {"Munchkins in the radiator", "munchkins-in-the-radiator.flac", {}},
    {"Plead the 5th", "plead-the-5th.flac", {}},
    {"Double trouble", "double-trouble.flac", {}},
    {"blowed up real good", "blowed-up-real-good.flac", {}},
    // From the defaults, every stage in turn switched on or moved and most of them back again; warp and
    // the speaker come back after a long rest, the tape stops after a long steady play.
    {"Default",
     "default-with-moves.flac",
     {{20, ParamIDs::magnetosis, 1.0f},  {30, ParamIDs::speaker, 1.0f},  {40, ParamIDs::drops, 30.0f},
      {50, ParamIDs::phase, 1.0f},       {60, ParamIDs::shift, 7.0f},    {70, ParamIDs::tone, -50.0f},
      {80, ParamIDs::mix, 50.0f},        {90, ParamIDs::drive, 90.0f},   {100, ParamIDs::magnetosis, 0.0f},
      {105, ParamIDs::speaker, 0.0f},    {130, ParamIDs::stop, 1.0f},    {135, ParamIDs::lp, 4000.0f},
      {140, ParamIDs::magnetosis, 1.0f}, {145, ParamIDs::hp, 300.0f},    {150, ParamIDs::shift, 0.0f},
      {160, ParamIDs::azimuth, -40.0f},  {170, ParamIDs::stop, 0.0f},    {180, ParamIDs::chew, 0.0f},
      {190, ParamIDs::input, 6.0f},      {200, ParamIDs::speaker, 1.0f}, {210, ParamIDs::magnetosis, 0.0f}}},
};

juce::File recordingsFolder()
{
    return juce::File(SKRIMBLE_SOURCE_DIR).getChildFile("tests/data/renders");
}

juce::AudioBuffer<float> renderRecording(const Recording& recording)
{
    const juce::String presetName(recording.preset);
    PluginProcessor processor;
    auto& manager = *processor.presetManager;
    const int index = manager.factory.names.indexOf(presetName);
    if (index < 0 || !manager.loadFactoryPreset(index))
    {
        ADD_FAILURE() << "no factory preset " << presetName;
        return {};
    }

    processor.graph.tapeModel.getChew().setRandomSeed(chewSeed);
    processor.setRateAndBufferSizeDetails(renderRate, renderBlock);
    processor.prepareToPlay(renderRate, renderBlock);

    auto audio = synthesiseDemoClip(renderRate, clipBars);
    juce::MidiBuffer midi;
    for (int start = 0, block = 0; start < audio.getNumSamples(); start += renderBlock, ++block)
    {
        for (const auto& move : recording.moves)
            if (move.block == block)
                setPlain(processor, move.id, move.value);

        juce::AudioBuffer<float> view(audio.getArrayOfWritePointers(), audio.getNumChannels(), start,
                                      juce::jmin(renderBlock, audio.getNumSamples() - start));
        processor.processBlock(view, midi);
    }
    return audio;
}

bool writeRecording(const juce::AudioBuffer<float>& render, const juce::File& file)
{
    juce::AudioBuffer<float> scaled(render);
    scaled.applyGain(storageScale);
    if (scaled.getMagnitude(0, scaled.getNumSamples()) >= 1.0f)
        return false;

    file.deleteFile();
    std::unique_ptr<juce::OutputStream> stream(file.createOutputStream());
    juce::FlacAudioFormat flac;
    std::unique_ptr<juce::AudioFormatWriter> writer(
        stream != nullptr
            ? flac.createWriterFor(stream.get(), renderRate, (unsigned)render.getNumChannels(), 24, {}, 8)
            : nullptr);
    if (writer == nullptr)
        return false;
    stream.release();
    return writer->writeFromAudioSampleBuffer(scaled, 0, scaled.getNumSamples());
}

// Decoded with the FLAC library itself: JUCE's reader shifts negative samples left, which the
// undefined-behaviour checks of the sanitizer build reject.
std::optional<juce::AudioBuffer<float>> readRecording(const juce::File& file)
{
    struct Decoding
    {
        std::vector<std::vector<float>> channels;
        float scale = 0.0f;
        bool failed = false;
    } decoding;

    const auto write = [](const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                          const FLAC__int32* const buffer[], void* context)
    {
        auto& d = *static_cast<Decoding*>(context);
        const auto channels = frame->header.channels;
        if (d.channels.size() != channels)
            d.channels.resize(channels);
        d.scale = 1.0f / (float)(1u << (frame->header.bits_per_sample - 1));
        for (unsigned ch = 0; ch < channels; ++ch)
            for (unsigned i = 0; i < frame->header.blocksize; ++i)
                d.channels[ch].push_back((float)buffer[ch][i] * d.scale);
        return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
    };
    const auto error = [](const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void* context)
    { static_cast<Decoding*>(context)->failed = true; };

    std::unique_ptr<FLAC__StreamDecoder, decltype(&FLAC__stream_decoder_delete)> decoder(
        FLAC__stream_decoder_new(), &FLAC__stream_decoder_delete);
    if (decoder == nullptr ||
        FLAC__stream_decoder_init_file(decoder.get(), file.getFullPathName().toRawUTF8(), write, nullptr,
                                       error, &decoding) != FLAC__STREAM_DECODER_INIT_STATUS_OK)
        return std::nullopt;
    const bool decoded = FLAC__stream_decoder_process_until_end_of_stream(decoder.get());
    FLAC__stream_decoder_finish(decoder.get());
    if (!decoded || decoding.failed || decoding.channels.empty())
        return std::nullopt;

    juce::AudioBuffer<float> audio((int)decoding.channels.size(), (int)decoding.channels[0].size());
    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
    {
        if (decoding.channels[(size_t)ch].size() != (size_t)audio.getNumSamples())
            return std::nullopt;
        audio.copyFrom(ch, 0, decoding.channels[(size_t)ch].data(), audio.getNumSamples(),
                       1.0f / storageScale);
    }
    return audio;
}

} // namespace

TEST(GoldenRenders, DemoClipThroughFactoryPresetsMatchesTheRecordings)
{
    const char* writeFolder = std::getenv("SKRIMBLE_WRITE_RENDERS");

    for (const auto& recording : recordings)
    {
        SCOPED_TRACE(recording.file);
        const auto render = renderRecording(recording);
        ASSERT_GT(render.getNumSamples(), 0);
        ASSERT_TRUE(allFinite(render));

        if (writeFolder != nullptr)
        {
            const auto folder = juce::File(writeFolder);
            ASSERT_TRUE(folder.createDirectory());
            ASSERT_TRUE(writeRecording(render, folder.getChildFile(recording.file)));
            continue;
        }

        const auto recorded = readRecording(recordingsFolder().getChildFile(recording.file));
        ASSERT_TRUE(recorded.has_value()) << "cannot read " << recording.file;
        ASSERT_EQ(recorded->getNumChannels(), render.getNumChannels());
        ASSERT_EQ(recorded->getNumSamples(), render.getNumSamples());

        const auto difference = peakDifference(render, *recorded);
        EXPECT_LT(difference, allowedPeakDifference)
            << "peak difference " << juce::Decibels::gainToDecibels(difference, -300.0f) << " dBFS";
    }
}

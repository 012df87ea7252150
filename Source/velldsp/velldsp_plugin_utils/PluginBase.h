#pragma once

#include "velldsp_parameters/ParamUtils.h"

namespace velldsp
{
/** Preset handling of a processor. No processor of this system creates one. */
class PresetManager
{
public:
    virtual ~PresetManager() = default;
};

namespace ProgramAdapter
{
/** Answers the framework's program interface for a processor without programs. */
class BaseProgramAdapter
{
public:
    virtual ~BaseProgramAdapter() = default;

    virtual int getNumPrograms() { return 1; }
    virtual int getCurrentProgram() { return 0; }
    virtual void setCurrentProgram(int) {}
    virtual const juce::String getProgramName(int) { return {}; }
    virtual void changeProgramName(int, const juce::String&) {}
};

/** Program interface of a processor's preset manager; without a manager it has one unnamed program. */
class PresetsProgramAdapter : public BaseProgramAdapter
{
public:
    explicit PresetsProgramAdapter(std::unique_ptr<PresetManager>& manager) : presetManager(manager) {}

private:
    std::unique_ptr<PresetManager>& presetManager;
};
} // namespace ProgramAdapter

/**
 * Frame of a processor with its own parameter tree. The concrete processor supplies the
 * static addParameters (filling the parameter list) and processAudioBlock.
 */
template <class Processor> class PluginBase : public juce::AudioProcessor
{
public:
    using Parameters = ParamUtils::Parameters;

    explicit PluginBase(const BusesProperties& layout)
        : juce::AudioProcessor(layout),
          vts(*this, nullptr, juce::Identifier("Parameters"), createParameterLayout()),
          programAdaptor(std::make_unique<ProgramAdapter::PresetsProgramAdapter>(presetManager))
    {
    }

    const juce::String getName() const override { return "QV Skrimble"; }

    void prepareToPlay(double sampleRate, int samplesPerBlock) override
    {
        setRateAndBufferSizeDetails(sampleRate, samplesPerBlock);
    }

    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
    {
        juce::ScopedNoDenormals noDenormals;
        processAudioBlock(buffer);
    }

    void processBlock(juce::AudioBuffer<double>&, juce::MidiBuffer&) override {}

    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    bool hasEditor() const override { return true; }

    int getNumPrograms() override { return programAdaptor->getNumPrograms(); }
    int getCurrentProgram() override { return programAdaptor->getCurrentProgram(); }
    void setCurrentProgram(int index) override { programAdaptor->setCurrentProgram(index); }
    const juce::String getProgramName(int index) override { return programAdaptor->getProgramName(index); }
    void changeProgramName(int index, const juce::String& newName) override
    {
        programAdaptor->changeProgramName(index, newName);
    }

    virtual PresetManager* getPresetManager() { return presetManager.get(); }

    /** Processes the buffer in place. */
    virtual void processAudioBlock(juce::AudioBuffer<float>& buffer) = 0;

    juce::AudioProcessorValueTreeState& getVTS() noexcept { return vts; }

protected:
    juce::AudioProcessorValueTreeState vts;
    std::unique_ptr<PresetManager> presetManager;
    std::unique_ptr<ProgramAdapter::BaseProgramAdapter> programAdaptor;

private:
    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
    {
        Parameters params;
        Processor::addParameters(params);
        return {params.begin(), params.end()};
    }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PluginBase)
};
} // namespace velldsp

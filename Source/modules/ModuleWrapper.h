#pragma once

// juce::dsp processor wrappers around effect-module instances (dspFaust).
//
// A concrete wrapper is declared next to its module, for example
//     template <typename SampleType>
//     class ChewDSP : public MonoModuleWrapper<SampleType, dspChew> { ... };
// MonoModuleWrapper holds one instance per channel (two); StereoModuleWrapper holds a
// single two-in, two-out instance that serves both channels of a block.

#include <JuceHeader.h>

#include "architectureFile.h"

#include <algorithm>
#include <climits>
#include <string_view>
#include <type_traits>
#include <utility>

namespace skrimble::modules
{
/** A processing rate as the modules take it: the integer below the host's rate. */
inline int truncateRate(double sampleRate) noexcept
{
    if (!(sampleRate > static_cast<double>(INT_MIN)))
        return sampleRate != sampleRate ? 0 : INT_MIN; // NaN reads as 0
    if (sampleRate >= static_cast<double>(INT_MAX))
        return INT_MAX;
    return static_cast<int>(sampleRate);
}

/**
    Whether a module computes two of its instances in one pass: a static
    Module::computePair (first, second, count, firstSamples, secondSamples) that leaves each
    channel exactly as the instance's own compute would.
*/
template <typename Module, typename = void> struct ComputesPairs : std::false_type
{
};

template <typename Module>
struct ComputesPairs<Module, std::void_t<decltype(Module::computePair(
                                 std::declval<Module&>(), std::declval<Module&>(), 0,
                                 static_cast<float*>(nullptr), static_cast<float*>(nullptr)))>>
    : std::true_type
{
};

/**
    Holds NumInstances instances of Module, one zone map each, and the last ProcessSpec it
    was prepared with. The first prepare initialises the instances completely (init); later
    prepares and every reset only recompute their rate constants, so zones and signal
    state carry on for the wrapper's lifetime.
*/
template <typename SampleType, typename Module, int NumInstances>
class ModuleWrapper : public juce::dsp::ProcessorBase
{
    static_assert(std::is_same_v<SampleType, float>, "the modules compute in single precision");
    static_assert(std::is_base_of_v<dspFaust, Module>, "a module implements dspFaust");

public:
    static constexpr int numInstances = NumInstances;

    ModuleWrapper()
    {
        for (int k = 0; k < NumInstances; ++k)
        {
            auto* instance = new Module();
            auto* ui = uis.add(new MapUI());
            instance->buildUserInterface(ui);
            instances.add(instance);
        }
    }

    ~ModuleWrapper() override = default; // zone maps first, then instances, each last to first

    void prepare(const juce::dsp::ProcessSpec& newSpec) override
    {
        const int rate = truncateRate(newSpec.sampleRate);

        for (auto* instance : instances)
        {
            if (spec.sampleRate > 1.0)
                instance->instanceConstants(rate);
            else
                instance->init(rate);
        }

        spec = newSpec;
        initialised = true;
    }

    void process(const juce::dsp::ProcessContextReplacing<float>& context) override
    {
        auto& block = context.getOutputBlock();
        const auto numSamples = static_cast<int>(std::min<size_t>(block.getNumSamples(), INT_MAX));

        if (!initialised || numSamples <= 0)
            return;

        const auto numChannels = std::min<size_t>(block.getNumChannels(), static_cast<size_t>(NumInstances));

        if constexpr (ComputesPairs<Module>::value)
        {
            if (numChannels == 2)
            {
                Module::computePair(*instances.getUnchecked(0), *instances.getUnchecked(1), numSamples,
                                    block.getChannelPointer(0), block.getChannelPointer(1));
                return;
            }
        }

        for (size_t ch = 0; ch < numChannels; ++ch)
        {
            float* channel = block.getChannelPointer(ch);
            instances.getUnchecked(static_cast<int>(ch))->compute(numSamples, &channel, &channel);
        }
    }

    void reset() override
    {
        const int rate = truncateRate(spec.sampleRate);

        for (auto* instance : instances)
            instance->instanceConstants(rate);
    }

    //==============================================================================
    /** Writes a zone of every instance by path or label; unknown names are ignored. */
    void setZone(std::string_view name, float value) noexcept
    {
        for (auto* ui : uis)
            ui->setParamValue(name, value);
    }

    /** Writes a zone of one instance; unknown names and instances are ignored. */
    void setZone(int instance, std::string_view name, float value) noexcept
    {
        if (auto* ui = uis[instance])
            ui->setParamValue(name, value);
    }

    /** Reads a zone of one instance; 0 for an unknown name or instance. */
    float getZone(int instance, std::string_view name) const noexcept
    {
        if (auto* ui = uis[instance])
            return ui->getParamValue(name);
        return 0.0f;
    }

    MapUI& getZoneMap(int instance) noexcept { return *uis.getUnchecked(instance); }
    const MapUI& getZoneMap(int instance) const noexcept { return *uis.getUnchecked(instance); }
    Module& getInstance(int instance) noexcept { return *instances.getUnchecked(instance); }
    const juce::dsp::ProcessSpec& getSpec() const noexcept { return spec; }

protected:
    juce::OwnedArray<Module> instances;
    juce::OwnedArray<MapUI> uis;
    juce::dsp::ProcessSpec spec{0.0, 0, 2};
    bool initialised = false;

    JUCE_DECLARE_NON_COPYABLE(ModuleWrapper)
};

/** One single-channel instance per channel, two in all. */
template <typename SampleType, typename Module>
class MonoModuleWrapper : public ModuleWrapper<SampleType, Module, 2>
{
};

/**
    One two-in, two-out instance for both channels. A mono block feeds both module
    inputs and takes the first output back. The scratch buffers are sized at prepare;
    a longer block is processed in pieces of that size.
*/
template <typename SampleType, typename Module>
class StereoModuleWrapper : public ModuleWrapper<SampleType, Module, 1>
{
    using Base = ModuleWrapper<SampleType, Module, 1>;

public:
    void prepare(const juce::dsp::ProcessSpec& newSpec) override
    {
        Base::prepare(newSpec);

        // At least one sample, so that a zero maximum still processes (in small pieces).
        scratchSize = std::max(static_cast<int>(std::min<juce::uint32>(newSpec.maximumBlockSize, INT_MAX)),
                               minimumScratch);

        for (int i = 0; i < 2; ++i)
        {
            inputStorage[i].allocate(static_cast<size_t>(scratchSize), true);
            outputStorage[i].allocate(static_cast<size_t>(scratchSize), true);
            inputChannels[i] = inputStorage[i].get();
            outputChannels[i] = outputStorage[i].get();
        }
    }

    void process(const juce::dsp::ProcessContextReplacing<float>& context) override
    {
        auto& block = context.getOutputBlock();
        const auto numChannels = block.getNumChannels();
        const auto numSamples = block.getNumSamples();

        if (!this->initialised || numSamples == 0 || (numChannels != 1 && numChannels != 2))
            return;

        float* left = block.getChannelPointer(0);
        float* right = numChannels == 2 ? block.getChannelPointer(1) : nullptr;
        auto* instance = this->instances.getUnchecked(0);

        for (size_t start = 0; start < numSamples;)
        {
            const auto n = std::min(numSamples - start, static_cast<size_t>(scratchSize));
            const auto bytes = n * sizeof(float);

            std::memcpy(inputChannels[0], left + start, bytes);
            std::memcpy(inputChannels[1], (right != nullptr ? right : left) + start, bytes);

            instance->compute(static_cast<int>(n), inputChannels, outputChannels);

            std::memcpy(left + start, outputChannels[0], bytes);
            if (right != nullptr)
                std::memcpy(right + start, outputChannels[1], bytes);

            start += n;
        }
    }

protected:
    static constexpr int minimumScratch = 1;

    float* inputChannels[2]{};
    float* outputChannels[2]{};
    juce::HeapBlock<float> inputStorage[2], outputStorage[2];
    int scratchSize = 0;
};

} // namespace skrimble::modules

using skrimble::modules::MonoModuleWrapper;
using skrimble::modules::StereoModuleWrapper;

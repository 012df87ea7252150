#pragma once

// Helpers for the effect-module tests: an initialised module instance with its zone
// map, block-wise running, and test signals.

#include <gtest/gtest.h>

#include "architectureFile.h"

#include <JuceHeader.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace moduletest
{
/** One module instance (on the heap: its delay lines are large), initialised at a rate. */
template <typename Module> struct ModuleUnderTest
{
    explicit ModuleUnderTest(int rate)
    {
        module->buildUserInterface(&zones);
        module->init(rate);
    }

    void set(std::string_view name, float value) { zones.setParamValue(name, value); }
    float get(std::string_view name) const { return zones.getParamValue(name); }

    /** Runs a mono module over the signal in blocks, in place. */
    std::vector<float> run(std::vector<float> signal, int blockSize = 512)
    {
        for (size_t start = 0; start < signal.size(); start += static_cast<size_t>(blockSize))
        {
            float* p = signal.data() + start;
            const int n = static_cast<int>(std::min(signal.size() - start, static_cast<size_t>(blockSize)));
            module->compute(n, &p, &p);
        }
        return signal;
    }

    std::unique_ptr<Module> module = std::make_unique<Module>();
    MapUI zones;
};

struct ZoneCase
{
    const char* label;
    const char* path;
    float defaultValue;
};

/** Every zone is registered under its label and path, with its default after init. */
inline void expectZones(const MapUI& zones, const std::vector<ZoneCase>& cases)
{
    EXPECT_EQ(zones.getParamsCount(), static_cast<int>(cases.size()));
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        ASSERT_NE(zones.findZone(c.label), nullptr);
        ASSERT_NE(zones.getPathMap().find(std::string_view(c.path)), zones.getPathMap().end());
        EXPECT_EQ(zones.findZone(c.label)->value, zones.findZone(c.path)->value);
        EXPECT_FLOAT_EQ(zones.getParamValue(c.label), c.defaultValue);
    }
}

inline std::vector<float> sine(size_t length, double frequency, double rate, float amplitude = 0.5f)
{
    std::vector<float> s(length);
    for (size_t i = 0; i < length; ++i)
        s[i] = amplitude * static_cast<float>(
                               std::sin(2.0 * 3.141592653589793 * frequency * static_cast<double>(i) / rate));
    return s;
}

/** Deterministic white noise in [-0.5, 0.5). */
inline std::vector<float> noise(size_t length, unsigned seed = 1)
{
    std::vector<float> s(length);
    for (auto& v : s)
    {
        seed = seed * 1664525u + 1013904223u;
        v = static_cast<float>(seed >> 8) / 16777216.0f - 0.5f;
    }
    return s;
}

/** Number of upward zero crossings in [from, to): twice this over the span's duration is the frequency. */
inline int upwardCrossings(const std::vector<float>& s, size_t from, size_t to)
{
    int count = 0;
    for (size_t i = from + 1; i < to; ++i)
        if (s[i - 1] < 0.0f && s[i] >= 0.0f)
            ++count;
    return count;
}

/** Runs a wrapper over a stereo signal in blocks, in place, as the processor's chain does. */
template <typename Wrapper>
std::pair<std::vector<float>, std::vector<float>> runStereo(Wrapper& wrapper, std::vector<float> left,
                                                            std::vector<float> right, int blockSize)
{
    for (size_t start = 0; start < left.size(); start += static_cast<size_t>(blockSize))
    {
        const auto n = std::min(left.size() - start, static_cast<size_t>(blockSize));
        float* channels[] = {left.data() + start, right.data() + start};
        juce::dsp::AudioBlock<float> block(channels, 2, n);
        wrapper.process(juce::dsp::ProcessContextReplacing<float>(block));
    }
    return {std::move(left), std::move(right)};
}

/** The same samples bit for bit (so NaN matches NaN), or the first place they differ. */
inline ::testing::AssertionResult sameSamples(const std::vector<float>& expected,
                                              const std::vector<float>& actual)
{
    if (expected.size() != actual.size())
        return ::testing::AssertionFailure() << "lengths " << expected.size() << " and " << actual.size();
    for (size_t i = 0; i < expected.size(); ++i)
        if (std::memcmp(&expected[i], &actual[i], sizeof(float)) != 0)
            return ::testing::AssertionFailure()
                   << "sample " << i << ": " << expected[i] << " and " << actual[i];
    return ::testing::AssertionSuccess();
}

inline bool allFinite(const std::vector<float>& s)
{
    for (float v : s)
        if (!std::isfinite(v))
            return false;
    return true;
}
} // namespace moduletest

#pragma once

#include <JuceHeader.h>

#include <cmath>
#include <vector>

namespace velldsp
{
/**
 * First-order shelving filter: gain lowGain below the transition frequency, highGain above it.
 * y[n] = b0 x[n] + b1 x[n-1] - a1 y[n-1], with a0 always 1.
 */
template <typename SampleType> class ShelfFilter
{
public:
    ShelfFilter() = default;

    /** Sets the coefficients: the bilinear transform, pre-warped at fc, of the analogue shelf
        (highGain / rho * s + lowGain) / (s / rho + 1) with rho = sqrt (highGain / lowGain).
        Equal gains make the filter a plain gain. */
    void calcCoefs(SampleType lowGain, SampleType highGain, SampleType fc, SampleType fs) noexcept
    {
        if (lowGain == highGain)
        {
            b0 = lowGain;
            b1 = (SampleType)0;
            a0 = (SampleType)1;
            a1 = (SampleType)0;
            return;
        }

        const auto rho = std::sqrt(highGain / lowGain);
        const auto K = (SampleType)1 / std::tan(juce::MathConstants<SampleType>::pi * fc / fs);
        const auto D = (SampleType)1 + K / rho;

        b0 = (lowGain + K * highGain / rho) / D;
        b1 = (lowGain - K * highGain / rho) / D;
        a0 = (SampleType)1;
        a1 = ((SampleType)1 - K / rho) / D;
    }

    /** Zeroes the filter's memory. */
    void reset() noexcept { std::fill(state.begin(), state.end(), (SampleType)0); }

    SampleType getB0() const noexcept { return b0; }
    SampleType getB1() const noexcept { return b1; }
    SampleType getA0() const noexcept { return a0; }
    SampleType getA1() const noexcept { return a1; }
    const std::vector<SampleType>& getState() const noexcept { return state; }

private:
    SampleType a0 = 0, a1 = 0, b0 = 0, b1 = 0;
    std::vector<SampleType> state = std::vector<SampleType>(2, (SampleType)0);
};
} // namespace velldsp

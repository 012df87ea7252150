#pragma once

#include "velldsp_buffers/Buffer.h"

namespace velldsp
{
/**
 * First-order follower whose coefficient depends on the direction of its previous step:
 * b[0] after a rising step, b[1] after any other. Carries a one-channel work buffer for
 * callers that form a level before following it.
 */
template <typename SampleType> class LevelDetector
{
public:
    LevelDetector() = default;
    virtual ~LevelDetector() = default;

    LevelDetector(LevelDetector&&) noexcept = default;
    LevelDetector& operator=(LevelDetector&&) noexcept = default;

    /** expFactor = -1000 / sampleRate, so that 1 - exp (expFactor / t) is the coefficient of a
        time constant of t milliseconds; the follower starts at 0, rising; the work buffer holds
        one channel of maxBlockSize samples. */
    void prepare(SampleType sampleRate, int maxBlockSize)
    {
        expFactor = (SampleType)-1000 / sampleRate;
        reset();
        workBuffer.setMaxSize(1, maxBlockSize);
    }

    void reset() noexcept
    {
        yOld = (SampleType)0;
        increasing = true;
    }

    /** Sets the coefficients from an attack time (used after rising steps) and a release time, in ms. */
    void setTimes(SampleType riseMs, SampleType fallMs) noexcept
    {
        b[0] = (SampleType)1 - std::exp(expFactor / riseMs);
        b[1] = (SampleType)1 - std::exp(expFactor / fallMs);
    }

    virtual SampleType processSample(SampleType x) noexcept
    {
        const auto y = yOld + (x - yOld) * (increasing ? b[0] : b[1]);
        increasing = y > yOld;
        yOld = y;
        return y;
    }

    SampleType getExpFactor() const noexcept { return expFactor; }
    SampleType getCurrentLevel() const noexcept { return yOld; }
    SampleType getCoefficient(int index) const noexcept { return b[index]; }
    Buffer<SampleType>& getWorkBuffer() noexcept { return workBuffer; }

private:
    SampleType expFactor = (SampleType)1;
    SampleType yOld = (SampleType)0;
    bool increasing = true;
    SampleType b[2] = {(SampleType)1, (SampleType)1};
    Buffer<SampleType> workBuffer;
};
} // namespace velldsp

#include "shiftDSP.h"

#include <limits>

using namespace skrimble::blocks;

float dspShift::usableWindow(float window) noexcept
{
    constexpr float maxWindow = 65536.0f;
    return std::min(std::max(1.0f, window), maxWindow); // NaN gives 1
}

void dspShift::buildUserInterface(UI* ui)
{
    ui->openVerticalBox(ShiftZones::root);
    ui->addHorizontalSlider(ShiftZones::glide, &glide, 50.0f, 1.0f, 5000.0f, 1.0f);
    ui->addHorizontalSlider(ShiftZones::window, &windowZone, 2048.0f, 50.0f, 10000.0f, 1.0f);
    ui->addHorizontalSlider(ShiftZones::xfade, &xfade, 75.0f, 1.0f, 99.0f, 1.0f);
    ui->addHorizontalSlider(ShiftZones::shift, &shiftZone, 0.0f, -12.0f, 12.0f, 0.01f);
    ui->closeBox();
}

void dspShift::instanceConstants(int rate)
{
    sampleRate = rate;
    fs = clampedRate(rate);
    period = 1.0f / fs;
    smoothIn = 44.1f / fs;
    smoothPole = 1.0f - smoothIn;
}

void dspShift::instanceResetUserInterface()
{
    glide = 50.0f;
    windowZone = 2048.0f;
    xfade = 75.0f;
    shiftZone = 0.0f;
}

void dspShift::instanceClear()
{
    glided = rawDelay = wetGain = 0.0f;
    writePos = 0;
    line.clear();
}

void dspShift::metadata(Meta* m)
{
    m->declare("name", ShiftZones::root);
}

bool dspShift::restsThroughBlock(float pole) const noexcept
{
    // With no shift asked, the glide at 0 and the wet gain faded out, every sample keeps the
    // glide and the gain at 0 and passes its input: the transposer has nothing to add.
    return shiftZone == 0.0f && glided == 0.0f && wetGain == 0.0f && std::isfinite(pole);
}

void dspShift::rest(int count, const float* in, float* out, float window) noexcept
{
    // The delay stands still apart from its reduction into the window, which settles after a
    // step or two; the line keeps taking the input, for the taps once the shift moves again.
    for (int i = 0; i < count; ++i)
    {
        const float next = remainderInPeriod(rawDelay + window, window);
        if (next == rawDelay)
            break;
        rawDelay = next;
    }

    for (int i = 0; i < count; ++i)
        line.write(writePos + static_cast<std::uint32_t>(i), in[i]);
    writePos += static_cast<std::uint32_t>(count);

    if (out != in)
        std::copy(in, in + count, out);
}

void dspShift::compute(int count, FAUSTFLOAT** inputs, FAUSTFLOAT** outputs)
{
    const float* in = inputs[0];
    float* out = outputs[0];

    constexpr float twelfth = static_cast<float>(1.0 / 12.0);
    constexpr int readCap = 65536;

    const float window = usableWindow(windowZone);
    const float glideSeconds = glide * 0.001f;
    const float pole = std::fabs(glideSeconds) < std::numeric_limits<float>::epsilon()
                           ? 0.0f
                           : std::exp(-period / glideSeconds);

    if (count <= 0)
        return;
    if (restsThroughBlock(pole))
    {
        rest(count, in, out, window);
        return;
    }

    const float glideIn = (1.0f - pole) * shiftZone;
    const float fadeScale = 100.0f / (xfade * window);

    // Once the glide has arrived the ratio repeats from sample to sample: it is kept.
    float ratioOf = std::numeric_limits<float>::quiet_NaN(), ratio = 1.0f;

    for (int i = 0; i < count; ++i)
    {
        const float x = in[i];

        glided = pole * glided + glideIn;
        if (!(glided == ratioOf))
        {
            ratioOf = glided;
            ratio = std::exp2(glided * twelfth);
        }
        rawDelay = remainderInPeriod(1.0f - ratio + rawDelay + window, window);
        const float delay = std::max(rawDelay, 0.0f);

        line.write(writePos, x);
        const float nearTap = line.readLagrange(writePos, delay, readCap);
        const float farTap = line.readLagrange(writePos, delay + window, readCap);
        const float fade = std::min(1.0f, delay * fadeScale);
        const float wet = fade * nearTap + (1.0f - fade) * farTap;

        wetGain = smoothIn * std::min(std::fabs(glided) * 100.0f, 1.0f) + smoothPole * wetGain;
        out[i] = (1.0f - wetGain) * x + wetGain * wet;

        ++writePos;
    }
}

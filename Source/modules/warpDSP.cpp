/*
 * Lowers the pitch of a mono signal in random sags. Per chunk of up to 256 samples, Generator::run
 * works out each sample's transposer delay and envelope value from noise and the controls alone,
 * without the input. render then writes the input into the delay line and crossfades two delayed
 * reads into the output by that envelope. compute reads the zones once per call and walks the
 * buffer in chunks. computePair runs one generator for two channels when their generators,
 * constants and controls match byte for byte.
 */
#include "warpDSP.h"

using namespace skrimble::blocks;

void dspWarp::buildUserInterface(UI* ui)
{
    // The button and sliders are bound to the zone fields that controls() reads, with the same
    // defaults as instanceResetUserInterface.
    ui->openVerticalBox(WarpZones::root);
    ui->addCheckButton(WarpZones::warp, &warpSwitch);
    ui->openHorizontalBox(WarpZones::paramBox);
    ui->addHorizontalSlider(WarpZones::freq, &warpFreq, 50.0f, 1.0f, 100.0f, 1.0f);
    ui->addHorizontalSlider(WarpZones::length, &warpLength, 0.06f, 0.001f, 0.4f, 0.001f);
    ui->closeBox();
    ui->addHorizontalSlider(WarpZones::amount, &warpAmount, 100.0f, 0.0f, 100.0f, 1.0f);
    ui->closeBox();
}

void dspWarp::instanceConstants(int rate)
{
    sampleRate = rate;
    auto& k = constants;
    // Every constant below derives from the clamped k.fs, not from the raw rate kept in
    // sampleRate.
    k.fs = clampedRate(rate);
    // smoothIn and smoothPole are the gains of a one-pole smoother and sum to 1; at 44.1 kHz they
    // are 0.001 and 0.999.
    k.smoothIn = 44.1f / k.fs;
    k.smoothPole = 1.0f - k.smoothIn;
    k.period = 1.0f / k.fs;
    // With smoothAmount = smoothPole * smoothAmount + amountIn * warpAmount, the steady value is
    // warpAmount / 100 at any rate, so an amount of 100 settles at 1.
    k.amountIn = 0.441f / k.fs;
    // The transposer window is 5 ms in samples, 220.5 at 44.1 kHz.
    k.window = 0.005f * k.fs;
    // The crossfade in render reaches 1 at a delay of fs / 400 samples, 110.25 at 44.1 kHz.
    k.fadeScale = 400.0f / k.fs;
    // A ramp lasts 0.01 * fs samples, 441 at 44.1 kHz; the max keeps the step at or below 1 for
    // rates under 100 Hz.
    k.envStep = 1.0f / std::max(1.0f, 0.01f * k.fs);
}

void dspWarp::instanceResetUserInterface()
{
    warpSwitch = 0.0f;
    warpFreq = 50.0f;
    warpLength = 0.06f;
    warpAmount = 100.0f;
}

void dspWarp::instanceClear()
{
    // started goes back to 0, so the next sample puts the phasor at 0 again.
    generator = {};
    writePos = 0;
    line.clear();
}

void dspWarp::metadata(Meta* m)
{
    m->declare("name", WarpZones::root);
}

dspWarp::Controls dspWarp::controls() const noexcept
{
    // The fields follow the order of Controls; e.g. a length of 0.06 at 44.1 kHz holds for 2646
    // samples.
    return {constants.fs * warpLength, warpFreq * constants.period, constants.amountIn * warpAmount,
            warpSwitch};
}

bool dspWarp::Generator::run(const Constants& k, const Controls& c, int n, float* delays,
                             float* envelope) noexcept
{
    // The state, constants and controls are worked on in local copies, which the stores to
    // delays and envelope cannot touch, so that they stay in registers.
    Generator g = *this;
    const Constants constants = k;
    const Controls controls = c;
    const bool switchedOn = g.advance(constants, controls, n, delays, envelope);
    *this = g;
    return switchedOn;
}

inline bool dspWarp::Generator::advance(const Constants& k, const Controls& c, int n, float* delays,
                                        float* envelope) noexcept
{
    constexpr float sixth = static_cast<float>(1.0 / 6.0);
    bool switchedOn = false;

    for (int i = 0; i < n; ++i)
    {
        // White and pink noise.
        const float noise = uniformNoise(noiseState);
        // Both sums read the old pink1 to pink3, so the shift below must come after them.
        const float pink0 = noise + 2.494956002f * pink1 - 2.017265875f * pink2 + 0.5221894f * pink3;
        const float pink =
            0.049922035f * pink0 - 0.095993537f * pink1 + 0.050612699f * pink2 - 0.004408786f * pink3;
        pink3 = pink2;
        pink2 = pink1;
        pink1 = pink0;

        // Drifting phasor (0 on the first sample after clearing) and its direction trigger.
        const float prevPhase = phase;
        // The step is pink noise times the frequency increment, so the phase can move backwards as
        // well as forwards.
        phase = started != 0 ? wrapPhase(phase + pink * c.incF) : 0.0f;
        const float diff = phase - prevPhase;
        // Fires on the first rising sample after one where the phase fell or stood still.
        const bool trigger = phaseDiff <= 0.0f && diff > 0.0f;
        phaseDiff = diff;

        // Sparse impulses; only negative ones start a bump, sized by the current noise.
        if (trigger)
            heldNoise = noise;
        // Maps the held noise to a phase position: -1 gives 0, 0 gives 0.5, 1 gives 1.
        const float position = (heldNoise + 1.0f) * 0.5f;
        // An impulse occurs only when the phase passes that position upwards within this sample;
        // it carries the previous sample's noise.
        const bool crossed = prevPhase < position && position <= phase;
        const float impulse = crossed ? noisePrev : 0.0f;
        noisePrev = noise;

        // Only a negative impulse feeds the peak holder, as twice the magnitude of this sample's
        // noise.
        const float held = bump.process(impulse < 0.0f ? 2.0f * std::fabs(noise) : 0.0f, c.holdSamples);

        smoothBump = k.smoothIn * held + k.smoothPole * smoothBump;
        smoothAmount = k.smoothPole * smoothAmount + c.amount;

        // Transposer delay (pitch down only).
        const float e = -smoothBump * smoothAmount * sixth;
        const float ratio = exp2OrOne(e);
        // Each sample the delay moves by 1 - ratio; with a ratio of 1 it stays where it is, within
        // one window.
        rawDelay = remainderInPeriod(1.0f - ratio + rawDelay + k.window, k.window);
        delays[i] = rawDelay;

        // Switch envelope: linear 10 ms ramps up and down.
        attack = c.gate + (c.gate <= gatePrev ? attack : 0.0f);
        // release is 0 while the gate is on and counts the samples since it went off, stopping at
        // releaseCap.
        release = c.gate != 0.0f ? 0u : std::min(release + 1u, releaseCap);
        gatePrev = c.gate;
        // At 44.1 kHz the envelope reaches 1 after 441 samples on, and falls from wherever attack
        // left it to 0 at the same slope.
        const float env =
            std::max(0.0f, std::min(1.0f, attack * k.envStep) - static_cast<float>(release) * k.envStep);
        envelope[i] = env;
        switchedOn |= env != 0.0f;

        started = 1;
    }

    return switchedOn;
}

void dspWarp::render(int n, const float* in, float* out, const float* delays, const float* envelope,
                     bool switchedOn) noexcept
{
    if (!switchedOn)
    {
        // The envelope is 0 throughout: the output is the input.
        line.writeBlock(writePos, in, static_cast<std::size_t>(n));
        // memmove, since computePair renders in place; with out equal to in nothing needs copying.
        if (out != in)
            std::memmove(out, in, static_cast<std::size_t>(n) * sizeof(float));
        writePos += static_cast<std::uint32_t>(n);
        return;
    }

    constexpr int readCap = 65536;
    const float window = constants.window;
    const float fadeScale = constants.fadeScale;

    for (int i = 0; i < n; ++i)
    {
        const float x = in[i];
        line.write(writePos, x);

        const float env = envelope[i];
        if (env != 0.0f)
        {
            const float d = delays[i];
            // Two reads one window apart are mixed: at a delay of 0 only the read a window further
            // back is heard, and fade reaches 1 at fs / 400 samples.
            const float fade = std::min(1.0f, d * fadeScale);
            const float transposed = fade * line.readLinear(writePos, d, readCap) +
                                     (1.0f - fade) * line.readLinear(writePos, d + window, readCap);
            out[i] = (1.0f - env) * x + env * transposed;
        }
        else
        {
            out[i] = x;
        }

        ++writePos;
    }
}

void dspWarp::compute(int count, FAUSTFLOAT** inputs, FAUSTFLOAT** outputs)
{
    const float* in = inputs[0];
    float* out = outputs[0];
    // Zone changes take effect at the next call, not within one.
    const auto c = controls();

    float delays[chunk];
    float envelope[chunk];

    for (int start = 0; start < count; start += chunk)
    {
        // The last chunk is shorter: a count of 600 runs as 256, 256 and 88.
        const int n = std::min(chunk, count - start);
        const bool on = generator.run(constants, c, n, delays, envelope);
        render(n, in + start, out + start, delays, envelope, on);
    }
}

void dspWarp::computePair(dspWarp& left, dspWarp& right, int count, float* leftSamples,
                          float* rightSamples) noexcept
{
    const auto c = left.controls();
    const auto rc = right.controls();
    // Comparing bytes is possible because the static_asserts rule out padding; floats that are
    // equal yet differ in bits, such as 0 and -0, send both channels through their own compute.
    const bool shared = std::memcmp(&left.generator, &right.generator, sizeof(Generator)) == 0 &&
                        std::memcmp(&left.constants, &right.constants, sizeof(Constants)) == 0 &&
                        std::memcmp(&c, &rc, sizeof(Controls)) == 0;

    if (!shared)
    {
        left.compute(count, &leftSamples, &leftSamples);
        right.compute(count, &rightSamples, &rightSamples);
        return;
    }

    float delays[chunk];
    float envelope[chunk];

    for (int start = 0; start < count; start += chunk)
    {
        const int n = std::min(chunk, count - start);
        // Only the left generator runs; each channel renders the same delays and envelope through
        // its own delay line and writePos.
        const bool on = left.generator.run(left.constants, c, n, delays, envelope);
        left.render(n, leftSamples + start, leftSamples + start, delays, envelope, on);
        right.render(n, rightSamples + start, rightSamples + start, delays, envelope, on);
    }

    // The right generator takes the state it would have reached by itself, so the next call can
    // share again.
    right.generator = left.generator;
}

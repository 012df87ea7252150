/*
 * Looks up chain-module zones by label once, then writes the parameter values into them every
 * block, together with the graph's gains and dry/wet mixer. Each ZoneSlots holds one pointer per
 * instance, up to two, and null slots are skipped. apply converts units on the way, and
 * tapeEngineWrites packs the tape engine's normalised values.
 */
#include "ParameterMapping.h"

void ParameterMapping::ZoneSlots::set(float value) const noexcept
{
    for (auto* zone : zones)
        if (zone != nullptr)
            *zone = value;
}

void ParameterMapping::ZoneSlots::set(int instance, float value) const noexcept
{
    if (auto* zone = zones[(size_t)instance])
        *zone = value;
}

template <typename Wrapper>
ParameterMapping::ZoneSlots ParameterMapping::bind(Wrapper& wrapper, const char* label)
{
    ZoneSlots slots;
    // Instances past the two slots stay unbound.
    for (int i = 0; i < juce::jmin(Wrapper::numInstances, (int)slots.zones.size()); ++i)
        slots.zones[(size_t)i] = wrapper.getZoneMap(i).getParamZone(label);
    return slots;
}

ParameterMapping::ParameterMapping(SkrimbleGraph& g)
    : graph(g), chewAmount(bind(g.chew, ChewZones::amount)), chewDepth(bind(g.chew, ChewZones::depth)),
      chewFreq(bind(g.chew, ChewZones::freq)), chewRandFreq(bind(g.chew, ChewZones::randFreq)),
      chewRandHold(bind(g.chew, ChewZones::randHold)), chewRandDepth(bind(g.chew, ChewZones::randDepth)),
      amFreq(bind(g.chew, ChewZones::amFreq)), amDepth(bind(g.chew, ChewZones::amDepth)),
      shift(bind(g.shift, ShiftZones::shift)), warp(bind(g.warp, WarpZones::warp)),
      toneHP(bind(g.tone, ToneZones::hp)), toneLP(bind(g.tone, ToneZones::lp)),
      toneTilt(bind(g.tone, ToneZones::tone)), tonePhase(bind(g.tone, ToneZones::phase)),
      speakerBypass(bind(g.speaker, SpeakerZones::bypass)), stop(bind(g.tapeStop, TapeStopZones::stop))
{
}

void ParameterMapping::apply(const ChainParameterValues& v) noexcept
{
    using juce::Decibels;

    chewAmount.set(v.chew);
    chewDepth.set(v.depth);
    shift.set(v.shift);
    warp.set(v.magnetosis);

    // Drive from 0 to 1 maps linearly onto 0 to -9 dB: at 0.5 it is -4.5 dB, about 0.60 linear.
    const float driveCompensationDb = juce::jmap(v.driveNormalised, 0.0f, fullDriveCompensationDb);
    graph.driveCompGain.setGainLinear(Decibels::decibelsToGain(driveCompensationDb));

    toneHP.set(v.hp);
    toneTilt.set(v.tone);
    toneLP.set(v.lp);
    tonePhase.set(v.phase);
    // MIX is in percent, so 100 gives a fully wet 1.0.
    graph.mixer.setWetMixProportion(juce::jlimit(0.0f, 1.0f, v.mix * 0.01f));
    // SPEAKER on (1) writes bypass 0.
    speakerBypass.set(1.0f - v.speaker);
    stop.set(v.stop);

    chewFreq.set(v.speed);
    chewRandFreq.set(0, v.randFreq);
    // With Mismatch on, the second instance runs 1 Hz higher: 21.9 Hz becomes 22.9 Hz.
    chewRandFreq.set(1, v.randFreq + v.stereo * mismatchFrequencyOffset);
    chewRandHold.set(v.randHold);
    chewRandDepth.set(v.randDepth);
    amFreq.set(v.amRate);
    amDepth.set(v.amDepth);

    graph.inputGain.setGainLinear(Decibels::decibelsToGain(v.input));
    // OUTPUT's default of 3.37 dB reaches the gain as 7.87 dB.
    graph.outputGain.setGainLinear(Decibels::decibelsToGain(v.output + outputGainOffsetDb));
}

TapeEngineWrites ParameterMapping::tapeEngineWrites(const ChainParameterValues& v) noexcept
{
    TapeEngineWrites w;
    // Drops feeds two engine parameters: at 0.6, chew depth gets 0.3 and chew frequency gets 0.6.
    w.writes = {{{TapeEngineWrites::satIndex, v.driveNormalised},
                 {TapeEngineWrites::chewDepthIndex, 0.5f * v.dropsNormalised},
                 {TapeEngineWrites::chewFreqIndex, v.dropsNormalised},
                 {TapeEngineWrites::azimuthIndex, v.azimuthNormalised},
                 {TapeEngineWrites::widthIndex, v.biasNormalised}}};
    return w;
}

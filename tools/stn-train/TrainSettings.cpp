/*
 * Builds a TrainSettings from a JSON object. It starts from the struct's defaults and overwrites
 * only the keys that are present. Top-level keys set the seed, drive and rates. The nested
 * "signals", "fit" and "test" objects feed signal generation, fitting and accuracy measurement,
 * and a missing section acts as an empty one. After reading, an empty training-rate list falls
 * back to sampleRate and an empty tone list falls back to three default tones.
 */
#include "TrainSettings.h"

namespace
{
// An absent key keeps the default already in value; a present key of the wrong type makes get<T>()
// throw.
template <typename T> void read(const nlohmann::json& j, const char* key, T& value)
{
    if (j.contains(key))
        value = j.at(key).get<T>();
}

const nlohmann::json& section(const nlohmann::json& j, const char* key)
{
    // Static, so the returned reference stays valid after the call; returning a local would
    // dangle.
    static const nlohmann::json empty = nlohmann::json::object();
    return j.contains(key) ? j.at(key) : empty;
}
} // namespace

TrainSettings TrainSettings::fromJson(const nlohmann::json& j)
{
    TrainSettings s;
    read(j, "seed", s.seed);
    read(j, "drive", s.drive);
    read(j, "sampleRate", s.sampleRate);
    read(j, "trainingRates", s.trainingRates);
    // Also catches an explicit empty list; sampleRate is read first, so {"sampleRate": 48000} with
    // no rates gives trainingRates {48000}.
    if (s.trainingRates.empty())
        s.trainingRates = {s.sampleRate};

    const auto& g = section(j, "signals");
    read(g, "segmentLength", s.segmentLength);
    read(g, "tones", s.toneSegments);
    read(g, "twoTones", s.twoToneSegments);
    read(g, "sweeps", s.sweepSegments);
    read(g, "noise", s.noiseSegments);
    read(g, "held", s.heldSegments);
    read(g, "loud", s.loudSegments);
    read(g, "loudWeight", s.loudWeight);
    read(g, "minAmplitude", s.minAmplitude);
    read(g, "maxAmplitude", s.maxAmplitude);
    read(g, "trainingSamples", s.trainingSamples);
    read(g, "weightExponent", s.weightExponent);
    read(g, "cellSpread", s.cellSpread);

    const auto& f = section(j, "fit");
    read(f, "restarts", s.restarts);
    read(f, "iterations", s.iterations);
    read(f, "refineRounds", s.refineRounds);
    read(f, "refineIterations", s.refineIterations);
    read(f, "threads", s.threads);
    read(f, "validationTones", s.validationTones);
    read(f, "extraRestarts", s.extraRestarts);

    const auto& t = section(j, "test");
    read(t, "duration", s.testDuration);
    read(t, "rates", s.testRates);
    read(t, "defaultSat", s.defaultSat);
    read(t, "defaultWidth", s.defaultWidth);
    read(t, "targetDb", s.targetDb);
    read(t, "stressLevel", s.stressLevel);
    read(t, "stressLevels", s.stressLevels);
    // Each entry must be a pair [frequency Hz, amplitude], e.g. [440, 0.3]; at() throws on a
    // shorter entry.
    if (t.contains("tones"))
        for (const auto& tone : t.at("tones"))
            s.testTones.emplace_back(tone.at(0).get<double>(), tone.at(1).get<double>());

    if (s.testTones.empty())
        s.testTones = {{100.0, 0.5}, {1000.0, 0.5}, {5000.0, 0.5}};

    return s;
}

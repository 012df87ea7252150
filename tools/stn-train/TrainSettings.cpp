#include "TrainSettings.h"

namespace
{
template <typename T>
void read (const nlohmann::json& j, const char* key, T& value)
{
    if (j.contains (key))
        value = j.at (key).get<T>();
}
} // namespace

TrainSettings TrainSettings::fromJson (const nlohmann::json& j)
{
    TrainSettings s;
    read (j, "seed", s.seed);
    read (j, "sampleRates", s.sampleRates);
    read (j, "drive", s.drive);

    if (j.contains ("signals"))
    {
        const auto& g = j.at ("signals");
        read (g, "segmentLength", s.segmentLength);
        read (g, "tones", s.toneSegments);
        read (g, "twoTones", s.twoToneSegments);
        read (g, "sweeps", s.sweepSegments);
        read (g, "noise", s.noiseSegments);
        read (g, "held", s.heldSegments);
        read (g, "minAmplitude", s.minAmplitude);
        read (g, "maxAmplitude", s.maxAmplitude);
        read (g, "trainingSamples", s.trainingSamples);
    }

    if (j.contains ("fit"))
    {
        const auto& f = j.at ("fit");
        read (f, "restarts", s.restarts);
        read (f, "iterations", s.iterations);
        read (f, "refineRounds", s.refineRounds);
        read (f, "refineIterations", s.refineIterations);
        read (f, "threads", s.threads);
    }

    if (j.contains ("test"))
    {
        const auto& t = j.at ("test");
        read (t, "duration", s.testDuration);
        read (t, "defaultSat", s.defaultSat);
        read (t, "defaultWidth", s.defaultWidth);
        read (t, "targetDb", s.targetDb);
        if (t.contains ("tones"))
        {
            s.testTones.clear();
            for (const auto& tone : t.at ("tones"))
                s.testTones.emplace_back (tone.at (0).get<double>(), tone.at (1).get<double>());
        }
    }

    if (s.testTones.empty())
        s.testTones = { { 100.0, 0.5 }, { 1000.0, 0.5 }, { 5000.0, 0.5 } };

    return s;
}

nlohmann::json TrainSettings::toJson() const
{
    nlohmann::json tones = nlohmann::json::array();
    for (const auto& [f, a] : testTones)
        tones.push_back ({ f, a });

    return { { "seed", seed },
             { "sampleRates", sampleRates },
             { "drive", drive },
             { "signals",
               { { "segmentLength", segmentLength },
                 { "tones", toneSegments },
                 { "twoTones", twoToneSegments },
                 { "sweeps", sweepSegments },
                 { "noise", noiseSegments },
                 { "held", heldSegments },
                 { "minAmplitude", minAmplitude },
                 { "maxAmplitude", maxAmplitude },
                 { "trainingSamples", trainingSamples } } },
             { "fit",
               { { "restarts", restarts },
                 { "iterations", iterations },
                 { "refineRounds", refineRounds },
                 { "refineIterations", refineIterations },
                 { "threads", threads } } },
             { "test",
               { { "duration", testDuration },
                 { "tones", tones },
                 { "defaultSat", defaultSat },
                 { "defaultWidth", defaultWidth },
                 { "targetDb", targetDb } } } };
}

#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

/** Everything that decides the trained weights; read from tools/stn-train/settings.json. */
struct TrainSettings
{
    std::uint64_t seed = 1;
    std::vector<double> sampleRates { 96000.0 }; // oversampled rates the training signals run at
    double drive = 0.5;                          // the engine's "drive" (fixed in the product)

    // Training signals, per grid cell: segments of each kind, each `segmentLength` samples on two lanes.
    int segmentLength = 8192;
    int toneSegments = 6;
    int twoToneSegments = 3;
    int sweepSegments = 3;
    int noiseSegments = 4;
    int heldSegments = 4;
    double minAmplitude = 0.002;
    double maxAmplitude = 8.0;
    int trainingSamples = 24000; // kept for fitting (drawn from all recorded samples)

    // Fitting.
    int restarts = 3;
    int iterations = 250;
    int refineRounds = 1;     // closed-loop rounds: the network's own states, labelled by RK2
    int refineIterations = 120;
    int threads = 0; // 0: all cores

    // Accuracy measurement (closed loop, STN against RK2) at the reference rate.
    double testDuration = 0.25; // seconds per test tone
    std::vector<std::pair<double, double>> testTones; // (frequency Hz, amplitude)
    double defaultSat = 0.6923;   // DRIVE 69.23 %
    double defaultWidth = 0.864;  // 1 - BIAS 13.6 %
    double targetDb = 20.0;

    static TrainSettings fromJson (const nlohmann::json& j);
    nlohmann::json toJson() const;
};

#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

/** Everything that decides the trained weights; read from tools/stn-train/settings.json. */
struct TrainSettings
{
    std::uint64_t seed = 1;
    double drive = 0.5;                         // the model's drive (the product leaves it at its default)
    double sampleRate = 96000.0;                // oversampled rate at which the network's output scale is 1
    std::vector<double> trainingRates{96000.0}; // oversampled rates of the training signals, in turn

    // Training signals, per grid cell: segments of each kind, each `segmentLength` samples.
    int segmentLength = 4096;
    int toneSegments = 8;
    int twoToneSegments = 4;
    int sweepSegments = 4;
    int noiseSegments = 6;
    int heldSegments = 6;
    int loudSegments = 4;     // up to the stress level, so that loud fields cannot run the network away
    double loudWeight = 0.25; // their share in the loss relative to the other signals
    double minAmplitude = 0.002;
    double maxAmplitude = 20.0;
    int trainingSamples = 16000; // drawn from all recorded samples
    double cellSpread = 1.0;     // 1: widths and saturations anywhere in the cell; 0: its centre only
    double weightExponent =
        1.0; // pairs weighted by 1 / (signal's transition power)^exponent: 1 relative, 0 absolute

    // Fitting (Levenberg-Marquardt on the weighted squared error of the transition).
    int restarts = 2;
    int iterations = 200;
    int refineRounds = 1; // closed-loop rounds: the network's own states, labelled by RK2
    int refineIterations = 80;
    int threads = 4;
    int validationTones = 8; // closed-loop check that picks the best candidate
    int extraRestarts = 3;   // more restarts for a cell whose best candidate stays below targetDb

    // Accuracy measurement (closed loop, neural solver against RK2).
    double testDuration = 0.25;                       // seconds per test tone
    std::vector<std::pair<double, double>> testTones; // (frequency Hz, amplitude)
    std::vector<double> testRates{96000.0, 88200.0};
    double defaultSat = 0.6923;  // DRIVE 69.23 %
    double defaultWidth = 0.864; // 1 - BIAS 13.6 %
    double targetDb = 20.0;
    double stressLevel = 20.0;                        // loudest field: the stage's input limit in this mode
    std::vector<double> stressLevels{2.0, 8.0, 20.0}; // levels of the guard check

    static TrainSettings fromJson(const nlohmann::json& j);
};

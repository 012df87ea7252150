#pragma once

#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "NetworkFit.h"
#include "TrainSettings.h"

/** One grid cell: width row (model width 0..1 in tenths) and saturation column (in twentieths). */
struct GridCell
{
    int row = 0, column = 0;

    /** The range of model width (1 - the "width" parameter) and saturation that selects this cell. */
    double widthLow() const noexcept { return row / 10.0; }
    double widthHigh() const noexcept { return row == 10 ? 1.0 : (row + 1) / 10.0; }
    double satLow() const noexcept { return column / 20.0; }
    double satHigh() const noexcept { return column == 20 ? 1.0 : (column + 1) / 20.0; }
};

/** How closely a network follows RK2 in closed loop. */
struct CellAccuracy
{
    double worstDb = 0.0; // lowest signal-to-error ratio over test tones and points, at the training rate
    double worstOtherRateDb = 0.0; // the same at the other test rates
    double meanDb = 0.0;
    std::vector<long> guardTrips;          // neural solver, stress signals, per stress level
    std::vector<long> referenceGuardTrips; // RK2, same signals
    std::vector<double> toneDb;            // per test tone at the cell's centre, training rate
};

/** The trained network of a cell and its measured accuracy. */
struct CellResult
{
    TrainableNetwork network;
    CellAccuracy accuracy;
    double trainingError = 0.0;
};

/** Trains the network of one cell; `start` (the neighbouring cell's network) seeds the first restart. */
CellResult trainCell(const GridCell& cell, const TrainSettings& settings,
                     const std::optional<TrainableNetwork>& start);

/** Closed-loop accuracy of a cell's network at the cell's centre and corners, and its guard check. */
CellAccuracy measureCell(const TrainableNetwork& net, const GridCell& cell, const TrainSettings& settings);

/** Closed-loop signal-to-error ratio (dB) of the network against RK2 on one field signal. */
double closedLoopSER(const TrainableNetwork& net, const TrainSettings& settings, double width, double sat,
                     double rate, const std::vector<double>& field, long* guardTrips = nullptr);

/** The network in the weight-file model format, and back. */
nlohmann::ordered_json toModelJson(const TrainableNetwork& net);
TrainableNetwork fromModelJson(const nlohmann::json& model);

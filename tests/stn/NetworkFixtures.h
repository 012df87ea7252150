#pragma once

#include <nlohmann/json.hpp>

#include <string>

// Network descriptions in the weight-file format, for the loader tests.
namespace stn_fixtures
{
/** A dense layer of `inputs` x `units` whose kernel value at (i, j) is kernel + 0.01 * (i * units + j). */
inline nlohmann::json denseLayer(int inputs, int units, const std::string& activation, double kernel,
                                 double bias)
{
    nlohmann::json rows = nlohmann::json::array();
    for (int i = 0; i < inputs; ++i)
    {
        nlohmann::json row = nlohmann::json::array();
        for (int j = 0; j < units; ++j)
            row.push_back(kernel == 0.0 ? 0.0 : kernel + 0.01 * (i * units + j));
        rows.push_back(row);
    }

    nlohmann::json biases = nlohmann::json::array();
    for (int j = 0; j < units; ++j)
        biases.push_back(bias);

    return {{"type", "dense"},
            {"activation", activation},
            {"shape", {nullptr, units}},
            {"weights", {rows, biases}}};
}

/** A 5-4-4-1 network whose output is `outputBias` for every input when `kernel` is 0. */
inline nlohmann::json network(double outputBias, double kernel = 0.0)
{
    return {{"in_shape", {nullptr, 5}},
            {"layers",
             {denseLayer(5, 4, "tanh", kernel, kernel == 0.0 ? 0.0 : 0.1),
              denseLayer(4, 4, "tanh", kernel, kernel == 0.0 ? 0.0 : -0.2),
              denseLayer(4, 1, "", kernel, outputBias)}}};
}
} // namespace stn_fixtures

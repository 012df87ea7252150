/*
 * Checks STNModel, a 5-4-4-1 network, against the weight-file format. Its forward pass must match
 * a plain loop over the JSON description, and a default-built model must output zero. parseJson
 * must throw on every description whose layout, shapes, activations or weight values do not fit,
 * and must leave the model unchanged when it does. All descriptions start from
 * stn_fixtures::network.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "STNModel.h"
#include "NetworkFixtures.h"

namespace
{
using Json = nlohmann::json;

/** The forward pass written out from the file's description: kernel rows are inputs, columns units. */
double referenceForward(const Json& model, std::vector<double> x)
{
    // Kernel entry [i][j] weights input i into unit j, and tanh is applied only where the
    // activation reads "tanh". The output layer has none, so x[0] is the linear sum.
    const auto& layers = model["layers"];
    for (const auto& layer : layers)
    {
        const auto& kernel = layer["weights"][0];
        const auto& bias = layer["weights"][1];
        std::vector<double> y(bias.size());
        for (size_t j = 0; j < y.size(); ++j)
        {
            y[j] = bias[j].get<double>();
            for (size_t i = 0; i < x.size(); ++i)
                y[j] += kernel[i][j].get<double>() * x[i];
            if (layer["activation"] == "tanh")
                y[j] = std::tanh(y[j]);
        }
        x = y;
    }
    return x[0];
}

bool allZero(const STNModel& m)
{
    // A single probe input: the model counts as all zero when this one output is exactly 0.0.
    const double in[5] = {0.3, -0.2, 0.1, 0.4, -0.5};
    auto copy = m;
    return copy.forward(in) == 0.0;
}
} // namespace

TEST(RTNeuralModel, ForwardPassFollowsTheFileLayout)
{
    // Kernel 0.1 gives the nonzero weights 0.1 + 0.01 k, hidden biases of 0.1 and -0.2, and an
    // output bias of 0.25.
    const auto description = stn_fixtures::network(0.25, 0.1);
    STNModel model;
    model.parseJson(description);

    const std::vector<std::vector<double>> inputs{
        {0, 0, 0, 0, 0}, {1, -1, 0.5, 2, -0.3}, {-3, 0.2, 4, -0.7, 1.5}};
    for (const auto& x : inputs)
        EXPECT_NEAR(model.forward(x.data()), referenceForward(description, x), 1e-14);

    // The kernel is read row = input, column = unit: input 1 to unit 2 of the first layer.
    EXPECT_DOUBLE_EQ(model.get<0>().getWeight(1, 2), 0.1 + 0.01 * (1 * 4 + 2));
}

TEST(RTNeuralModel, ConstructedModelOutputsZero)
{
    STNModel model;
    EXPECT_TRUE(allZero(model));
}

TEST(RTNeuralModel, LoaderRejectsDescriptionsThatDoNotFit)
{
    struct Case
    {
        const char* name;
        std::function<void(Json&)> spoil;
    };

    // Each case spoils one part of an otherwise valid description; the valid one is rebuilt for
    // every case.
    const std::vector<Case> cases{
        {"null model", [](Json& j) { j = nullptr; }},
        {"array instead of object", [](Json& j) { j = Json::array(); }},
        {"no layers", [](Json& j) { j.erase("layers"); }},
        {"null layers", [](Json& j) { j["layers"] = nullptr; }},
        {"no input shape", [](Json& j) { j.erase("in_shape"); }},
        {"wrong input size",
         [](Json& j) {
             // The network's input is 5 wide, so 4 does not fit.
             j["in_shape"] = {nullptr, 4};
         }},
        {"two layers", [](Json& j) { j["layers"].erase(2); }},
        {"four layers", [](Json& j) { j["layers"].push_back(j["layers"][2]); }},
        {"wrong layer type", [](Json& j) { j["layers"][1]["type"] = "lstm"; }},
        {"missing activation", [](Json& j) { j["layers"][0]["activation"] = ""; }},
        {"activation on output layer", [](Json& j) { j["layers"][2]["activation"] = "tanh"; }},
        {"other activation", [](Json& j) { j["layers"][1]["activation"] = "relu"; }},
        {"wrong unit count",
         [](Json& j) {
             // The middle layer has 4 units, so 8 does not fit the next layer's kernel.
             j["layers"][1]["shape"] = {nullptr, 8};
         }},
        {"kernel row missing", [](Json& j) { j["layers"][0]["weights"][0].erase(4); }},
        {"kernel row too short", [](Json& j) { j["layers"][1]["weights"][0][3].erase(0); }},
        {"bias too long", [](Json& j) { j["layers"][2]["weights"][1].push_back(1.0); }},
        {"no bias", [](Json& j) { j["layers"][2]["weights"].erase(1); }},
        {"weight is text", [](Json& j) { j["layers"][2]["weights"][0][0][0] = "0.5"; }},
        {"weight is null", [](Json& j) { j["layers"][0]["weights"][1][3] = nullptr; }},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Json description = stn_fixtures::network(0.25, 0.1);
        c.spoil(description);

        STNModel model;
        // The case names "activation on output layer" and "missing activation" mean that only a
        // linear output layer and tanh hidden layers are accepted.
        EXPECT_ANY_THROW(model.parseJson(description));
        // A rejected description leaves the model untouched, even when its first layers were fine.
        EXPECT_TRUE(allZero(model));
    }
}

TEST(RTNeuralModel, LoaderAcceptsMissingActivationOnOutputLayer)
{
    // With kernel 0 every weight is zero, so the output is the output bias 0.5 for any input.
    // Erasing the key is accepted here, while an empty activation string on a hidden layer is
    // rejected.
    Json description = stn_fixtures::network(0.5);
    description["layers"][2].erase("activation");

    STNModel model;
    model.parseJson(description);
    const double in[5]{};
    EXPECT_DOUBLE_EQ(model.forward(in), 0.5);
}

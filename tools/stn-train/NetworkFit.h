#pragma once

#include <array>
#include <vector>

#include "Random.h"

/**
    The state-transition network in trainable form: 5 inputs, two layers of 4 tanh
    units, one linear output; 49 parameters in one vector. Kernels are stored as in
    the weight file (row = input, column = unit).
*/
struct TrainableNetwork
{
    static constexpr int numInputs = 5;
    static constexpr int numHidden = 4;
    static constexpr int numParams = numInputs * numHidden + numHidden   // layer 1
                                     + numHidden * numHidden + numHidden // layer 2
                                     + numHidden + 1;                    // output layer

    // Offsets of the parts in the parameter vector.
    static constexpr int kernel1 = 0;
    static constexpr int bias1 = kernel1 + numInputs * numHidden;
    static constexpr int kernel2 = bias1 + numHidden;
    static constexpr int bias2 = kernel2 + numHidden * numHidden;
    static constexpr int kernel3 = bias2 + numHidden;
    static constexpr int bias3 = kernel3 + numHidden;

    using Input = std::array<double, numInputs>;
    using Params = std::array<double, numParams>;

    Params p{};

    double forward(const Input& x) const noexcept;

    /** Output and its gradient with respect to every parameter. */
    double forwardWithGradient(const Input& x, Params& gradient) const noexcept;

    /** Random start scaled to the spread of every input and of the target. */
    void initialise(const std::array<double, numInputs>& inputScale, double targetScale, Random& random);

    /**
        Start shaped like the model: two pairs of first-layer units that differ only in the sign of
        their field-derivative weights, so that each pair's difference is the derivative times a
        bell-shaped function of field and magnetisation (the form of the model's susceptibility).
    */
    void initialiseStructured(const std::array<double, numInputs>& inputScale, double targetScale,
                              Random& random);

    /** Rounds every parameter to single precision (the weight files hold single-precision values). */
    void roundToFloat() noexcept;
};

/** Training pairs: network input, target transition and the weight of the pair in the loss. */
struct TrainingSet
{
    std::vector<TrainableNetwork::Input> inputs;
    std::vector<double> targets;
    std::vector<double> weights;

    void add(const TrainableNetwork::Input& x, double target, double weight)
    {
        inputs.push_back(x);
        targets.push_back(target);
        weights.push_back(weight);
    }

    size_t size() const noexcept { return targets.size(); }
};

/** Weighted mean squared error of the network over the set. */
double weightedError(const TrainableNetwork& net, const TrainingSet& data);

/** Weighted squared error relative to the weighted power of the targets. */
double relativeError(const TrainableNetwork& net, const TrainingSet& data);

/** Levenberg-Marquardt fit of the network to the set; returns the final weighted error. */
double fitNetwork(TrainableNetwork& net, const TrainingSet& data, int iterations);

/*
 * Fits and evaluates the two-hidden-layer tanh network whose parameters sit in one flat vector
 * addressed by the offsets in TrainableNetwork. forwardPass serves both the plain output and
 * forwardWithGradient, which backpropagates to get the output's derivative with respect to every
 * parameter. fitNetwork is a Levenberg-Marquardt loop: per iteration it builds the weighted normal
 * equations from those gradients, damps their diagonal, solves them with solveCholesky and keeps a
 * step only when weightedError falls. The two initialisers give the fit its starting parameters.
 */
#include "NetworkFit.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int N = TrainableNetwork::numInputs;
constexpr int H = TrainableNetwork::numHidden;
constexpr int P = TrainableNetwork::numParams;

using Matrix = std::array<std::array<double, P>, P>;

/** Solves (A) x = b for a symmetric positive definite A by Cholesky; false when A is not. */
bool solveCholesky(Matrix A, TrainableNetwork::Params b, TrainableNetwork::Params& x)
{
    // Factors A in place into its lower Cholesky factor L; only entries on or below the diagonal
    // are read or written, so the upper triangle may hold anything.
    for (int j = 0; j < P; ++j)
    {
        double d = A[j][j];
        for (int k = 0; k < j; ++k)
            d -= A[j][k] * A[j][k];
        // Written as a negated comparison so that a NaN pivot is rejected as well as a zero or
        // negative one.
        if (!(d > 0.0))
            return false;
        d = std::sqrt(d);
        A[j][j] = d;
        for (int i = j + 1; i < P; ++i)
        {
            double s = A[i][j];
            for (int k = 0; k < j; ++k)
                s -= A[i][k] * A[j][k];
            A[i][j] = s / d;
        }
    }
    // Forward substitution L y = b, with y overwriting b.
    for (int i = 0; i < P; ++i)
    {
        double s = b[i];
        for (int k = 0; k < i; ++k)
            s -= A[i][k] * b[k];
        b[i] = s / A[i][i];
    }
    // Back substitution with the transpose of L, read as A[k][i] so no transposed copy is needed.
    for (int i = P - 1; i >= 0; --i)
    {
        double s = b[i];
        for (int k = i + 1; k < P; ++k)
            s -= A[k][i] * b[k];
        b[i] = s / A[i][i];
    }
    x = b;
    return true;
}
} // namespace

namespace
{
/** The forward pass, keeping both hidden layers' activations. */
double forwardPass(const TrainableNetwork::Params& p, const TrainableNetwork::Input& x, double (&a1)[H],
                   double (&a2)[H]) noexcept
{
    using Net = TrainableNetwork;
    // Kernels are indexed input * H + unit (row = input, column = unit), matching the weight-file
    // layout.
    for (int j = 0; j < H; ++j)
    {
        double z = p[Net::bias1 + j];
        for (int i = 0; i < N; ++i)
            z += p[Net::kernel1 + i * H + j] * x[i];
        a1[j] = std::tanh(z);
    }
    for (int k = 0; k < H; ++k)
    {
        double z = p[Net::bias2 + k];
        for (int j = 0; j < H; ++j)
            z += p[Net::kernel2 + j * H + k] * a1[j];
        a2[k] = std::tanh(z);
    }
    double y = p[Net::bias3];
    for (int k = 0; k < H; ++k)
        y += p[Net::kernel3 + k] * a2[k];
    return y;
}
} // namespace

double TrainableNetwork::forward(const Input& x) const noexcept
{
    double a1[H], a2[H];
    return forwardPass(p, x, a1, a2);
}

double TrainableNetwork::forwardWithGradient(const Input& x, Params& g) const noexcept
{
    double a1[H], a2[H];
    const double y = forwardPass(p, x, a1, a2);

    g[bias3] = 1.0;
    double d2[H];
    // d2[k] is the derivative of the output with respect to unit k's layer-2 pre-activation, using
    // tanh' = 1 - a².
    for (int k = 0; k < H; ++k)
    {
        g[kernel3 + k] = a2[k];
        d2[k] = p[kernel3 + k] * (1.0 - a2[k] * a2[k]);
        g[bias2 + k] = d2[k];
    }
    for (int j = 0; j < H; ++j)
    {
        double back = 0.0;
        // Each layer-1 unit sums the deltas of all layer-2 units it feeds, which is why every d2
        // must be finished before this loop starts.
        for (int k = 0; k < H; ++k)
        {
            g[kernel2 + j * H + k] = a1[j] * d2[k];
            back += p[kernel2 + j * H + k] * d2[k];
        }
        const double d1 = back * (1.0 - a1[j] * a1[j]);
        g[bias1 + j] = d1;
        for (int i = 0; i < N; ++i)
            g[kernel1 + i * H + j] = x[i] * d1;
    }
    return y;
}

void TrainableNetwork::initialise(const std::array<double, N>& inputScale, double targetScale, Random& random)
{
    // Dividing by the input's spread and by sqrt(N) keeps pre-activations near unit size; for
    // example, with a scale of 2 and N = 5 the weights have a standard deviation of about 0.22.
    for (int i = 0; i < N; ++i)
        for (int j = 0; j < H; ++j)
            p[kernel1 + i * H + j] = random.normal() / (inputScale[i] * std::sqrt((double)N));
    for (int j = 0; j < H; ++j)
        p[bias1 + j] = 0.1 * random.normal();
    for (int j = 0; j < H; ++j)
        for (int k = 0; k < H; ++k)
            p[kernel2 + j * H + k] = random.normal() / std::sqrt((double)H);
    for (int k = 0; k < H; ++k)
        p[bias2 + k] = 0.1 * random.normal();
    for (int k = 0; k < H; ++k)
        p[kernel3 + k] = targetScale * random.normal();
    p[bias3] = 0.0;
}

void TrainableNetwork::initialiseStructured(const std::array<double, N>& inputScale, double targetScale,
                                            Random& random)
{
    p.fill(0.0);
    const double eps = 0.3 / (0.5 * (inputScale[1] + inputScale[3]));
    const double fieldGain[2] = {1.1, 0.4 * (1.0 + 0.2 * random.normal())};
    const double magnetGain[2] = {0.0, -1.0 / std::max(inputScale[4], 1e-3) * (1.0 + 0.2 * random.normal())};

    for (int pair = 0; pair < 2; ++pair)
        for (int side = 0; side < 2; ++side)
        {
            // Units 0 and 1 form pair 0 and units 2 and 3 form pair 1. The two units of a pair
            // differ only in the sign of their weights on inputs 1 and 3, and pair 0 has no weight
            // on input 4.
            const int j = 2 * pair + side;
            const double sign = side == 0 ? 1.0 : -1.0;
            p[kernel1 + 0 * H + j] = 0.5 * fieldGain[pair];
            p[kernel1 + 2 * H + j] = 0.5 * fieldGain[pair];
            p[kernel1 + 1 * H + j] = 0.5 * sign * eps;
            p[kernel1 + 3 * H + j] = 0.5 * sign * eps;
            p[kernel1 + 4 * H + j] = magnetGain[pair];
            p[bias1 + j] = 0.05 * random.normal();
        }

    // Layer 2: units 0 and 1 pass the two pair differences on; units 2 and 3 start small.
    p[kernel2 + 0 * H + 0] = 1.0;
    // Layer-2 unit 0 receives a1[0] - a1[1], and unit 1 receives a1[2] - a1[3]. Because of the
    // earlier fill, their other weights stay zero.
    p[kernel2 + 1 * H + 0] = -1.0;
    p[kernel2 + 2 * H + 1] = 1.0;
    p[kernel2 + 3 * H + 1] = -1.0;
    for (int j = 0; j < H; ++j)
        for (int k = 2; k < H; ++k)
            p[kernel2 + j * H + k] = 0.1 * random.normal();

    // Unit 1's output weight works out to targetScale, 0.3 times unit 0's; bias3 stays at zero
    // from the fill.
    p[kernel3 + 0] = targetScale / 0.3;
    p[kernel3 + 1] = 0.3 * targetScale / 0.3;
    p[kernel3 + 2] = 0.01 * targetScale * random.normal();
    p[kernel3 + 3] = 0.01 * targetScale * random.normal();
}

void TrainableNetwork::roundToFloat() noexcept
{
    for (auto& v : p)
        v = (double)(float)v;
}

double weightedError(const TrainableNetwork& net, const TrainingSet& data)
{
    double sum = 0.0, weights = 0.0;
    for (size_t n = 0; n < data.size(); ++n)
    {
        const double e = net.forward(data.inputs[n]) - data.targets[n];
        sum += data.weights[n] * e * e;
        weights += data.weights[n];
    }
    // An empty set, or one with zero total weight, yields an error of 0.
    return weights > 0.0 ? sum / weights : 0.0;
}

double relativeError(const TrainableNetwork& net, const TrainingSet& data)
{
    double sum = 0.0, power = 0.0;
    for (size_t n = 0; n < data.size(); ++n)
    {
        const double e = net.forward(data.inputs[n]) - data.targets[n];
        sum += data.weights[n] * e * e;
        power += data.weights[n] * data.targets[n] * data.targets[n];
    }
    // The error is divided by the weighted target power instead of the weight sum; zero target
    // power yields 0.
    return power > 0.0 ? sum / power : 0.0;
}

double fitNetwork(TrainableNetwork& net, const TrainingSet& data, int iterations)
{
    double error = weightedError(net, data);
    double lambda = 1e-3;
    int stalled = 0;

    for (int it = 0; it < iterations; ++it)
    {
        // Normal equations of the linearised problem: (J^T W J) and J^T W r.
        Matrix A{};
        // Only the lower triangle of A is accumulated inside the sample loop; it is mirrored
        // afterwards.
        TrainableNetwork::Params b{};
        TrainableNetwork::Params g{};
        for (size_t n = 0; n < data.size(); ++n)
        {
            const double w = data.weights[n];
            // With r = target - output, the solved delta is added to the parameters directly.
            const double r = data.targets[n] - net.forwardWithGradient(data.inputs[n], g);
            for (int i = 0; i < P; ++i)
            {
                const double wg = w * g[i];
                b[i] += wg * r;
                for (int j = 0; j <= i; ++j)
                    A[i][j] += wg * g[j];
            }
        }
        for (int i = 0; i < P; ++i)
            for (int j = 0; j < i; ++j)
                A[j][i] = A[i][j];

        // Damped steps until one lowers the error.
        bool improved = false;
        for (int attempt = 0; attempt < 12 && !improved; ++attempt)
        {
            Matrix damped = A;
            // The small absolute term keeps a zero diagonal entry positive (1e-12 * 1e-30), which
            // happens when some parameter has zero gradient on every sample.
            for (int i = 0; i < P; ++i)
                damped[i][i] += lambda * A[i][i] + 1e-12 * (A[i][i] + 1e-30);

            TrainableNetwork::Params delta{};
            // A failed factorisation counts as a rejected attempt and raises lambda.
            if (solveCholesky(damped, b, delta))
            {
                TrainableNetwork trial = net;
                for (int i = 0; i < P; ++i)
                    trial.p[i] += delta[i];
                const double trialError = weightedError(trial, data);
                if (std::isfinite(trialError) && trialError < error)
                {
                    // Counts consecutive accepted steps whose improvement is under a relative
                    // 1e-7; for example, going from 1.0 to 0.99999995 increments the count. Twenty
                    // such steps in a row end the fit.
                    stalled = trialError > error * (1.0 - 1e-7) ? stalled + 1 : 0;
                    net = trial;
                    error = trialError;
                    lambda = std::max(lambda / 3.0, 1e-9);
                    if (stalled >= 20)
                        return error;
                    improved = true;
                    // Because improved is now set, this ends the attempt loop without raising
                    // lambda.
                    continue;
                }
            }
            // Twelve rejections in a row raise lambda by 4^12, about 1.7e7, and then end the fit.
            lambda *= 4.0;
        }

        if (!improved)
            break;
    }

    // The network is changed only by accepted steps, so the returned value is its current weighted
    // error.
    return error;
}

/*
 * Trains one small network per grid cell to reproduce the RK2 magnetisation step of
 * ReferenceHysteresis, then scores it the way the plug-in will run it. trainCell builds signal
 * segments (makeSegments), records open-loop RK2 transitions from them (record) and draws weighted
 * pairs (drawPairs). Each restart is fitted, then refined in closed-loop rounds in which the
 * network drives the state and RK2 labels the states it reaches. Every candidate is rounded to
 * float and ranked by validationScore, and the winner is measured by measureCell. All randomness
 * comes from cellSeed streams (0 for data, 1 + restart for initialisation, 77 for validation, 99
 * for stress), so a cell's result depends only on the cell and settings.seed.
 */
#include "CellTrainer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "ReferenceHysteresis.h"
#include "STNModel.h"
#include "TrainingSignals.h"

namespace
{
using Input = TrainableNetwork::Input;

/** Largest magnetisation, relative to the saturation magnetisation, that a labelled RK2 step may reach. */
constexpr double saneLimit = 1.5;

// Builds the full STNInput feature array, then copies its entries 0 to 4 into the network's Input
// type.
Input networkInput(double H, double Hd, double prevH, double prevHd, double prevM, double a)
{
    double x[STNInput::size];
    STNInput::make(x, H, Hd, prevH, prevHd, prevM, a);
    return {x[0], x[1], x[2], x[3], x[4]};
}

// Mixes a cell index of row * 32 + column into the seed, then the stream number; for example, row
// 2, column 3 gives index 67.
std::uint64_t cellSeed(const GridCell& cell, std::uint64_t seed, std::uint64_t stream)
{
    return Random::derive(Random::derive(seed, (std::uint64_t)(cell.row * 32 + cell.column)), stream);
}

/** Recorded transitions of one signal, with the mean power of its targets. */
struct Recording
{
    // Each input has the RK2 target at the same index.
    std::vector<Input> inputs;
    std::vector<double> targets;
    // Mean square of the targets, filled in at the end of record.
    double power = 0.0;
    double weight = 1.0; // share of the signal in the loss
};

/**
    Runs the field through the model and records (input, transition) pairs. Without a network the
    state follows RK2 (open loop); with one, it follows the network and every visited state is
    labelled with the RK2 transition from that state.
*/
Recording record(const std::vector<double>& field, double width, double sat, double rate,
                 const TrainSettings& settings, const TrainableNetwork* net)
{
    // The same order of setup (rate, cooked parameters, reset) is used in referenceTrips and
    // closedLoopSER, so all three start from an identical state.
    ReferenceHysteresis model;
    model.setSampleRate(rate);
    model.cookParams(settings.drive, width, sat);
    model.reset();

    Recording rec;
    rec.inputs.reserve(field.size());
    rec.targets.reserve(field.size());
    // Targets are divided by this, so the network learns the step at the reference rate; at twice
    // that rate, rateScale is 0.5 and a step of 0.01 becomes a target of 0.02.
    const double rateScale = STNInput::referenceRate / rate;

    for (const double H : field)
    {
        const double Hd = model.fieldDerivative(H);
        const double rk2 = model.rk2(model.prevM, model.prevH, model.prevHd, H, Hd);
        // The features use the state before this sample's commit, the same state the RK2 step
        // starts from.
        const auto x = networkInput(H, Hd, model.prevH, model.prevHd, model.prevM, model.a);

        // Past the saturation level the explicit step has left the model (very loud, fast fields):
        // such steps and everything after them teach nothing.
        if (!std::isfinite(rk2) || std::abs(rk2) > saneLimit * model.Ms)
            break;
        rec.inputs.push_back(x);
        // Read before commit, because commit moves prevM to the new value.
        rec.targets.push_back((rk2 - model.prevM) / rateScale);

        // Open loop (no network) keeps the RK2 trajectory; closed loop advances by the network's
        // scaled output. Both go through guard before being committed.
        const double next = net != nullptr ? model.prevM + rateScale * net->forward(x) : rk2;
        model.commit(ReferenceHysteresis::guard(next, Hd), H);
    }

    for (const double t : rec.targets)
        rec.power += t * t;
    // The floor of 1 keeps this from dividing by zero when the first sample already broke the
    // loop; power then stays 0.
    rec.power /= (double)std::max<size_t>(rec.targets.size(), 1);
    return rec;
}

/** Fourth-order Butterworth high-pass at 35 Hz (two bilinear sections), as the stage's DC filter. */
class DCFilter
{
public:
    // Bilinear design with prewarping: u is cot(pi * 35 / rate), about 436.5 at 48 kHz. The two Q
    // values are those of the sections of a fourth-order Butterworth response.
    explicit DCFilter(double rate)
    {
        const double u = 1.0 / std::tan(3.141592653589793 * 35.0 / rate);
        const double qs[] = {1.3065630, 0.5411961};
        for (int i = 0; i < 2; ++i)
        {
            const double D = u * u + u / qs[i] + 1.0;
            auto& s = sections[i];
            s.b0 = u * u / D;
            s.b1 = -2.0 * s.b0;
            s.b2 = s.b0;
            s.a1 = 2.0 * (1.0 - u * u) / D;
            s.a2 = (u * u - u / qs[i] + 1.0) / D;
        }
    }

    // Transposed direct form II: z1 and z2 carry each section's state between calls, and the
    // output of the first section feeds the second.
    double process(double x) noexcept
    {
        for (auto& s : sections)
        {
            const double y = s.b0 * x + s.z1;
            s.z1 = s.b1 * x + s.z2 - s.a1 * y;
            s.z2 = s.b2 * x - s.a2 * y;
            x = y;
        }
        return x;
    }

private:
    struct Section
    {
        // The defaults pass the signal through unchanged; the constructor overwrites both
        // sections.
        double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0, z1 = 0, z2 = 0;
    };
    Section sections[2];
};

struct Segment
{
    std::vector<double> field;
    double width, sat, rate;
    // Set to loudWeight for loud segments; copied into the Recording's share of the loss.
    double weight = 1.0;
};

// Draws from random in a fixed order, so the segments repeat for the same seed. Rates cycle
// through trainingRates by overall segment index, across kinds.
std::vector<Segment> makeSegments(const GridCell& cell, const TrainSettings& settings, Random& random)
{
    const std::pair<SignalKind, int> plan[] = {{SignalKind::tone, settings.toneSegments},
                                               {SignalKind::twoTone, settings.twoToneSegments},
                                               {SignalKind::sweep, settings.sweepSegments},
                                               {SignalKind::noise, settings.noiseSegments},
                                               {SignalKind::held, settings.heldSegments}};
    std::vector<Segment> segments;
    for (const auto& [kind, count] : plan)
        for (int i = 0; i < count; ++i)
        {
            Segment s;
            const double wMid = 0.5 * (cell.widthLow() + cell.widthHigh());
            const double sMid = 0.5 * (cell.satLow() + cell.satHigh());
            // The draw is pulled toward the cell centre by cellSpread: with width 0 to 2, a draw
            // of 1.8 and a spread of 0.5, the result is 1 + 0.5 * 0.8 = 1.4. A spread of 0 always
            // gives the centre.
            s.width = wMid + settings.cellSpread * (random.uniform(cell.widthLow(), cell.widthHigh()) - wMid);
            s.sat = sMid + settings.cellSpread * (random.uniform(cell.satLow(), cell.satHigh()) - sMid);
            s.rate = settings.trainingRates[segments.size() % settings.trainingRates.size()];
            s.field = makeSignal(kind, settings.segmentLength, s.rate, settings.minAmplitude,
                                 settings.maxAmplitude, random);
            segments.push_back(std::move(s));
        }

    // Loud segments use the full cell range without spread, amplitudes from maxAmplitude up to
    // stressLevel, and the four kinds in turn.
    const SignalKind loudKinds[] = {SignalKind::tone, SignalKind::held, SignalKind::noise, SignalKind::sweep};
    for (int i = 0; i < settings.loudSegments; ++i)
    {
        Segment s;
        s.width = random.uniform(cell.widthLow(), cell.widthHigh());
        s.sat = random.uniform(cell.satLow(), cell.satHigh());
        s.rate = settings.trainingRates[segments.size() % settings.trainingRates.size()];
        s.field = makeSignal(loudKinds[i % 4], settings.segmentLength, s.rate, settings.maxAmplitude,
                             settings.stressLevel, random);
        s.weight = settings.loudWeight;
        segments.push_back(std::move(s));
    }
    return segments;
}

/**
    Draws `count` pairs from the recordings. Each recording's pairs are weighted by a power of the inverse
    of its target power: with exponent 1 quiet and loud signals count alike (relative accuracy).
*/
void drawPairs(TrainingSet& set, const std::vector<Recording>& recordings, int count, double exponent,
               Random& random)
{
    size_t total = 0;
    for (const auto& r : recordings)
        total += r.targets.size();
    // With no recorded pairs at all, the set is left unchanged.
    if (total == 0)
        return;

    constexpr double powerFloor = 1e-16;
    for (int n = 0; n < count; ++n)
    {
        // A flat index over all pairs, so each pair is equally likely and longer recordings give
        // more. The loop finds its owner by subtracting sizes: with sizes 100 and 50, a pick of
        // 120 lands on index 20 of the second.
        auto pick = (size_t)random.below(total);
        for (const auto& r : recordings)
        {
            if (pick < r.targets.size())
            {
                // The floor keeps a silent recording (power 0) from getting an infinite weight;
                // with an exponent of 0 the weight is just the recording's share.
                set.add(r.inputs[pick], r.targets[pick],
                        r.weight * std::pow(std::max(r.power, powerFloor), -exponent));
                break;
            }
            pick -= r.targets.size();
        }
    }
}

// Root mean square of each input column and of the targets, floored at 1e-9 and 1e-12 so that an
// all-zero column never gives a zero scale.
std::pair<std::array<double, TrainableNetwork::numInputs>, double> scalesOf(const TrainingSet& set)
{
    std::array<double, TrainableNetwork::numInputs> scale{};
    double target = 0.0;
    for (size_t n = 0; n < set.size(); ++n)
    {
        for (int i = 0; i < TrainableNetwork::numInputs; ++i)
            scale[(size_t)i] += set.inputs[n][(size_t)i] * set.inputs[n][(size_t)i];
        target += set.targets[n] * set.targets[n];
    }
    for (auto& s : scale)
        s = std::max(std::sqrt(s / (double)set.size()), 1e-9);
    return {scale, std::max(std::sqrt(target / (double)set.size()), 1e-12)};
}

/** Stress signals for the guard check: loudest level, extremes of the band, long holds and silence. */
std::vector<std::vector<double>> stressSignals(double rate, double level, double seconds, Random& random)
{
    // Samples per `seconds`; the tones and noise last a half or a quarter of that, and noise gets
    // a fixed level because its min and max are equal.
    const int second = (int)(seconds * rate);
    std::vector<std::vector<double>> signals;
    signals.push_back(makeTone(20.0, level, second / 2, rate));
    signals.push_back(makeTone(15000.0, level, second / 4, rate));
    signals.push_back(makeSignal(SignalKind::noise, second / 4, rate, level, level, random));

    // A burst, then the field held still for two seconds, then silence for one.
    auto held = makeTone(440.0, level, second / 10, rate);
    // The tone's last sample is held until 2.1 seconds, then zeros follow until 3.1 seconds; for 1
    // second at 48 kHz that is 4800 tone samples, held to 100800 and silent to 148800.
    held.resize((size_t)(2 * second + second / 10), held.back());
    held.resize((size_t)(3 * second + second / 10), 0.0);
    signals.push_back(std::move(held));
    return signals;
}

// Guard trips of the RK2 reference alone on the same field, kept beside the network's trips as a
// baseline.
long referenceTrips(const TrainSettings& settings, double width, double sat, double rate,
                    const std::vector<double>& field)
{
    ReferenceHysteresis model;
    model.setSampleRate(rate);
    model.cookParams(settings.drive, width, sat);
    model.reset();
    long trips = 0;
    for (const double H : field)
        trips += model.process(H).guardTripped ? 1 : 0;
    return trips;
}

} // namespace

CellAccuracy measureCell(const TrainableNetwork& net, const GridCell& cell, const TrainSettings& settings)
{
    CellAccuracy acc;
    // Start at infinity so that the first result at each kind of rate becomes the minimum.
    acc.worstDb = acc.worstOtherRateDb = std::numeric_limits<double>::infinity();

    // The cell's centre and its two extreme corners.
    const double wMid = 0.5 * (cell.widthLow() + cell.widthHigh());
    const double sMid = 0.5 * (cell.satLow() + cell.satHigh());
    // Just below the upper edges, and never below the lower edges when the cell is narrower than
    // 1e-3.
    const double wTop = std::max(cell.widthLow(), cell.widthHigh() - 1e-3);
    const double sTop = std::max(cell.satLow(), cell.satHigh() - 1e-3);
    const std::pair<double, double> points[] = {{wMid, sMid}, {cell.widthLow(), cell.satLow()}, {wTop, sTop}};

    double sum = 0.0;
    int count = 0;
    for (const double rate : settings.testRates)
    {
        // An exact comparison: only a test rate equal to sampleRate feeds worstDb, meanDb and
        // toneDb. If none is equal, worstDb stays infinite and meanDb is 0.
        const bool trainingRate = rate == settings.sampleRate;
        const int length = (int)(settings.testDuration * rate);
        for (size_t p = 0; p < std::size(points); ++p)
            for (const auto& [frequency, amplitude] : settings.testTones)
            {
                const auto field = makeTone(frequency, amplitude, length, rate);
                const double db =
                    closedLoopSER(net, settings, points[p].first, points[p].second, rate, field);
                if (trainingRate)
                {
                    acc.worstDb = std::min(acc.worstDb, db);
                    sum += db;
                    ++count;
                    // toneDb holds the centre point only, one entry per test tone.
                    if (p == 0)
                        acc.toneDb.push_back(db);
                }
                else
                {
                    acc.worstOtherRateDb = std::min(acc.worstOtherRateDb, db);
                }
            }
    }
    acc.meanDb = count > 0 ? sum / count : 0.0;

    for (const double level : settings.stressLevels)
    {
        // Reseeded for each level, so every level gets the same noise sequence; trips are summed
        // over all signals and all three points.
        Random random(cellSeed(cell, settings.seed, 99));
        long trips = 0, referenceTotal = 0;
        for (const auto& field : stressSignals(settings.sampleRate, level, 1.0, random))
            for (const auto& [w, s] : points)
            {
                closedLoopSER(net, settings, w, s, settings.sampleRate, field, &trips);
                referenceTotal += referenceTrips(settings, w, s, settings.sampleRate, field);
            }
        acc.guardTrips.push_back(trips);
        acc.referenceGuardTrips.push_back(referenceTotal);
    }

    return acc;
}

// Reverses toModelJson: each layer's weights are [kernel, bias], with the kernel stored row-major
// at offset + i * units + j and units taken from the bias length. nlohmann's at() throws on any
// missing entry.
TrainableNetwork fromModelJson(const nlohmann::json& model)
{
    TrainableNetwork net;
    const int offsets[3][2] = {{TrainableNetwork::kernel1, TrainableNetwork::bias1},
                               {TrainableNetwork::kernel2, TrainableNetwork::bias2},
                               {TrainableNetwork::kernel3, TrainableNetwork::bias3}};
    for (int l = 0; l < 3; ++l)
    {
        const auto& weights = model.at("layers").at((size_t)l).at("weights");
        const auto& kernel = weights.at(0);
        const auto& bias = weights.at(1);
        const auto units = bias.size();
        for (size_t i = 0; i < kernel.size(); ++i)
            for (size_t j = 0; j < units; ++j)
                net.p[(size_t)offsets[l][0] + i * units + j] = kernel.at(i).at(j).get<double>();
        for (size_t j = 0; j < units; ++j)
            net.p[(size_t)offsets[l][1] + j] = bias.at(j).get<double>();
    }
    return net;
}

// Three dense layers: two tanh layers of numHidden units and a one-unit output whose activation is
// the empty string; ordered_json keeps the keys in insertion order.
nlohmann::ordered_json toModelJson(const TrainableNetwork& net)
{
    using J = nlohmann::ordered_json;
    constexpr int H = TrainableNetwork::numHidden;

    auto dense = [&net](int kernelAt, int biasAt, int inputs, int units, const char* activation)
    {
        J kernel = J::array();
        for (int i = 0; i < inputs; ++i)
        {
            J row = J::array();
            for (int j = 0; j < units; ++j)
                row.push_back(net.p[(size_t)(kernelAt + i * units + j)]);
            kernel.push_back(row);
        }
        J bias = J::array();
        for (int j = 0; j < units; ++j)
            bias.push_back(net.p[(size_t)(biasAt + j)]);

        J layer = J::object();
        layer["type"] = "dense";
        layer["activation"] = activation;
        layer["shape"] = J::array({nullptr, units});
        layer["weights"] = J::array({kernel, bias});
        return layer;
    };

    J model = J::object();
    model["in_shape"] = J::array({nullptr, TrainableNetwork::numInputs});
    model["layers"] = J::array(
        {dense(TrainableNetwork::kernel1, TrainableNetwork::bias1, TrainableNetwork::numInputs, H, "tanh"),
         dense(TrainableNetwork::kernel2, TrainableNetwork::bias2, H, H, "tanh"),
         dense(TrainableNetwork::kernel3, TrainableNetwork::bias3, H, 1, "")});
    return model;
}

double closedLoopSER(const TrainableNetwork& net, const TrainSettings& settings, double width, double sat,
                     double rate, const std::vector<double>& field, long* guardTrips)
{
    // The network as the plug-in runs it: loaded from its weight-file form into the engine's model type.
    STNModel model;
    // The JSON round trip runs the network through STNModel's own loading, so its weights and
    // arithmetic are the plug-in's, not TrainableNetwork's.
    model.parseJson(nlohmann::json::parse(toModelJson(net).dump()));

    ReferenceHysteresis reference, neural;
    for (auto* m : {&reference, &neural})
    {
        m->setSampleRate(rate);
        m->cookParams(settings.drive, width, sat);
        m->reset();
    }
    const double rateScale = STNInput::referenceRate / rate;

    // Both magnetisations pass the stage's 35 Hz DC filter before they are compared: what stays
    // below it never reaches the output.
    DCFilter referenceFilter(rate), neuralFilter(rate);

    double signal = 0.0, error = 0.0;
    for (const double H : field)
    {
        const double expected = reference.process(H).M;

        const double Hd = neural.fieldDerivative(H);
        double x[STNInput::size];
        STNInput::make(x, H, Hd, neural.prevH, neural.prevHd, neural.prevM, neural.a);
        // The same closed-loop step as in record: previous M plus the scaled output, passed
        // through guard.
        const auto step = ReferenceHysteresis::guard(neural.prevM + rateScale * model.forward(x), Hd);
        neural.commit(step, H);
        if (guardTrips != nullptr && step.guardTripped)
            ++*guardTrips;

        // Both filters start at zero, so start-up transients count in both signal and error.
        const double heard = referenceFilter.process(expected);
        const double got = neuralFilter.process(step.M);
        signal += heard * heard;
        error += (got - heard) * (got - heard);
    }

    // Signal-to-error ratio in dB, with both terms floored so a perfect match gives a large finite
    // value; for example, signal 1 and error 0.001 give 30 dB.
    return 10.0 * std::log10(std::max(signal, 1e-300) / std::max(error, 1e-300));
}

namespace
{
/** Validation: closed-loop ratio on random tones inside the training range; the mean of the worse half. */
double validationScore(const TrainableNetwork& net, const GridCell& cell, const TrainSettings& settings)
{
    // Stream 77 makes every candidate of a cell face the same tones, so their scores can be
    // compared; each tone lasts 50 ms.
    Random random(cellSeed(cell, settings.seed, 77));
    const int length = (int)(0.05 * settings.sampleRate);
    std::vector<double> scores;
    for (int i = 0; i < settings.validationTones; ++i)
    {
        // The cell's four corners first, then anywhere inside.
        const double u = i < 4 ? (double)(i & 1) : random.uniform();
        const double v = i < 4 ? (double)(i >> 1) : random.uniform();
        const double w =
            cell.widthLow() + u * (std::max(cell.widthLow(), cell.widthHigh() - 1e-3) - cell.widthLow());
        const double s = cell.satLow() + v * (std::max(cell.satLow(), cell.satHigh() - 1e-3) - cell.satLow());
        const double rate = settings.trainingRates[(size_t)i % settings.trainingRates.size()];
        const auto field =
            makeTone(random.logUniform(30.0, 10000.0),
                     random.logUniform(settings.minAmplitude, settings.maxAmplitude), length, rate);
        // The cap of 60 dB keeps a few very good tones from hiding bad ones in the mean.
        scores.push_back(std::min(closedLoopSER(net, settings, w, s, rate, field), 60.0));
    }
    // A network that runs away on a loud field is chosen only when every candidate does.
    long trips = 0;
    for (const double level : settings.stressLevels)
        for (const auto& field : stressSignals(settings.sampleRate, level, 0.1, random))
        {
            closedLoopSER(net, settings, cell.widthLow(), cell.satLow(), settings.sampleRate, field, &trips);
            closedLoopSER(net, settings, cell.widthHigh(), cell.satHigh(), settings.sampleRate, field,
                          &trips);
        }
    if (trips > 0)
        return -1000.0 - (double)trips * 1e-3;

    std::sort(scores.begin(), scores.end());
    // The mean of the lower half of the sorted scores; for six scores, the three worst.
    const size_t half = std::max<size_t>(1, scores.size() / 2);
    double sum = 0.0;
    for (size_t i = 0; i < half; ++i)
        sum += scores[i];
    return sum / (double)half;
}

} // namespace

CellResult trainCell(const GridCell& cell, const TrainSettings& settings,
                     const std::optional<TrainableNetwork>& start)
{
    Random random(cellSeed(cell, settings.seed, 0));
    const auto segments = makeSegments(cell, settings, random);

    std::vector<Recording> recordings;
    for (const auto& s : segments)
    {
        recordings.push_back(record(s.field, s.width, s.sat, s.rate, settings, nullptr));
        recordings.back().weight = s.weight;
    }

    TrainingSet data;
    drawPairs(data, recordings, settings.trainingSamples, settings.weightExponent, random);
    // Scales come from the open-loop pairs and are used only to initialise networks.
    const auto [inputScale, targetScale] = scalesOf(data);

    // Every restart (and every closed-loop round of it) is a candidate; the one that follows RK2 best
    // in closed loop on the validation tones is kept.
    CellResult best;
    double bestScore = -std::numeric_limits<double>::infinity();
    // Scores a float-rounded copy but keeps the unrounded candidate; the strict comparison keeps
    // the earlier candidate on a tie.
    auto consider = [&](const TrainableNetwork& candidate)
    {
        auto rounded = candidate;
        rounded.roundToFloat();
        const double score = validationScore(rounded, cell, settings);
        if (score > bestScore)
        {
            bestScore = score;
            best.network = candidate;
        }
    };

    // At least one restart always runs; extra restarts run only while the best score is still
    // below targetDb.
    const int restarts = std::max(1, settings.restarts);
    for (int restart = 0; restart < restarts + settings.extraRestarts; ++restart)
    {
        if (restart >= restarts && bestScore >= settings.targetDb)
            break;

        TrainableNetwork net;
        Random init(cellSeed(cell, settings.seed, 1 + (std::uint64_t)restart));
        // Restart 0 continues from start when there is one. Odd restarts, and all restarts without
        // start, use the structured initialisation; the remaining even restarts use the plain one.
        if (restart == 0 && start.has_value())
            net = *start;
        else if (restart % 2 == 1 || !start.has_value())
            net.initialiseStructured(inputScale, targetScale, init);
        else
            net.initialise(inputScale, targetScale, init);

        // A fresh copy per restart, so pairs added during one restart's refinement never reach the
        // next.
        TrainingSet set = data;
        fitNetwork(net, set, settings.iterations);
        consider(net);

        // Closed-loop rounds: where the network's own trajectory leads, RK2 tells the right transition.
        for (int round = 0; round < settings.refineRounds; ++round)
        {
            std::vector<Recording> visited;
            for (const auto& s : segments)
            {
                visited.push_back(record(s.field, s.width, s.sat, s.rate, settings, &net));
                visited.back().weight = s.weight;
            }
            // Each round appends half as many new pairs as the initial set, so the set keeps
            // growing across rounds.
            drawPairs(set, visited, settings.trainingSamples / 2, settings.weightExponent, init);
            fitNetwork(net, set, settings.refineIterations);
            consider(net);
        }
    }

    // Measured before rounding, against the original open-loop pairs only.
    best.trainingError = relativeError(best.network, data);
    best.network.roundToFloat();
    // Accuracy is measured on the rounded network, the same one that is returned.
    best.accuracy = measureCell(best.network, cell, settings);
    return best;
}

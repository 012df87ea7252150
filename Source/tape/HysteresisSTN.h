#pragma once

#include <JuceHeader.h>

#include <array>
#include <functional>
#include <future>
#include <optional>
#include <string_view>

#include "STNModel.h"

/**
    Neural state-transition solver of the hysteresis model: a grid of 11 x 21
    networks, one per (width, saturation) pair, that map the model's field,
    field derivative and magnetisation to the change of magnetisation over one
    sample.

    A grid is loaded from weight files "hyst_width_<W>.json", one row per width tag
    on a thread of its own; loading returns when every row is done. A row whose file
    is missing or broken is left (partly) unloaded: its remaining networks keep
    all-zero weights and output 0.

    The compiled-in weight files never change, so they are parsed only once per
    process, by the first grid that needs them; every grid built from them starts
    as a copy of that one. Each grid owns its networks (a forward pass writes the
    layers' outputs), so states on different threads never share one.
*/
class HysteresisSTN
{
public:
    static constexpr size_t numWidths = 11;
    static constexpr size_t numSats = 21;

    /** "0", "10", ..., "100": the width tag of each grid row. */
    static const std::array<juce::String, numWidths> widthTags;

    /** "0", "5", ..., "100": the saturation tag of each grid column. */
    static const std::array<juce::String, numSats> satTags;

    using Row = std::array<STNModel, numSats>;
    using Grid = std::array<Row, numWidths>;

    /** Finds the text of a weight file by its file name; nothing when there is no such file. */
    using WeightSource = std::function<std::optional<std::string_view>(const juce::String& fileName)>;

    /** Starts a loader task; may throw when no thread can be started. */
    using TaskLauncher = std::function<std::future<void>(std::function<void()>)>;

    /** The grid of the plug-in's compiled-in weight files (parsed on the first call of the process). */
    HysteresisSTN();

    /** Loads the grid from the given source, starting each row's task with `launcher` (std::async when
     * empty). */
    explicit HysteresisSTN(const WeightSource& source, const TaskLauncher& launcher = {});

    /**
        The networks of the compiled-in weight files, parsed on the first call and kept until
        the process ends. Safe to call from several threads at once: the first call parses,
        the others wait for it.
    */
    static const Grid& compiledInGrid();

    /** The compiled-in weight file of that name, if the resource table has it. */
    static std::optional<std::string_view> findBinaryResource(const juce::String& fileName);

    /**
        Fills `row` from the text of the weight file of `widthTag`, column by column.
        Throws on a syntax error or on a network that is missing or does not fit;
        the columns loaded before that keep their weights.
    */
    static void loadRow(Row& row, const juce::String& widthTag, std::string_view text);

    /** Sets the output scale for the oversampled rate the model runs at. */
    void setSampleRate(double rate) noexcept { rateScale = STNInput::referenceRate / rate; }

    /** Selects the network for the model's width (1 - the "width" parameter) and saturation, both 0..1. */
    void selectNetwork(double width, double sat) noexcept
    {
        widthIndex = gridIndex(width, 10.0f, numWidths - 1);
        satIndex = gridIndex(sat, 20.0f, numSats - 1);
    }

    /** The new magnetisation of one lane. */
    double solveLane(double H, double Hd, double prevH, double prevHd, double prevM, double a) noexcept
    {
        double input[STNInput::size];
        STNInput::make(input, H, Hd, prevH, prevHd, prevM, a);
        return prevM + rateScale * networks[widthIndex][satIndex].forward(input);
    }

    /** The new magnetisation of every lane of a batch, evaluated lane by lane. */
    template <typename Batch>
    Batch solve(const Batch& H, const Batch& Hd, const Batch& prevH, const Batch& prevHd, const Batch& prevM,
                double a) noexcept
    {
        constexpr auto lanes = Batch::size;
        double h[lanes], hd[lanes], ph[lanes], phd[lanes], pm[lanes], out[lanes];
        H.store_unaligned(h);
        Hd.store_unaligned(hd);
        prevH.store_unaligned(ph);
        prevHd.store_unaligned(phd);
        prevM.store_unaligned(pm);

        for (size_t lane = 0; lane < lanes; ++lane)
            out[lane] = solveLane(h[lane], hd[lane], ph[lane], phd[lane], pm[lane], a);

        return Batch::load_unaligned(out);
    }

    /** [width row][saturation column]. */
    Grid networks{};

    /** Reference rate / oversampled rate: scales every network output. */
    double rateScale = 1.0;

    size_t widthIndex = 0;
    size_t satIndex = 0;

private:
    static size_t gridIndex(double value, float steps, size_t last) noexcept
    {
        const auto scaled = (float)value * steps;
        if (!(scaled > 0.0f)) // also catches NaN
            return 0;
        if (scaled >= (float)last)
            return last;
        return (size_t)scaled;
    }

    static void loadGrid(Grid& grid, const WeightSource& source, const TaskLauncher& launcher);
};

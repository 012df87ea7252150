#pragma once

#include <JuceHeader.h>

#include <xsimd/xsimd.hpp>

#include <algorithm>
#include <vector>

namespace velldsp
{
/**
    Multichannel FIR filter.

    Every input is written twice into its channel's history (at the write index and
    `order` places further on), so the most recent `order` inputs always form one
    contiguous run and each output is a single dot product without wrap-around.

    Changing the order clears every history and write index: the old indices may lie
    beyond the new history, and the old contents no longer line up with the new taps.
*/
template <typename SampleType> class FIRFilter
{
public:
    FIRFilter() { prepare(1); }

    /** Sets the number of taps. A new order clears the histories and write indices. */
    void setOrder(int newOrder)
    {
        newOrder = std::max(0, newOrder);

        if (newOrder == order)
            return;

        order = newOrder;
        paddedOrder = roundUpToMultiple(order, simdWidth);
        coefficients.resize((size_t)paddedOrder, SampleType(0));
        std::fill(coefficients.begin() + order, coefficients.end(), SampleType(0));

        for (auto& history : histories)
            history.assign((size_t)(2 * order), SampleType(0));

        std::fill(writeIndices.begin(), writeIndices.end(), 0);
    }

    /** Fits the per-channel state to the channel count; existing channels keep their history. */
    void prepare(int numChannels)
    {
        numChannels = std::max(0, numChannels);
        histories.resize((size_t)numChannels);

        for (auto& history : histories)
            history.resize((size_t)(2 * order), SampleType(0));

        writeIndices.resize((size_t)numChannels, 0);
    }

    /** Clears every history and write index. */
    void reset() noexcept
    {
        for (auto& history : histories)
            std::fill(history.begin(), history.end(), SampleType(0));

        std::fill(writeIndices.begin(), writeIndices.end(), 0);
    }

    /** Copies `order` taps from the given array. */
    void setCoefs(const SampleType* taps) noexcept { std::copy(taps, taps + order, coefficients.begin()); }

    /** Filters the channels in place. Channels beyond the prepared count are left as they are. */
    void processBlock(SampleType* const* block, int numChannels, int numSamples) noexcept
    {
        const auto channels = std::min(numChannels, getNumChannels());

        for (int ch = 0; ch < channels; ++ch)
        {
            auto* data = block[ch];

            if (order == 0)
            {
                std::fill(data, data + std::max(0, numSamples), SampleType(0));
                continue;
            }

            auto* history = histories[(size_t)ch].data();
            auto p = writeIndices[(size_t)ch];

            for (int n = 0; n < numSamples; ++n)
            {
                history[p] = data[n];
                history[p + order] = data[n];
                data[n] = dotProduct(history + p);
                p = (p == 0 ? order : p) - 1;
            }

            writeIndices[(size_t)ch] = p;
        }
    }

    /** Writes the inputs into the histories and advances the write indices without producing output. */
    void processBlockBypassed(const SampleType* const* block, int numChannels, int numSamples) noexcept
    {
        if (order == 0)
            return;

        const auto channels = std::min(numChannels, getNumChannels());

        for (int ch = 0; ch < channels; ++ch)
        {
            const auto* data = block[ch];
            auto* history = histories[(size_t)ch].data();
            auto p = writeIndices[(size_t)ch];

            for (int n = 0; n < numSamples; ++n)
            {
                history[p] = data[n];
                history[p + order] = data[n];
                p = (p == 0 ? order : p) - 1;
            }

            writeIndices[(size_t)ch] = p;
        }
    }

    int getOrder() const noexcept { return order; }
    int getPaddedOrder() const noexcept { return paddedOrder; }
    int getNumChannels() const noexcept { return (int)histories.size(); }
    const SampleType* getCoefs() const noexcept { return coefficients.data(); }

private:
    using Batch = xsimd::batch<SampleType>;
    static constexpr int simdWidth = 4;
    static_assert(simdWidth % (int)Batch::size == 0 || (int)Batch::size % simdWidth == 0);

    /** The sum of a batch's lanes, added in neighbouring pairs and then pairs of those sums: the
        rounding depends on the batch width only, not on the instruction set (SSE2, SSE4.1 and NEON
        batches of four floats give the same sums). */
    static SampleType sumOfLanes(const Batch& batch) noexcept
    {
        alignas(Batch::arch_type::alignment()) SampleType lanes[Batch::size];
        batch.store_aligned(lanes);
        for (auto count = Batch::size; count > 1; count /= 2)
            for (std::size_t i = 0; i < count / 2; ++i)
                lanes[i] = lanes[2 * i] + lanes[2 * i + 1];
        return lanes[0];
    }

    static int roundUpToMultiple(int value, int multiple)
    {
        return (value + multiple - 1) / multiple * multiple;
    }

    /** The dot product of the `order` taps in use with `order` contiguous history values. */
    SampleType dotProduct(const SampleType* x) const noexcept
    {
        constexpr auto width = (int)Batch::size;
        const auto* h = coefficients.data();
        const auto vectorEnd = order - order % width;

        // Four independent accumulators keep the multiply-add chains from waiting on each other.
        Batch acc0(SampleType(0)), acc1(SampleType(0)), acc2(SampleType(0)), acc3(SampleType(0));
        int k = 0;

        for (; k + 4 * width <= vectorEnd; k += 4 * width)
        {
            acc0 = xsimd::fma(Batch::load_aligned(h + k), Batch::load_unaligned(x + k), acc0);
            acc1 = xsimd::fma(Batch::load_aligned(h + k + width), Batch::load_unaligned(x + k + width), acc1);
            acc2 = xsimd::fma(Batch::load_aligned(h + k + 2 * width),
                              Batch::load_unaligned(x + k + 2 * width), acc2);
            acc3 = xsimd::fma(Batch::load_aligned(h + k + 3 * width),
                              Batch::load_unaligned(x + k + 3 * width), acc3);
        }

        for (; k < vectorEnd; k += width)
            acc0 = xsimd::fma(Batch::load_aligned(h + k), Batch::load_unaligned(x + k), acc0);

        auto sum = sumOfLanes((acc0 + acc1) + (acc2 + acc3));

        for (; k < order; ++k)
            sum += h[k] * x[k];

        return sum;
    }

    int order = 0;
    int paddedOrder = 0;
    std::vector<int> writeIndices;
    std::vector<SampleType, xsimd::aligned_allocator<SampleType, 64>> coefficients;
    std::vector<std::vector<SampleType>> histories;
};
} // namespace velldsp

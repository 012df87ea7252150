#pragma once

#include <JuceHeader.h>

#include <xsimd/xsimd.hpp>

#include <algorithm>
#include <cstring>
#include <vector>

namespace velldsp
{
/**
    Multichannel FIR filter.

    Each channel keeps its inputs in one line, newest first: a block (taken in chunks of at most
    `chunkSize` samples) is written in front of the `order` inputs before it, so the `order` inputs
    every output needs form one contiguous run and each output is a single dot product without
    wrap-around. After a chunk the newest `order` inputs move to the back of the line for the next.

    Changing the order clears every history: the old contents no longer line up with the new taps.
*/
template <typename SampleType> class FIRFilter
{
public:
    FIRFilter() { prepare(1); }

    /** Sets the number of taps. A new order clears the histories. */
    void setOrder(int newOrder)
    {
        newOrder = std::max(0, newOrder);

        if (newOrder == order)
            return;

        order = newOrder;
        paddedOrder = roundUpToMultiple(order, simdWidth);
        coefficients.resize((size_t)paddedOrder, SampleType(0));
        std::fill(coefficients.begin() + order, coefficients.end(), SampleType(0));

        for (auto& line : lines)
            line.assign(lineSize(), SampleType(0));
    }

    /** Fits the per-channel state to the channel count; existing channels keep their history. */
    void prepare(int numChannels)
    {
        numChannels = std::max(0, numChannels);
        lines.resize((size_t)numChannels);

        for (auto& line : lines)
            line.resize(lineSize(), SampleType(0));
    }

    /** Clears every history. */
    void reset() noexcept
    {
        for (auto& line : lines)
            std::fill(line.begin(), line.end(), SampleType(0));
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

            auto* line = lines[(size_t)ch].data();
            for (int start = 0; start < numSamples; start += chunkSize)
            {
                const auto length = std::min(chunkSize, numSamples - start);
                auto* x = data + start;
                auto* newest = takeInputs(line, x, length);

                // Sample i's window starts where it was written; two outputs share each tap load.
                int i = 0;
                for (; i + 1 < length; i += 2)
                    dotProducts(newest + (length - 1 - i), x[i], x[i + 1]);
                if (i < length)
                    x[i] = dotProduct(newest + (length - 1 - i));

                keepNewest(line, length);
            }
        }
    }

    /** Takes the inputs into the histories without producing output. */
    void processBlockBypassed(const SampleType* const* block, int numChannels, int numSamples) noexcept
    {
        if (order == 0)
            return;

        const auto channels = std::min(numChannels, getNumChannels());

        for (int ch = 0; ch < channels; ++ch)
        {
            auto* line = lines[(size_t)ch].data();
            for (int start = 0; start < numSamples; start += chunkSize)
            {
                const auto length = std::min(chunkSize, numSamples - start);
                takeInputs(line, block[ch] + start, length);
                keepNewest(line, length);
            }
        }
    }

    int getOrder() const noexcept { return order; }
    int getPaddedOrder() const noexcept { return paddedOrder; }
    int getNumChannels() const noexcept { return (int)lines.size(); }
    const SampleType* getCoefs() const noexcept { return coefficients.data(); }

    /** The most samples taken into a line at once. */
    static constexpr int chunkSize = 128;

private:
    using Batch = xsimd::batch<SampleType>;
    static constexpr int simdWidth = 4;
    static_assert(simdWidth % (int)Batch::size == 0 || (int)Batch::size % simdWidth == 0);

    size_t lineSize() const noexcept { return (size_t)(chunkSize + order); }

    /** Writes `length` inputs, newest first, in front of the history; returns where the newest lies. */
    SampleType* takeInputs(SampleType* line, const SampleType* x, int length) const noexcept
    {
        auto* newest = line + (chunkSize - length);
        for (int i = 0; i < length; ++i)
            newest[length - 1 - i] = x[i];
        return newest;
    }

    /** Moves the newest `order` inputs of the line to its back, where the next chunk expects them. */
    void keepNewest(SampleType* line, int length) const noexcept
    {
        if (length > 0)
            std::memmove(line + chunkSize, line + (chunkSize - length), (size_t)order * sizeof(SampleType));
    }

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

    /** dotProduct of the windows at x and at x - 1 (the next sample's), each summed in the same order
        as dotProduct sums it: the results are the same to the bit. */
    void dotProducts(const SampleType* x, SampleType& first, SampleType& second) const noexcept
    {
        constexpr auto width = (int)Batch::size;
        const auto* h = coefficients.data();
        const auto* y = x - 1;
        const auto vectorEnd = order - order % width;

        Batch a0(SampleType(0)), a1(SampleType(0)), a2(SampleType(0)), a3(SampleType(0));
        Batch b0(SampleType(0)), b1(SampleType(0)), b2(SampleType(0)), b3(SampleType(0));
        int k = 0;

        for (; k + 4 * width <= vectorEnd; k += 4 * width)
        {
            const auto h0 = Batch::load_aligned(h + k);
            const auto h1 = Batch::load_aligned(h + k + width);
            const auto h2 = Batch::load_aligned(h + k + 2 * width);
            const auto h3 = Batch::load_aligned(h + k + 3 * width);
            a0 = xsimd::fma(h0, Batch::load_unaligned(x + k), a0);
            b0 = xsimd::fma(h0, Batch::load_unaligned(y + k), b0);
            a1 = xsimd::fma(h1, Batch::load_unaligned(x + k + width), a1);
            b1 = xsimd::fma(h1, Batch::load_unaligned(y + k + width), b1);
            a2 = xsimd::fma(h2, Batch::load_unaligned(x + k + 2 * width), a2);
            b2 = xsimd::fma(h2, Batch::load_unaligned(y + k + 2 * width), b2);
            a3 = xsimd::fma(h3, Batch::load_unaligned(x + k + 3 * width), a3);
            b3 = xsimd::fma(h3, Batch::load_unaligned(y + k + 3 * width), b3);
        }

        for (; k < vectorEnd; k += width)
        {
            const auto h0 = Batch::load_aligned(h + k);
            a0 = xsimd::fma(h0, Batch::load_unaligned(x + k), a0);
            b0 = xsimd::fma(h0, Batch::load_unaligned(y + k), b0);
        }

        auto sumA = sumOfLanes((a0 + a1) + (a2 + a3));
        auto sumB = sumOfLanes((b0 + b1) + (b2 + b3));

        for (; k < order; ++k)
        {
            sumA += h[k] * x[k];
            sumB += h[k] * y[k];
        }

        first = sumA;
        second = sumB;
    }

    int order = 0;
    int paddedOrder = 0;
    std::vector<SampleType, xsimd::aligned_allocator<SampleType, 64>> coefficients;
    std::vector<std::vector<SampleType>> lines;
};
} // namespace velldsp

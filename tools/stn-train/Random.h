#pragma once

#include <cmath>
#include <cstdint>

/** Small deterministic generator (SplitMix64) with its own distributions, so that the
    trained weights do not depend on the standard library's distribution code. */
class Random
{
public:
    explicit Random(std::uint64_t seed) noexcept : state(seed) {}

    std::uint64_t next() noexcept
    {
        std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }

    /** Uniform in [0, 1). */
    double uniform() noexcept { return (double)(next() >> 11) * 0x1.0p-53; }

    double uniform(double lo, double hi) noexcept { return lo + (hi - lo) * uniform(); }

    /** Log-uniform in [lo, hi], both positive. */
    double logUniform(double lo, double hi) noexcept { return lo * std::pow(hi / lo, uniform()); }

    /** Standard normal (Box-Muller). */
    double normal() noexcept
    {
        const double u1 = 1.0 - uniform();
        const double u2 = uniform();
        return std::sqrt(-2.0 * std::log(u1)) * std::cos(6.283185307179586 * u2);
    }

    std::uint64_t below(std::uint64_t n) noexcept { return next() % n; }

    /** A seed for sub-stream `index` of `seed`. */
    static std::uint64_t derive(std::uint64_t seed, std::uint64_t index) noexcept
    {
        Random r(seed ^ (index * 0xd1b54a32d192ed03ULL));
        return r.next();
    }

private:
    std::uint64_t state;
};

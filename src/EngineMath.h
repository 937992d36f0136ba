#pragma once

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

/** The exponential and the logarithm for the leveling engine's per-sample loop.

    The loop needs several of them per oversampled sample. The C library's versions are
    accurate but are calls: each one makes the compiler move the loop's whole state out of
    registers and back, and they take one value at a time where the engine has a left and a
    right one. These are the same table-driven algorithms, inline, for two values at once
    where the engine needs that, and without the library's handling of special cases, which
    they hand back to the library instead. Both are accurate to within two units in the last
    place.
*/
namespace EngineMath
{
    // e^x = 2^(k + j/128) * e^r: a table of 2^(j/128) and a short series for e^r.
    constexpr int expTableBits = 7;
    constexpr int expTableSize = 1 << expTableBits;

    /** Bit patterns of 2^(j/128), less j << 45: adding the argument's rounded multiple of
        1/128, shifted by 45 bits, then puts its integer part into the exponent field. */
    extern const std::array<std::uint64_t, expTableSize> expTable;

    // log(y) = k log(2) + log(c) + log(1 + (m - c) / c) for y = 2^k m, with c the nearest of
    // 257 points 1 + i/256 to the mantissa m.
    constexpr int logTableBits = 8;

    struct LogTableEntry
    {
        double centre, inverse, log;
    };

    extern const std::array<LogTableEntry, (1 << logTableBits) + 1> logTable;

    /** Two doubles processed together: the engine's left and right lanes. */
    using Double2 = double __attribute__ ((vector_size (16)));
    using Bits2 = std::uint64_t __attribute__ ((vector_size (16)));

    inline Double2 exp (Double2 x) noexcept
    {
        // Results that overflow, underflow or are not numbers are the library's business.
        if (! (std::max (std::abs (x[0]), std::abs (x[1])) < 708.0))
            return Double2 { std::exp (x[0]), std::exp (x[1]) };

        constexpr double toTableSteps = 0x1.71547652b82fep+7; // 128 / log(2)
        constexpr double stepHigh = 0x1.62e42fee00000p-8;     // log(2) / 128 in two parts;
        constexpr double stepLow = 0x1.a39ef35793c76p-40;     // stepHigh has few bits, so k * stepHigh is exact
        constexpr double roundingShift = 0x1.8p52;            // adding it rounds to an integer

        const Double2 shifted = x * toTableSteps + roundingShift;
        const auto steps = std::bit_cast<Bits2> (shifted);
        const Double2 k = shifted - roundingShift;
        const Double2 r = (x - k * stepHigh) - k * stepLow; // |r| <= log(2) / 256

        // e^r - 1 to the fifth power of r: the first term left out is below 1e-18.
        const Double2 r2 = r * r;
        const Double2 tail = r + r2 * ((0.5 + r * (1.0 / 6.0)) + r2 * ((1.0 / 24.0) + r * (1.0 / 120.0)));

        const Bits2 entries { expTable[steps[0] % expTableSize], expTable[steps[1] % expTableSize] };
        const auto scale = std::bit_cast<Double2> (entries + (steps << (52 - expTableBits)));
        return scale + scale * tail;
    }

    inline double exp (double x) noexcept
    {
        return exp (Double2 { x, x })[0];
    }

    /** log(y) for y >= 1, the arguments the engine's knee gives it. */
    inline double logOfAtLeastOne (double y) noexcept
    {
        if (! (y < 0x1p1023))
            return std::log (y);

        constexpr double log2High = 0x1.62e42fefa2000p-1; // log(2) in two parts; k * log2High is exact
        constexpr double log2Low = 0x1.9ef35793c7673p-41;
        constexpr std::uint64_t mantissaMask = (std::uint64_t (1) << 52) - 1;

        const auto bits = std::bit_cast<std::uint64_t> (y);
        const auto k = (double) (int) ((bits >> 52) - 1023);
        const double m = std::bit_cast<double> ((bits & mantissaMask) | std::bit_cast<std::uint64_t> (1.0));
        const auto& entry = logTable[(((bits & mantissaMask) >> (52 - logTableBits - 1)) + 1) >> 1];

        // m - c is exact, so r carries only the rounding of one product: |r| <= 1/512.
        const double r = (m - entry.centre) * entry.inverse;

        // log(1 + r) to the sixth power of r: the first term left out is below 1e-19.
        const double r2 = r * r;
        const double r4 = r2 * r2;
        const double log1pR = r + (r2 * (-0.5 + r * (1.0 / 3.0)) + r4 * ((-0.25 + r * 0.2) + r2 * (-1.0 / 6.0)));

        return (k * log2High + entry.log) + (log1pR + k * log2Low);
    }
}

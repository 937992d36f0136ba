#pragma once

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

/** The exponential and the logarithm in decibels for the leveling engine's per-sample loop.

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
    /** Two doubles processed together: the engine's left and right lanes. */
    using Double2 = double __attribute__ ((vector_size (16)));
    using Bits2 = std::uint64_t __attribute__ ((vector_size (16)));

    // e^x = 2^(k + j/1024) * e^r: a table of 2^(j/1024) and a short series for e^r.
    constexpr int expTableBits = 10;
    constexpr int expTableSize = 1 << expTableBits;

    /** Bit patterns of 2^(j/1024), less j << 42: adding the argument's rounded multiple of
        1/1024, shifted by 42 bits, then puts its integer part into the exponent field. */
    extern const std::array<std::uint64_t, expTableSize> expTable;

    // 20 log10(y) = k 20 log10(2) + 20 log10(c) + 20 log10(1 + (y - 2^k c) / (2^k c)) for
    // y near 2^k c, with c one of the 256 points 1 + i/256.
    constexpr int logTableBits = 8;

    struct alignas (32) LogTableEntry // a power-of-two size makes the index a shift
    {
        Double2 reduction; // c and 20 log10(e) / c, loaded together
        double decibels;   // 20 log10(c)
    };

    extern const std::array<LogTableEntry, 1 << logTableBits> logTable;

    /** e^x for |x| < 708, where the result can neither overflow nor underflow: for callers
        that know their arguments' range without testing each. */
    inline Double2 expInRange (Double2 x) noexcept
    {
        constexpr double toTableSteps = 0x1.71547652b82fep+10; // 1024 / log(2)
        constexpr double stepHigh = 0x1.62e42fee00000p-11;     // log(2) / 1024 in two parts; stepHigh has
        constexpr double stepLow = 0x1.a39ef35793c76p-43;      // 32 bits and |k| < 2^20, so k * stepHigh is exact
        constexpr double roundingShift = 0x1.8p52;            // adding it rounds to an integer

        const Double2 shifted = x * toTableSteps + roundingShift;
        const auto steps = std::bit_cast<Bits2> (shifted);
        const Double2 k = shifted - roundingShift;
        const Double2 r = (x - k * stepHigh) - k * stepLow; // |r| <= log(2) / 2048

        // e^r - 1 to the fourth power of r: the first term left out is below 4e-20.
        const Double2 r2 = r * r;
        const Double2 tail = r + r2 * ((0.5 + r * (1.0 / 6.0)) + r2 * (1.0 / 24.0));

        const Bits2 entries { expTable[steps[0] % expTableSize], expTable[steps[1] % expTableSize] };
        const auto scale = std::bit_cast<Double2> (entries + (steps << (52 - expTableBits)));
        return scale + scale * tail;
    }

    inline Double2 exp (Double2 x) noexcept
    {
        // Results that overflow, underflow or are not numbers are the library's business.
        if (! (std::max (std::abs (x[0]), std::abs (x[1])) < 708.0))
            return Double2 { std::exp (x[0]), std::exp (x[1]) };

        return expInRange (x);
    }

    inline double exp (double x) noexcept
    {
        return exp (Double2 { x, x })[0];
    }

    /** 20 log10(y) - reference for y >= 1 (the arguments the engine's knee gives it) and
        two references: the distances of a level in decibels from the engine's two stages.

        The table entry and the power of two are chosen from the larger of two estimates, so
        that the lookup can run before y itself is known: in the engine y comes last in a long
        chain of dependent operations, and the estimates are ready much earlier. Within a
        relative 2^-16 of y they give the accuracy above; further off, up to 2 %, the entry is
        further from y and the result within 1e-11 dB. Positive doubles order as their bit
        patterns do, so the larger estimate is picked on the integer side, where the index is
        computed anyway.
    */
    inline Double2 decibelsAbove (double y, Double2 estimates, Double2 references) noexcept
    {
        constexpr std::uint64_t mantissaMask = (std::uint64_t (1) << 52) - 1;
        const auto estimateBits = std::bit_cast<Bits2> (estimates);
        const auto bits = std::max (estimateBits[0], estimateBits[1]);

        // Not-a-number and negative estimates have larger patterns than any finite positive one,
        // and below 2^1023 the estimate vouches for y.
        if (bits >= std::bit_cast<std::uint64_t> (0x1p1023))
            return 20.0 * std::log10 (y) - references;

        // Rounding the mantissa to logTableBits bits gives the index i of the nearest point c,
        // and a mantissa that rounds up to 2 carries into the exponent: estimate ~ 2^k c.
        const auto rounded = bits + (std::uint64_t (1) << (51 - logTableBits));
        const auto& entry = logTable[(rounded & mantissaMask) >> (52 - logTableBits)];
        const auto octave = (std::int64_t) (rounded >> 52) - 1023; // k
        const auto octaveBits = (std::uint64_t) octave << 52;
        const auto k = (double) octave;

        // 2^k c and 2^-k 20 log10(e) / c, by adding k to the one exponent and -k to the other.
        const auto scaled = std::bit_cast<Double2> (std::bit_cast<Bits2> (entry.reduction) + Bits2 { octaveBits, -octaveBits });

        // y and 2^k c are within a factor of two of each other, so their difference is exact,
        // and q = 20 log10(e) (y - 2^k c) / (2^k c) carries only the rounding of one product;
        // |q| <= 20 log10(e) (1/512 + 2^-16).
        const double q = (y - scaled[0]) * scaled[1];

        constexpr double octaveHigh = 0x1.8151824c75800p+2; // 20 log10(2) in two parts; k * octaveHigh is exact
        constexpr double octaveLow = 0x1.fabf59b5d80b8p-44;

        // 20 log10(e) log(1 + r) in powers of q, to the sixth: the first term left out is
        // below 2e-19 dB. What does not depend on q, the references included, is summed
        // while q is computed, and the terms are added in the order they become ready, so
        // that the result waits for as few operations as possible after q.
        const double q2 = q * q;
        const double q4 = q2 * q2;
        const double square = q2 * (-0x1.d791c5f888822p-5 + q * 0x1.218de87e20fb5p-8);
        const double fourth = q4 * ((-0x1.9008ba090a6e0p-12 + q * 0x1.26c189d46f4b6p-15) + q2 * -0x1.c4779a1fac2e8p-19);
        const Double2 head = ((k * octaveHigh + entry.decibels) + k * octaveLow) - references;

        return ((head + q) + square) + fourth;
    }
}

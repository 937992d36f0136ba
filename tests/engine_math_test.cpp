// The engine's inline exponential and logarithm against the C library's, in units in the
// last place, over their whole ranges and at the seams of their tables.

#include "engine/EngineMath.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>

namespace
{
    /** Distance in units in the last place between two positive finite doubles. */
    std::uint64_t ulpsBetween (double a, double b)
    {
        const auto x = std::bit_cast<std::uint64_t> (a), y = std::bit_cast<std::uint64_t> (b);
        return x > y ? x - y : y - x;
    }

    constexpr std::uint64_t maxUlps = 2;
}

TEST (EngineMath, ExpAgreesWithTheLibraryEverywhere)
{
    std::mt19937_64 random (1);
    std::uniform_real_distribution<double> wide (-745.0, 710.0), narrow (-2.0, 2.0);
    std::vector<double> arguments { 0.0, -0.0, 1.0, -1.0, 1.0e-300, -1.0e-17, 707.99, -707.99, 708.0, -708.0, 709.7, -744.0 };

    for (int i = 0; i < 200000; ++i)
        arguments.insert (arguments.end(), { wide (random), narrow (random) });

    // Halfway between table steps, where the rounding to a step changes direction.
    for (int k = -2000; k <= 2000; ++k)
        for (const auto offset : { -1.0e-15, 0.0, 1.0e-15 })
            arguments.push_back ((k + 0.5) * std::log (2.0) / EngineMath::expTableSize + offset);

    for (const auto x : arguments)
    {
        const auto expected = std::exp (x);

        if (expected == 0.0 || std::isinf (expected))
            EXPECT_EQ (EngineMath::exp (x), expected) << x;
        else
            ASSERT_LE (ulpsBetween (EngineMath::exp (x), expected), maxUlps) << "x = " << x;
    }

    constexpr auto infinity = std::numeric_limits<double>::infinity();
    EXPECT_EQ (EngineMath::exp (0.0), 1.0);
    EXPECT_EQ (EngineMath::exp (-infinity), 0.0);
    EXPECT_EQ (EngineMath::exp (infinity), infinity);
    EXPECT_TRUE (std::isnan (EngineMath::exp (std::numeric_limits<double>::quiet_NaN())));
}

// Two values at once, also when only one of them is for the library to handle.
TEST (EngineMath, ExpOfTwoValuesIsTheExpOfEach)
{
    const std::pair<double, double> pairs[] = { { 0.5, -3.0 }, { 0.0, 800.0 }, { -800.0, 2.0 }, { 1.0e-8, 700.0 } };

    for (const auto& [a, b] : pairs)
    {
        const auto both = EngineMath::exp (EngineMath::Double2 { a, b });

        for (const auto& [value, expected] : { std::pair { both[0], std::exp (a) }, std::pair { both[1], std::exp (b) } })
        {
            if (expected == 0.0 || std::isinf (expected))
                EXPECT_EQ (value, expected);
            else
                EXPECT_LE (ulpsBetween (value, expected), maxUlps) << a << ", " << b;
        }
    }
}

TEST (EngineMath, DecibelsAgreeWithTheLibraryFromOneUp)
{
    std::mt19937_64 random (2);
    std::uniform_real_distribution<double> exponent (0.0, 1020.0), mantissa (1.0, 2.0), nearOne (0.0, 1.0e-3);
    std::vector<double> arguments { 1.0, std::nextafter (1.0, 2.0), 2.0, std::nextafter (2.0, 1.0), 1.0e300, 0x1p1022 };

    for (int i = 0; i < 200000; ++i)
        arguments.insert (arguments.end(), { std::pow (2.0, exponent (random)), mantissa (random), 1.0 + nearOne (random), 1.0 + 1.0e-12 * nearOne (random) });

    // Halfway between two table points the nearest one changes.
    for (int i = 0; i < (1 << EngineMath::logTableBits); ++i)
    {
        const auto seam = 1.0 + (i + 0.5) / (1 << EngineMath::logTableBits);

        for (const auto y : { std::nextafter (seam, 1.0), seam, std::nextafter (seam, 2.0) })
            arguments.insert (arguments.end(), { y, 8.0 * y, 0x1p600 * y });
    }

    // The reference is computed in extended precision, so that its own rounding is that of
    // the final conversion only.
    const auto decibels = [] (double y) { return (double) (20.0L * std::log10 ((long double) y)); };

    // The table entry is chosen from the larger of two estimates, in either lane, anywhere
    // within the allowed 2^-16 of y. The second lane measures from a stage's level: the
    // difference loses no more than the subtraction's own rounding.
    const double estimateErrors[] = { -0x1p-16, 0.0, 0x1p-16 };

    for (size_t i = 0; i < arguments.size(); ++i)
    {
        const auto y = arguments[i];
        const auto estimate = y * (1.0 + estimateErrors[i % 3]);
        const auto estimates = i % 2 == 0 ? EngineMath::Double2 { estimate, 1.0 } : EngineMath::Double2 { 0.5, estimate };
        const auto distances = EngineMath::decibelsAbove (y, estimates, EngineMath::Double2 { 0.0, 6.0 });
        ASSERT_LE (ulpsBetween (distances[0], decibels (y)), maxUlps) << "y = " << y << ", estimate = " << estimate;
        ASSERT_NEAR (distances[1], decibels (y) - 6.0, 1.0e-15 * std::max (decibels (y), 6.0)) << "y = " << y;
    }

    // Estimates up to 2 % off, such as the engine's (taken before its gain step), pick an
    // entry further from y, where the series is less exact, but not by much.
    for (const auto y : arguments)
        for (const auto error : { -0.02, 0.02 })
        {
            const auto estimate = y * (1.0 + error);
            const auto distances = EngineMath::decibelsAbove (y, EngineMath::Double2 { estimate, 0.5 }, EngineMath::Double2 {});
            ASSERT_NEAR (distances[0], decibels (y), 1.0e-11 + 1.0e-15 * decibels (y)) << "y = " << y << ", estimate = " << estimate;
        }

    // 1 is exactly 0 dB, and what the table cannot take is the library's.
    constexpr auto infinity = std::numeric_limits<double>::infinity();
    constexpr auto notANumber = std::numeric_limits<double>::quiet_NaN();
    const std::pair<double, double> libraryCases[] = { { 1.0, 1.0 }, { infinity, infinity }, { 1.0e300, infinity },
                                                       { std::numeric_limits<double>::max(), std::numeric_limits<double>::max() },
                                                       { 3.0, notANumber }, { 3.0, -3.0 } };

    for (const auto& [y, estimate] : libraryCases)
        EXPECT_EQ (EngineMath::decibelsAbove (y, EngineMath::Double2 { estimate, estimate }, EngineMath::Double2 {})[0], 20.0 * std::log10 (y))
            << y << ", " << estimate;
}

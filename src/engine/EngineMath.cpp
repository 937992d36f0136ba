/*
 * Fills, once at static initialisation, the two lookup tables that the inline exponential and
 * decibel logarithm in EngineMath.h read, each built by an immediately invoked lambda.
 */
#include "EngineMath.h"

namespace EngineMath
{
    const std::array<std::uint64_t, expTableSize> expTable = []
    {
        std::array<std::uint64_t, expTableSize> table {};

        for (int j = 0; j < expTableSize; ++j)
            table[(size_t) j] = std::bit_cast<std::uint64_t> (std::exp2 ((double) j / expTableSize))
                                - ((std::uint64_t) j << (52 - expTableBits));

        return table;
    }();

    const std::array<LogTableEntry, 1 << logTableBits> logTable = []
    {
        std::array<LogTableEntry, 1 << logTableBits> table {};
        const auto decibelsPerNeper = 20.0L / std::log (10.0L);

        for (size_t i = 0; i < table.size(); ++i)
        {
            // The table's point c: for example, i = 128 gives 1.5.
            const double centre = 1.0 + (double) i / (1 << logTableBits);
            table[i].reduction = Double2 { centre, (double) (decibelsPerNeper / centre) };
            // Computed in long double, then rounded once to double.
            table[i].decibels = (double) (20.0L * std::log10 ((long double) centre));
        }

        return table;
    }();
}

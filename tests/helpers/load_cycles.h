#pragma once

// Rounds of loading, using and unloading a plug-in module in one process, as hosts do when a
// project is closed and another opened. Each format's test says how a round goes; the checks
// of every round are the same.

#include "display.h"
#include "process_facts.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace testing_kv3t
{
    /** What one round left to compare: the first channel's last block of each instance, the
        editor's picture, and whether the module was mapped while the round ran. */
    struct LoadRound
    {
        std::vector<float> output;
        juce::Image picture;
        bool wasMapped = false;
    };

    /** Runs the rounds. Every round must give the same audio and the same picture as the
        first, with the module (a shared object of that file name) mapped during the round and
        gone after it, and no thread or memory left behind. */
    inline void checkLoadCycles (int rounds, const std::function<LoadRound()>& runRound, const std::string& moduleFileName, size_t outputSize)
    {
        const auto threadsBefore = threadCount();
        LoadRound first;
        juce::int64 residentAfterWarmUp = 0;

        for (int i = 1; i <= rounds; ++i)
        {
            SCOPED_TRACE ("round " + std::to_string (i));
            auto round = runRound();
            ASSERT_EQ (round.output.size(), outputSize);
            ASSERT_TRUE (round.picture.isValid());

            EXPECT_TRUE (round.wasMapped);
            EXPECT_FALSE (isMapped (moduleFileName));
            EXPECT_TRUE (threadCountFallsTo (threadsBefore)) << threadCount() << " threads, " << threadsBefore << " before the rounds";

            if (i == 1)
            {
                first = std::move (round);
                continue;
            }

            ASSERT_EQ (round.output, first.output);
            ASSERT_EQ (countDifferentPixels (round.picture, first.picture), 0);

            if (i == 5)
                residentAfterWarmUp = residentBytes();
        }

        // A round that kept the plug-in's images (7 MB of faceplate) or its instances would
        // grow the process by far more than this over 45 rounds.
        const auto growth = residentBytes() - residentAfterWarmUp;
        std::printf ("resident memory: %.1f MB after round 5, %+.1f MB after round %d\n", (double) residentAfterWarmUp / 1.0e6, (double) growth / 1.0e6, rounds);

        if constexpr (! builtWithAddressSanitizer)
        {
            EXPECT_LT (growth, 24 * 1024 * 1024);
        }
    }
}

#pragma once

// The click that tests of alignment send through the plug-in: a short raised-cosine pulse
// peaking at sample 302. A one-sample impulse would also carry energy close to Nyquist, where
// the oversampler's anti-aliasing filters delay more than the latency they report for the
// audio band.

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace testing_kv3t
{
    inline constexpr long long clickPeak = 302;

    inline float click (long long n)
    {
        const auto k = n - (clickPeak - 2);
        return k >= 0 && k < 5 ? 0.05f * (1.0f - std::cos ((float) (k + 1) * juce::MathConstants<float>::pi / 3.0f)) : 0.0f;
    }

    /** Where the largest magnitude is. */
    inline size_t peakIndex (const std::vector<float>& samples)
    {
        return (size_t) (std::max_element (samples.begin(), samples.end(), [] (float a, float b) { return std::abs (a) < std::abs (b); }) - samples.begin());
    }
}

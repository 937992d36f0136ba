#include "NeedleBallistics.h"

#include <juce_core/juce_core.h>

#include <cmath>

namespace
{
    // A moving coil: a damped spring of 2.1 Hz with damping ratio 0.78, stepped by
    // semi-implicit Euler at most a 60th of a second at a time (longer steps would ring).
    constexpr float coilFrequencyHz = 2.1f;
    constexpr float coilDamping = 0.78f;
    constexpr float maxSpringStep = 1.0f / 60.0f;

    // The lamp follows a one-pole smoother that closes 12 % of its distance to its target in
    // every 60th of a second: a time constant of about 130 ms.
    const float lampTimeConstant = -(1.0f / 60.0f) / std::log (1.0f - 0.12f);
}

void NeedleBallistics::advance (float targetPosition, bool powered, float seconds)
{
    const auto needleTarget = powered ? targetPosition : 0.0f;
    const auto lampTarget = powered ? 1.0f : 0.0f;

    constexpr auto omega = juce::MathConstants<float>::twoPi * coilFrequencyHz;
    constexpr auto stiffness = omega * omega;
    constexpr auto damping = 2.0f * coilDamping * omega;

    const auto steps = juce::jmax (1, (int) std::ceil (seconds / maxSpringStep - 1.0e-3f));
    const auto dt = seconds / (float) steps;

    for (int i = 0; i < steps; ++i)
    {
        const auto acceleration = stiffness * (needleTarget - needlePosition) - damping * needleVelocity;
        needleVelocity += acceleration * dt;
        needlePosition = juce::jlimit (-0.02f, 1.05f, needlePosition + needleVelocity * dt);
    }

    lampLevel += (lampTarget - lampLevel) * (1.0f - std::exp (-seconds / lampTimeConstant));
}

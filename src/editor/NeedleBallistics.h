#pragma once

//==============================================================================
/** The VU meter's moving parts as time passes: the needle, a moving coil on a damped spring,
    and the power lamp's glow. Positions are on the meter's travel, 0 at the left stop and 1 at
    the right.
*/
struct NeedleBallistics
{
    /** Moves the needle for a time in seconds towards a position (or towards rest at 0 when
        the power is off), and the lamp towards full glow or dark. */
    void advance (float targetPosition, bool powered, float seconds);

    float needlePosition = 0.0f;
    float needleVelocity = 0.0f;
    float lampLevel = 1.0f;
};

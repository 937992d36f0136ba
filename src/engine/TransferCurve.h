#pragma once

//==============================================================================
/** The leveler's static input-to-output curve: where the engine settles for a signal of
    constant magnitude at some controls, computed with the loop's own drive, knee, make-up
    gain and saturator.
*/
namespace TransferCurve
{
    struct Point
    {
        double outputDb;    // the output level, dBFS
        double reductionDb; // the gain reduction, dB
    };

    /** The curve at an input level: a signal of that peak magnitude (dBFS) held steady. */
    Point at (double inputDb, double peakReduction, bool limitMode, float gain);
}

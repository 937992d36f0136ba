/*
 * Maps a steady input level to the engine's settled output level and gain reduction.
 */
#include "TransferCurve.h"

#include "LevelingEngine.h"

#include <algorithm>
#include <cmath>

TransferCurve::Point TransferCurve::at (double inputDb, double peakReduction, bool limitMode, float gain)
{
    const auto magnitude = std::pow (10.0, inputDb / 20.0);
    const auto elementGain = LevelingEngine::steadyStateGain (magnitude, peakReduction, limitMode);
    const auto output = LevelingEngine::saturate (magnitude * elementGain * LevelingEngine::makeUpGain (gain));
    // The 1e-10 floor keeps log10 finite for silent output, bottoming at -200 dBFS.
    return { 20.0 * std::log10 (std::max (output, 1.0e-10)), -20.0 * std::log10 (elementGain) };
}

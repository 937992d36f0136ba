#include "FactoryPresets.h"

namespace
{
    using Parameters::MeterSource;
    using Parameters::Mode;

    // PEAK REDUCTION sets how hard each preset works on typical material (the demo clip's
    // average and largest reduction are in the README); GAIN makes up for it, so that the demo
    // clip comes out as loud as it went in, to within a decibel. The meter shows what the
    // preset's user watches: the reduction while levelling a source, the output on a bus or
    // after the limiter.
    const FactoryPreset presets[] = {
        { "Neutral Start", "Utility", "The leveler at rest at unity gain, to start a setting from.",
          ParameterValues::of (50.0f, 0.0f, Mode::compress, MeterSource::gainReduction, true) },
        { "Spoken Voice", "Vocal", "Evens out a voice-over or podcast speaker, so that quiet syllables and emphatic ones sit at one level.",
          ParameterValues::of (66.0f, 55.0f, Mode::compress, MeterSource::gainReduction, true) },
        { "Sung Vocal", "Vocal", "Rides a lead vocal gently, keeping its phrasing while holding it in front of the mix.",
          ParameterValues::of (61.0f, 48.0f, Mode::compress, MeterSource::gainReduction, true) },
        { "Bass Leveler", "Bass", "Holds a bass guitar or synth bass at a steady level from note to note.",
          ParameterValues::of (62.0f, 50.0f, Mode::compress, MeterSource::gainReduction, true) },
        { "Acoustic Guitar", "Guitar", "Smooths the strums and picking of an acoustic guitar with a light hand.",
          ParameterValues::of (55.0f, 38.0f, Mode::compress, MeterSource::gainReduction, true) },
        { "Drum Bus", "Drums", "Glues a drum bus together and brings up the body of the kit between hits.",
          ParameterValues::of (64.0f, 52.0f, Mode::compress, MeterSource::gainReduction, true) },
        { "Room Mics", "Drums", "Crushes room microphones in Limit mode, so that the room blooms after every hit.",
          ParameterValues::of (80.0f, 55.0f, Mode::limit, MeterSource::gainReduction, true) },
        { "Mix Bus Touch", "Mix", "A light touch on the whole mix: a decibel or two of levelling, watched on the output meter.",
          ParameterValues::of (53.0f, 33.0f, Mode::compress, MeterSource::output4, true) },
        { "Peak Limiter", "Mix", "Catches peaks in Limit mode with little effect below them, to keep a track or bus under control.",
          ParameterValues::of (54.0f, 30.0f, Mode::limit, MeterSource::output10, true) },
        { "Aggressive Squash", "Effect", "Flattens everything in Limit mode for an obviously compressed, pumping sound.",
          ParameterValues::of (98.0f, 70.0f, Mode::limit, MeterSource::gainReduction, true) },
    };
}

std::span<const FactoryPreset> FactoryPresets::all()
{
    return presets;
}

const FactoryPreset* FactoryPresets::find (const juce::String& name)
{
    for (const auto& preset : presets)
        if (name.equalsIgnoreCase (preset.name))
            return &preset;

    return nullptr;
}

/*
 * Measures each figure of the manual by running test tones through the processor with the
 * measuring helpers, and collects what comes out as series on panels. Each figure function builds
 * its own processors and signals, so the figures share no state and can be made in any order. The
 * captions restate the tones and settings the code uses, so a change to either should be carried
 * into the caption. all() runs the wanted figure functions in a fixed order and gives each result
 * its name.
 */
#include "ManualFigures.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>

namespace
{
    using namespace ManualFigures;
    using Parameters::Mode;

    // Looks up the mode's display name in the parameter's choices, indexed by the enum's value.
    juce::String modeName (Mode mode) { return Parameters::mode.choices[(size_t) mode]; }
}

//==============================================================================
ManualFigures::Figure ManualFigures::staticCurves()
{
    // The name stays empty here because all() sets it; two columns hold the four panels this
    // function builds.
    Figure figure { {},
                    "Measured from the processor: a 1 kHz sine held at each input level from -40 to 0 dBFS (peak) "
                    "for 1.5 s at 48 kHz, the output's fundamental and the reduction the processor reports at the end. "
                    "GAIN 50 (no make-up gain), POWER on.",
                    2, {} };

    const std::array<float, 5> peakReductions { 20.0f, 40.0f, 60.0f, 80.0f, 100.0f };

    // Five settings at 41 input levels in each of two modes make 410 steady-state runs in all.
    for (auto mode : { Mode::compress, Mode::limit })
    {
        Panel levels { modeName (mode) + ": output level", { "input level (dBFS)", -40.0, 0.0 }, { "output level (dBFS)", -50.0, 0.0 }, {} };
        Panel reduction { modeName (mode) + ": gain reduction", { "input level (dBFS)", -40.0, 0.0 }, { "gain reduction (dB)", 0.0, 48.0 }, {} };
        // The dashed unity line from (-40, -40) to (0, 0) marks where the output would sit with no
        // reduction.
        levels.series.push_back ({ "no reduction", { -40.0, 0.0 }, { -40.0, 0.0 }, "dashed" });

        for (auto peakReduction : peakReductions)
        {
            // reduced starts as a copy of output, so the two series share the same label.
            Series output { "PEAK REDUCTION " + juce::String ((int) peakReduction), {}, {} }, reduced = output;

            for (int inputDb = -40; inputDb <= 0; ++inputDb)
            {
                const auto state = measureSteadyState (inputDb, settingsWith (peakReduction, mode));
                output.x.push_back (inputDb);
                output.y.push_back (state.outputDb);
                reduced.x.push_back (inputDb);
                reduced.y.push_back (state.reductionDb);
            }

            levels.series.push_back (output);
            reduction.series.push_back (reduced);
        }

        // Panels go in as Compress levels, Compress reduction, Limit levels, Limit reduction.
        // Swapping the second and third gives Compress levels, Limit levels, Compress reduction,
        // Limit reduction.
        figure.panels.push_back (levels);
        figure.panels.push_back (reduction);
    }

    // Output levels above, reductions below, Compress on the left.
    std::swap (figure.panels[1], figure.panels[2]);
    return figure;
}

ManualFigures::Figure ManualFigures::attack()
{
    constexpr float peakReduction = 60.0f;
    constexpr double stepTime = 2.0;

    Figure figure { {}, "Measured from the processor: a 1 kHz sine at -20 dBFS for 2 s, then 10 dB louder, at 48 kHz; "
                    "the gain reduction and the output's peak level in each 0.5 ms. PEAK REDUCTION 60, GAIN 50.",
                    1, {} };

    Panel reduction { "Gain reduction", { "time from the step (ms)", -20.0, 150.0 }, { "gain reduction (dB)", 0.0, 20.0 }, {} };
    Panel output { "Output level", { "time from the step (ms)", -20.0, 150.0 }, { "output peak level (dBFS)", -30.0, -10.0 }, {} };

    for (auto mode : { Mode::compress, Mode::limit })
    {
        // A new processor for each mode, so Limit starts fresh rather than from the state Compress
        // left.
        MeasuredProcessor processor (settingsWith (peakReduction, mode));
        // Two segments of (seconds, dBFS): 2 s at -20 dBFS to settle, then 0.2 s at -10 dBFS,
        // which is the step.
        auto samples = tone ({ { stepTime, -20.0 }, { 0.2, -10.0 } });
        const auto records = processor.process (samples);
        // Times are taken relative to the step at stepTime.
        const auto times = timesOf (records, stepTime, 0.001);

        reduction.series.push_back ({ modeName (mode), times, fieldOf (records, &InspectorFeed::Record::gainReductionDb) });
        output.series.push_back ({ modeName (mode), times, fieldOf (records, &InspectorFeed::Record::outputPeakDb) });
    }

    figure.panels = { reduction, output };
    return figure;
}

ManualFigures::Figure ManualFigures::release()
{
    constexpr float peakReduction = 60.0f;
    constexpr double quietDb = -40.0, burstDb = -6.0;

    Figure figure { {}, "Measured from the processor: a 1 kHz sine at -40 dBFS, a burst 34 dB louder lasting 0.5 s or 10 s, "
                    "then -40 dBFS again, at 48 kHz; the gain reduction and the release memory the processor reports. "
                    "PEAK REDUCTION 60, Compress, GAIN 50.",
                    1, {} };

    Panel reduction { "Gain reduction after the burst", { "time from the end of the burst (s)", -0.5, 6.0 }, { "gain reduction (dB)", 0.0, 20.0 }, {} };
    Panel memory { "Release memory", { "time from the end of the burst (s)", -0.5, 6.0 }, { "release memory (%)", 0.0, 100.0 }, {} };

    // Each burst length gets its own processor, so the long burst's run does not inherit the short
    // one's release memory.
    for (auto burstSeconds : { 0.5, 10.0 })
    {
        MeasuredProcessor processor (settingsWith (peakReduction, Mode::compress));
        // 1 s quiet, then the burst, then 7 s quiet, which leaves room past the 6 s end of the x
        // axis.
        auto samples = tone ({ { 1.0, quietDb }, { burstSeconds, burstDb }, { 7.0, quietDb } });
        const auto records = processor.process (samples);
        // Times count from the end of the burst, which is 1.5 s or 11 s into the signal.
        const auto times = timesOf (records, 1.0 + burstSeconds, 1.0);
        const auto label = "after a " + juce::String (burstSeconds) + " s burst";

        reduction.series.push_back ({ label, times, fieldOf (records, &InspectorFeed::Record::gainReductionDb) });
        memory.series.push_back ({ label, times, fieldOf (records, &InspectorFeed::Record::releaseMemory, 100.0) });
    }

    figure.panels = { reduction, memory };
    return figure;
}

ManualFigures::Figure ManualFigures::saturation()
{
    // 2^15 = 32768 samples, about 0.68 s at the caption's 48 kHz; the bins are 48000 / 32768 ≈
    // 1.465 Hz apart.
    constexpr int fftOrder = 15;
    constexpr int fftSize = 1 << fftOrder;

    Figure figure { {}, "Measured from the processor: a 1 kHz sine for 1.5 s at 48 kHz, with PEAK REDUCTION 0 (no gain reduction), "
                    "GAIN 50; the spectrum of the last 0.68 s (Blackman-Harris window) and the level of each harmonic "
                    "against the fundamental over the last second.",
                    2, {} };

    Panel spectrum { "Spectrum at 0 dBFS in", { "frequency (kHz)", 0.0, 10.5 }, { "level (dBFS)", -140.0, 0.0 }, {} };
    Panel harmonics { "Harmonics against the fundamental", { "harmonic", 1.5, 10.5 }, { "level (dB below the fundamental)", -120.0, 0.0 }, {} };

    for (auto inputDb : { -18.0, -6.0, 0.0 })
    {
        // PEAK REDUCTION 0 keeps gain reduction out of the measurement, as the caption states.
        MeasuredProcessor processor (settingsWith (0.0f, Mode::compress), sampleRate, 480);
        auto samples = tone ({ { 1.5, inputDb } });
        // The fundamental and the harmonics are read from samples after this call, over its last
        // second.
        processor.process (samples);

        const auto measured = (size_t) sampleRate;
        const auto start = samples.size() - measured;
        const auto fundamental = amplitudeAt (samples, start, measured, toneFrequency);
        Series series { juce::String (inputDb, 0) + " dBFS in, " + juce::String (toDb (fundamental), 1) + " dBFS out", {}, {}, "markers" };

        for (int harmonic = 2; harmonic <= 10; ++harmonic)
        {
            series.x.push_back (harmonic);
            // Each harmonic is given in dB against the fundamental, so a harmonic at a thousandth
            // of the fundamental's amplitude plots at -60.
            series.y.push_back (toDb (amplitudeAt (samples, start, measured, harmonic * toneFrequency) / fundamental));
        }

        harmonics.series.push_back (series);

        // Only the full-scale run gets a spectrum.
        if (inputDb == 0.0)
        {
            // The last fftSize samples, padded to twice that size because JUCE's frequency-only
            // transform works in place on a buffer of 2 x size.
            std::vector<float> windowed (samples.end() - fftSize, samples.end());
            windowed.resize (2 * fftSize);
            // normalise is false, so the window's sum is measured below rather than assumed.
            juce::dsp::WindowingFunction<float> window (fftSize, juce::dsp::WindowingFunction<float>::blackmanHarris, false);
            window.multiplyWithWindowingTable (windowed.data(), fftSize);
            juce::dsp::FFT (fftOrder).performFrequencyOnlyForwardTransform (windowed.data());

            // A full-scale sine reads 0 dBFS: its peak bin is half the window's sum.
            double windowSum = 0.0;
            std::vector<float> ones (fftSize, 1.0f);
            window.multiplyWithWindowingTable (ones.data(), fftSize);

            for (auto value : ones)
                windowSum += value;

            Series line { "0 dBFS in", {}, {} };

            // The loop starts at bin 1, skipping DC, and runs up to 10.5 kHz. At 48 kHz, bin 7168
            // is exactly 7168 x 48000 / 32768 = 10500 Hz and is the last one kept.
            for (int bin = 1; bin <= fftSize / 2 && bin * sampleRate / fftSize <= 10500.0; ++bin)
            {
                line.x.push_back (bin * sampleRate / fftSize / 1000.0);
                // Floored at -140 dB, the bottom of the axis.
                line.y.push_back (juce::jmax (-140.0, toDb (2.0 * windowed[(size_t) bin] / windowSum)));
            }

            spectrum.series.push_back (line);
        }
    }

    figure.panels = { spectrum, harmonics };
    return figure;
}

ManualFigures::Figure ManualFigures::frequencyResponse()
{
    constexpr double inputDb = -30.0;

    Figure figure { {}, "Measured from the processor: a sine at -30 dBFS at each frequency, 0.3 s long, its output "
                    "against its input over the last 0.15 s, as a level relative to that at 1 kHz. The default setting: "
                    "PEAK REDUCTION 40, GAIN 50, Compress.",
                    2, {} };

    Panel whole { "Frequency response", { "frequency (Hz)", 10.0, 50000.0, true }, { "level (dB, against 1 kHz)", -3.0, 1.0 }, {} };
    Panel edge { "The top octave, in detail", { "frequency (Hz)", 10000.0, 50000.0, true }, { "level (dB, against 1 kHz)", -0.05, 0.01 }, {} };

    for (auto rate : { 44100.0, 48000.0, 96000.0 })
    {
        // Makes a fresh processor for every frequency, so no state carries from one tone to the
        // next.
        const auto gainAt = [rate, inputDb] (double frequency) {
            MeasuredProcessor processor (settingsWith (Parameters::peakReduction.defaultValue, Mode::compress), rate, 480);
            auto samples = tone ({ { 0.3, inputDb } }, rate, frequency);
            processor.process (samples);
            // The last 0.15 s of the 0.3 s tone, for example 7200 samples at 48 kHz.
            const auto measured = (size_t) (0.15 * rate);
            return amplitudeAt (samples, samples.size() - measured, measured, frequency, rate) / toGain (inputDb);
        };

        // Every point is divided by the 1 kHz gain, so 1 kHz reads 0 dB on both panels.
        const auto reference = gainAt (1000.0);
        Series series { juce::String (rate / 1000.0, 1) + " kHz", {}, {} };

        std::vector<double> frequencies;

        // Sixth-octave steps from 20 Hz, each 2^(1/6) ≈ 1.12 times the last, stopping below 0.4 x
        // rate; at 44.1 kHz that is below 17640 Hz.
        for (double frequency = 20.0; frequency < 0.4 * rate; frequency *= std::pow (2.0, 1.0 / 6.0))
            frequencies.push_back (frequency);

        // Eight fixed fractions of the rate then close in on Nyquist: at 44.1 kHz they run from
        // 17640 Hz to 21609 Hz.
        for (auto fraction : { 0.4, 0.42, 0.44, 0.45, 0.46, 0.47, 0.48, 0.49 })
            frequencies.push_back (fraction * rate);

        for (auto frequency : frequencies)
        {
            series.x.push_back (frequency);
            series.y.push_back (toDb (gainAt (frequency) / reference));
        }

        // The same series goes to both panels; the second only narrows the axes to 10 to 50 kHz
        // and -0.05 to 0.01 dB.
        whole.series.push_back (series);
        edge.series.push_back (series);
    }

    figure.panels = { whole, edge };
    return figure;
}

ManualFigures::Figure ManualFigures::powerCrossfade()
{
    // The tone runs 2 s to settle, 0.2 s with POWER off and 0.2 s more after it is back on.
    constexpr double settle = 2.0, offFor = 0.2;

    Figure figure { {}, "Measured from the processor: a 1 kHz sine at -6 dBFS, at 48 kHz, with POWER switched off after 2 s "
                    "and on again 0.2 s later; the output's peak level in each 0.5 ms. PEAK REDUCTION 60, Compress, GAIN 50.",
                    2, {} };

    MeasuredProcessor processor (settingsWith (60.0f, Mode::compress));
    const auto signal = tone ({ { settle + offFor + 0.2, -6.0 } });
    // Maps a time in seconds to an iterator into signal; for example, 2.0 s at 48 kHz is 96000
    // samples in.
    const auto at = [&] (double seconds) { return signal.begin() + (long) (seconds * sampleRate); };
    std::vector<float> processed (signal.begin(), at (settle)), whileOff (at (settle), at (settle + offFor)), afterwards (at (settle + offFor), signal.end());

    // The three pieces go through one processor in order, with POWER set between them, so each
    // switch lands exactly at the start of the next piece.
    const auto settled = processor.process (processed);
    processor.set (Parameters::power, 0.0f);
    const auto off = processor.process (whileOff);
    processor.set (Parameters::power, 1.0f);
    const auto on = processor.process (afterwards);

    // The processed level is the last record before the switch; the dry level is the input's -6
    // dBFS.
    const auto processedLevel = (double) settled.back().outputPeakDb, dryLevel = -6.0;

    const auto panelFor = [&] (const juce::String& title, const std::vector<InspectorFeed::Record>& records, double switchTime, double from, double to) {
        Panel panel { title, { "time from the switch (ms)", -10.0, 40.0 }, { "output peak level (dBFS)", -20.0, -4.0 }, {} };
        panel.series.push_back ({ "output", timesOf (records, switchTime, 0.001), fieldOf (records, &InspectorFeed::Record::outputPeakDb) });
        // A dashed step from one level to the other at time 0, the instant switch the output is
        // drawn against.
        panel.series.push_back ({ "an instant switch", { -10.0, 0.0, 0.0, 40.0 }, { from, from, to, to }, "dashed" });
        return panel;
    };

    // The last 20 records before each switch go in front; at the caption's 0.5 ms a record, these
    // are the 10 ms before 0 where the x axis starts.
    auto offRecords = std::vector<InspectorFeed::Record> (settled.end() - 20, settled.end());
    offRecords.insert (offRecords.end(), off.begin(), off.end());
    auto onRecords = std::vector<InspectorFeed::Record> (off.end() - 20, off.end());
    onRecords.insert (onRecords.end(), on.begin(), on.end());

    figure.panels = { panelFor ("POWER switched off", offRecords, settle, processedLevel, dryLevel),
                      panelFor ("POWER switched on", onRecords, settle + offFor, dryLevel, processedLevel) };
    return figure;
}

std::vector<ManualFigures::Figure> ManualFigures::all (const juce::StringArray& names)
{
    // The table's order sets the order of the result, whatever order the names come in.
    const std::pair<const char*, Figure (*)()> figures[] {
        { "static-curves", staticCurves },
        { "attack", attack },
        { "release", release },
        { "saturation", saturation },
        { "frequency-response", frequencyResponse },
        { "power", powerCrossfade },
    };

    std::vector<Figure> made;

    for (const auto& [name, make] : figures)
    {
        // An empty list makes every figure. A name that is not in the table makes nothing, so a
        // caller can detect it only by the count.
        if (names.isEmpty() || names.contains (name))
        {
            made.push_back (make());
            // Each figure function leaves name empty; it is set here from the table's key.
            made.back().name = name;
        }
    }

    return made;
}

#pragma once

// Audio files for the tests that compare a host's output with kv3t-render's: a programme that
// keeps the leveler working, written as 32-bit float WAV, files read back, and programs run.

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

namespace testing_kv3t
{
    /** Speech-like bursts of noise, loud enough to keep the leveler working. */
    inline juce::AudioBuffer<float> programme (int numChannels, double sampleRate, double seconds)
    {
        const auto numSamples = (int) (seconds * sampleRate);
        juce::AudioBuffer<float> audio (numChannels, numSamples);
        juce::Random random (3);

        for (int ch = 0; ch < numChannels; ++ch)
            for (int i = 0; i < numSamples; ++i)
                audio.setSample (ch, i, (float) (0.8 * std::abs (std::sin (3.0 * i / sampleRate))) * (random.nextFloat() * 2.0f - 1.0f));

        return audio;
    }

    /** Writes audio as a 32-bit float WAV file. */
    inline bool writeAudio (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate)
    {
        file.deleteFile();
        auto stream = std::make_unique<juce::FileOutputStream> (file);
        std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (stream.get(), sampleRate, (unsigned int) audio.getNumChannels(), 32, {}, 0));

        if (writer == nullptr)
            return false;

        stream.release();
        return writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    }

    inline juce::AudioBuffer<float> readAudio (const juce::File& file)
    {
        std::unique_ptr<juce::AudioFormatReader> reader (juce::WavAudioFormat().createReaderFor (file.createInputStream().release(), true));

        if (reader == nullptr)
            return {};

        juce::AudioBuffer<float> audio ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
        return audio;
    }

    /** Runs a program to its end; returns its exit status and what it printed. */
    inline std::pair<int, juce::String> runProgram (const juce::StringArray& command)
    {
        juce::ChildProcess process;

        if (! process.start (command))
            return { -1, "cannot start " + command[0] };

        const auto output = process.readAllProcessOutput();
        process.waitForProcessToFinish (60000);
        return { (int) process.getExitCode(), output };
    }
}

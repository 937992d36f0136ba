/*
 * Listens to one processor from construction until destruction, so it must be destroyed before
 * that processor. Gesture begins and ends are counted separately per parameter index, letting a
 * test check that each begin has a matching end.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

namespace testing_kv3t
{
    /** Counts the host's change gestures per parameter, as a host that records automation sees
        them. */
    struct GestureCounter : public juce::AudioProcessorListener
    {
        explicit GestureCounter (juce::AudioProcessor& p)
            : processor (p) { processor.addListener (this); }

        ~GestureCounter() override { processor.removeListener (this); }

        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { ++begun[(size_t) index]; }
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { ++ended[(size_t) index]; }

        juce::AudioProcessor& processor;
        /* Indices are used without checks, so only parameters 0 to 4 can be counted. */
        std::array<int, 5> begun {}, ended {};
    };
}

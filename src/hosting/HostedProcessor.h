#pragma once

#include "LinuxEventPump.h"
#include "processor.h"

//==============================================================================
/** A KV3TProcessor as a plug-in format that the project wraps itself runs it: with the
    framework up for as long as it lives, on one main input and output of a fixed channel
    count, prepared for the host's largest block, and processing the host's channels in place,
    with the host's bypass taking the latency-aligned dry path.
*/
class HostedProcessor
{
public:
    /** Without a stated maximum the processor is prepared for blocks of this size, and longer
        ones are processed in pieces; a stated maximum beyond the largest is treated alike. */
    static constexpr int defaultBlockSize = 4096;
    static constexpr int largestPreparedBlock = 16384;

    /** Mono for one channel, stereo for two. */
    explicit HostedProcessor (int numChannels);
    ~HostedProcessor();

    KV3TProcessor& getProcessor() noexcept { return *processor; }
    const KV3TProcessor& getProcessor() const noexcept { return *processor; }
    int getNumChannels() const noexcept { return numChannels; }

    /** Prepares for a sample rate and the largest block the host states (0 for none). */
    void prepare (double sampleRate, int maxBlockSize);
    void release();

    /** The latency the processor reports once prepared, in samples. */
    int getLatency() const { return processor->getLatencySamples(); }

    /** Processes the samples from start to start + numSamples of the host's channels: the
        inputs (copied into the outputs, unless they are the same buffers) into the outputs,
        or through the dry path while the host bypasses. Nothing happens while an output
        channel is missing. */
    void process (const float* const* inputs, float* const* outputs, int start, int numSamples, bool bypassed) noexcept;

private:
    FrameworkLifetime framework;
    std::unique_ptr<KV3TProcessor> processor;
    const int numChannels;
    juce::MidiBuffer noMidi;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HostedProcessor)
};

#include "HostedProcessor.h"

#include <algorithm>
#include <array>
#include <cstring>

HostedProcessor::HostedProcessor (int channels)
    : processor (std::make_unique<KV3TProcessor>())
    , numChannels (juce::jlimit (1, 2, channels))
{
    processor->setBusesLayout (KV3TProcessor::layoutFor (numChannels));
}

// The processor's parameter state runs a timer on the framework's message thread, which may be
// a thread of its own: the processor goes while that thread is held, never during a callback.
HostedProcessor::~HostedProcessor()
{
    const juce::MessageManagerLock messageThreadHeld;
    processor.reset();
}

void HostedProcessor::prepare (double sampleRate, int maxBlockSize)
{
    const auto blockSize = maxBlockSize > 0 ? juce::jmin (maxBlockSize, largestPreparedBlock) : defaultBlockSize;
    processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor->prepareToPlay (sampleRate, blockSize);
}

void HostedProcessor::release()
{
    processor->releaseResources();
}

void HostedProcessor::process (const float* const* inputs, float* const* outputs, int start, int numSamples, bool bypassed) noexcept
{
    std::array<float*, 2> channels {};

    for (int ch = 0; ch < numChannels; ++ch)
    {
        if (outputs[ch] == nullptr)
            return;

        channels[(size_t) ch] = outputs[ch] + start;

        // The processor works in place, on the output buffers.
        if (inputs[ch] != nullptr && inputs[ch] != outputs[ch])
            std::memmove (channels[(size_t) ch], inputs[ch] + start, (size_t) numSamples * sizeof (float));
    }

    juce::AudioBuffer<float> buffer (channels.data(), numChannels, numSamples);

    if (bypassed)
        processor->processBlockBypassed (buffer, noMidi);
    else
        processor->processBlock (buffer, noMidi);
}

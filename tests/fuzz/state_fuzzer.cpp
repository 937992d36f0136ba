// libFuzzer target: whatever bytes a host hands to setStateInformation, loading must not
// crash, hang or leave a parameter outside its range, and a state saved afterwards must
// load back to the same values.

#include "processor.h"

#include <cstdint>
#include <cstdlib>

namespace
{
    void requireLegalParameters (KV3TProcessor& processor)
    {
        for (auto* parameter : processor.getParameters())
        {
            const auto value = parameter->getValue();

            if (! (value >= 0.0f && value <= 1.0f))
                std::abort();
        }
    }
}

extern "C" int LLVMFuzzerInitialize (int*, char***);
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

// The framework stays initialised until the process ends, as in a host.
extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    juce::initialiseJuce_GUI();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size > (std::size_t) std::numeric_limits<int>::max())
        return 0;

    KV3TProcessor processor;
    processor.setStateInformation (data, (int) size);
    requireLegalParameters (processor);

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);

    KV3TProcessor reloaded;
    reloaded.setStateInformation (saved.getData(), (int) saved.getSize());

    for (int i = 0; i < processor.getParameters().size(); ++i)
        if (processor.getParameters()[i]->getValue() != reloaded.getParameters()[i]->getValue())
            std::abort();

    return 0;
}

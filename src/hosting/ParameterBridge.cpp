/*
 * Presents the processor's parameters to hosts by index, hashed id and plain value. Host values
 * enter through setFromHost, which holds a ScopedHostChange while notifying so that
 * isApplyingHostValue lets listeners tell them from the user's. applyIfChanged filters out resent
 * values first.
 */
#include "ParameterBridge.h"

#include <cmath>
#include <limits>

namespace
{
    // How many of the host's changes the message thread is applying just now. Only the message
    // thread counts them (a thread_local would cost the audio thread an allocation when it
    // first touched it, in a module that a host loads at run time).
    int hostChangesOnMessageThread = 0;

    bool isMessageThread() noexcept
    {
        const auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
        return messageManager != nullptr && messageManager->isThisTheMessageThread();
    }
}

ParameterBridge::ParameterBridge (KV3TProcessor& p)
    : processor (p)
{
    for (size_t i = 0; i < numParameters; ++i)
        parameters[i] = processor.apvts.getParameter (definition (i).id);

    // NaN equals nothing, so each parameter's first value in applyIfChanged is applied unless
    // resync set one.
    given.fill (std::numeric_limits<float>::quiet_NaN());
}

size_t ParameterBridge::indexOf (const Parameters::Definition& wanted) noexcept
{
    for (size_t i = 0; i < numParameters; ++i)
        if (Parameters::all[i] == &wanted)
            return i;

    jassertfalse;
    return 0;
}

std::uint32_t ParameterBridge::hostId (size_t index) noexcept
{
    std::uint32_t hash = 0;

    // Folds each identifier byte in as hash * 31 + byte, wrapping at 32 bits; the mask clears the
    // sign bit.
    for (const auto* c = definition (index).id; *c != 0; ++c)
        hash = hash * 31u + (std::uint32_t) (unsigned char) *c;

    return hash & 0x7fffffffu;
}

float ParameterBridge::plainValue (size_t index) const noexcept
{
    return parameters[index]->convertFrom0to1 (parameters[index]->getValue());
}

void ParameterBridge::setFromHost (size_t index, float plainValue) noexcept
{
    if (! std::isfinite (plainValue))
        return;

    auto& p = *parameters[index];
    const auto normalised = p.convertTo0to1 (plainValue);

    // An unchanged value returns early, so no notification reaches listeners.
    if (normalised == p.getValue())
        return;

    // Listeners called synchronously from here on the message thread see isApplyingHostValue true.
    const ScopedHostChange fromHost;
    p.setValueNotifyingHost (normalised);
}

void ParameterBridge::applyIfChanged (size_t index, float plainValue) noexcept
{
    if (! std::isfinite (plainValue) || plainValue == given[index])
        return;

    given[index] = plainValue;
    setFromHost (index, plainValue);
}

void ParameterBridge::setModulation (size_t index, float amount) noexcept
{
    // Non-finite amounts become 0, which ends modulation.
    if (isModulatable (index))
        processor.setModulation (definition (index), std::isfinite (amount) ? amount : 0.0f);
}

bool ParameterBridge::isApplyingHostValue() noexcept
{
    return isMessageThread() && hostChangesOnMessageThread > 0;
}

// The thread is recorded at construction, so the destructor decrements only if the constructor
// incremented.
ParameterBridge::ScopedHostChange::ScopedHostChange() noexcept
    : onMessageThread (isMessageThread())
{
    if (onMessageThread)
        ++hostChangesOnMessageThread;
}

ParameterBridge::ScopedHostChange::~ScopedHostChange()
{
    if (onMessageThread)
        --hostChangesOnMessageThread;
}

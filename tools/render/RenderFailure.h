#pragma once

#include <juce_core/juce_core.h>

namespace kv3tRender
{
    /** kv3t-render's exit statuses. */
    enum ExitCode
    {
        success = 0,
        badArguments = 2,
        badInput = 3,
        badOutput = 4,
        badState = 5,
        interrupted = 130
    };

    /** Thrown by any part of a run that cannot go on: the run ends with the status and the
        message, and leaves no file behind. */
    struct Failure
    {
        ExitCode code;
        juce::String message;
    };
}

#pragma once

#include "RenderFailure.h"

#include <csignal>

/** kv3t-render's work: reading the arguments, opening and checking the input, processing it
    through KV-3T as a host bounces a track, and writing the results. The program's main()
    and the fuzzer of its input path both run it.
*/
namespace kv3tRender
{
    /** Runs kv3t-render with its command-line arguments (without the program's name) and
        returns its exit status; messages go to stdout and stderr. */
    int run (const juce::StringArray& args);

    /** Set by a signal handler to the signal that asks the run to stop: it stops at the next
        block, removes its temporary files and returns `interrupted`. */
    extern volatile std::sig_atomic_t interruptSignal;
}

#pragma once

#include "LockFreeQueue.h"

//==============================================================================
/** The user's changes of the parameters, with their gestures, on their way from the message
    thread to a host that takes them as events from the audio thread or its flush calls
    (CLAP): without locks or allocation on either side.
*/
struct OutgoingChange
{
    enum class Kind
    {
        gestureBegin,
        value,
        gestureEnd
    };

    Kind kind = Kind::value;
    size_t index = 0;        // of the parameter, in the host's order
    float plainValue = 0.0f; // of a value
};

using OutgoingChanges = LockFreeQueue<OutgoingChange, 256>;

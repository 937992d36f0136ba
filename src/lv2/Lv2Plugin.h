#pragma once

#include "processor.h"

#include <lv2/core/lv2.h>

/** KV-3T as LV2 plug-ins: a KV3TProcessor behind plain LV2 ports (Lv2Ports). The host sets
    the five controls as control ports, bypasses through lv2:enabled and reads the latency
    from lv2:latency; the state is the processor's saved-state blob.
*/
namespace Lv2Plugin
{
    /** The descriptors of the stereo (0) and the mono (1) plug-in; nullptr past them. */
    const LV2_Descriptor* descriptor (std::uint32_t index);

    /** The processor of a running instance, which the editor works on in the same process
        (instance-access). */
    KV3TProcessor& processorOf (LV2_Handle instance);
}

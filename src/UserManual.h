#pragma once

#include <juce_core/juce_core.h>

/** Where the user's manual, manual.html, was installed: by the Debian package under
    /usr/share/doc/kv3t, by the portable archive under ~/.local or /usr/local, by the Windows
    installer in the program folder, or beside the programs in the Windows zip.
*/
namespace UserManual
{
    constexpr const char* fileName = "manual.html";

    /** The places looked in, in order. */
    juce::Array<juce::File> candidates();

    /** The first of them that exists, or none. */
    juce::File find();
}

#pragma once

/** The benchmark program run with this argument opens one editor, prints the time from the
    request to the first frame on the screen in milliseconds, and ends: a first opening, in a
    process of its own. */
inline constexpr const char* firstOpeningArgument = "--open-editor-once";

int openEditorOnceAndReport();

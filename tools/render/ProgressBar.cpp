/*
 * Draws a text progress bar on standard error, but only when it is enabled and standard error is a
 * terminal. It is redrawn only when the whole percentage changes.
 */
#include "ProgressBar.h"

#include <juce_core/juce_core.h>

#include <cstdio>
#include <string>

#include <unistd.h>

namespace
{
    constexpr int barWidth = 40;
}

kv3tRender::ProgressBar::ProgressBar (bool enabled)
    : show (enabled && isatty (STDERR_FILENO) != 0)
{
}

void kv3tRender::ProgressBar::update (double proportion)
{
    // The percentage is truncated and clamped: 0.999 gives 99, and 1.5 gives 100.
    const auto percent = juce::jlimit (0, 100, (int) (proportion * 100.0));

    if (! show || percent == lastPercent)
        return;

    lastPercent = percent;
    // At 40 characters, 55% fills 22 with '#'.
    const auto filled = (size_t) (percent * barWidth / 100);
    // The carriage return moves back to the line's start, so each draw overwrites the last one.
    std::fprintf (stderr, "\r  [%s%s] %3d%%", std::string (filled, '#').c_str(), std::string ((size_t) barWidth - filled, '.').c_str(), percent);
    std::fflush (stderr);
}

void kv3tRender::ProgressBar::finish()
{
    if (show)
        std::fprintf (stderr, "\n");
}

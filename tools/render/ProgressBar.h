#pragma once

namespace kv3tRender
{
    /** A bar of 40 characters and a percentage, redrawn in place on standard error when it is
        a terminal and the percentage changes; nothing otherwise. */
    class ProgressBar
    {
    public:
        explicit ProgressBar (bool enabled);

        /** Shows how far the run is, from 0 to 1. */
        void update (double proportion);

        /** Ends the bar's line. */
        void finish();

    private:
        const bool show;
        int lastPercent = -1;
    };
}

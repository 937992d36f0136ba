// The Windows programs as a user runs them: kv3t-render.exe on the demo clip, compared with what
// the Linux renderer made of it, and on a file that is not there; the standalone application
// started, shown and closed.

#include "../helpers/snapshot_reference.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <windows.h>

namespace
{
    // The result of one renderer run: everything it printed, and its exit code, or -1 when it
    // could not be started or did not finish in time.
    struct Run
    {
        int exitCode = -1;
        juce::String output;
    };

    // Runs the renderer executable with the given arguments and collects standard output and
    // standard error together.
    Run runRenderer (const juce::StringArray& arguments)
    {
        juce::ChildProcess renderer;
        juce::StringArray command { KV3T_RENDER_EXE };
        command.addArray (arguments);

        if (! renderer.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
            return {};

        Run run;
        run.output = renderer.readAllProcessOutput();
        // Waits up to 60 s once the output has been read; a process still running after that
        // reports -1.
        run.exitCode = renderer.waitForProcessToFinish (60000) ? (int) renderer.getExitCode() : -1;
        return run;
    }

    std::unique_ptr<juce::AudioFormatReader> openWav (const juce::File& file)
    {
        // The reader takes over the stream; a file that does not read as WAV yields null.
        return std::unique_ptr<juce::AudioFormatReader> (juce::WavAudioFormat().createReaderFor (file.createInputStream().release(), true));
    }
}

// Renders the demo clip quietly and compares it with the reference render frame by frame. The two
// must have the same channels, length, rate and sample size, and every sample must lie within
// 1e-6.
TEST (WindowsRenderer, RendersTheDemoClipAsTheLinuxRendererDoes)
{
    const juce::TemporaryFile output (".wav");
    const auto run = runRenderer ({ KV3T_DEMO_CLIP, output.getFile().getFullPathName(), "--quiet" });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    auto rendered = openWav (output.getFile());
    auto expected = openWav (juce::File (KV3T_REFERENCE_DIR).getChildFile ("demo-rendered.wav"));
    ASSERT_NE (rendered, nullptr);
    ASSERT_NE (expected, nullptr) << "no reference render: the Linux build makes it";
    ASSERT_EQ (rendered->numChannels, expected->numChannels);
    ASSERT_EQ (rendered->lengthInSamples, expected->lengthInSamples);
    EXPECT_EQ (rendered->sampleRate, expected->sampleRate);
    EXPECT_EQ (rendered->bitsPerSample, expected->bitsPerSample);

    // Both files are read whole into float buffers of one shape, which the channel and length
    // checks above make possible.
    const auto channels = (int) rendered->numChannels, length = (int) rendered->lengthInSamples;
    juce::AudioBuffer<float> ours (channels, length), theirs (channels, length);
    ASSERT_TRUE (rendered->read (&ours, 0, length, 0, true, true));
    ASSERT_TRUE (expected->read (&theirs, 0, length, 0, true, true));

    float largestDifference = 0.0f;

    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < length; ++i)
            largestDifference = std::max (largestDifference, std::abs (ours.getSample (ch, i) - theirs.getSample (ch, i)));

    EXPECT_LE (largestDifference, 1.0e-6f);
    // Printed so that the test log shows how close the two renders came, even when they are within
    // tolerance.
    std::printf ("largest difference from the Linux render: %g\n", (double) largestDifference);
}

// A missing input must give exit code 3, name the file in the output, and leave nothing at the
// output path.
TEST (WindowsRenderer, RefusesAMissingFileAndWritesNothing)
{
    const juce::TemporaryFile output (".wav");
    const auto missing = juce::File (KV3T_DEMO_CLIP).getSiblingFile ("not-there.wav");
    const auto run = runRenderer ({ missing.getFullPathName(), output.getFile().getFullPathName() });

    EXPECT_EQ (run.exitCode, 3) << run.output;
    EXPECT_TRUE (run.output.contains ("not-there.wav")) << run.output;
    EXPECT_FALSE (output.getFile().exists());
}

// Starts the standalone application, waits for its window, and checks that it keeps running. It
// then closes the window and expects the process to exit cleanly.
TEST (WindowsStandalone, StartsShowsItsWindowAndQuitsWhenClosed)
{
    juce::ChildProcess app;
    ASSERT_TRUE (app.start (KV3T_STANDALONE_EXE, 0));

    // Its main window, titled with the product's name, once shown.
    HWND window = nullptr;

    // Polls every 100 ms, for up to 30 s, for a visible top-level window titled KV-3T, and gives
    // up early if the process has already ended.
    for (int waited = 0; waited < 30000 && window == nullptr && app.isRunning(); waited += 100)
    {
        juce::Thread::sleep (100);

        if (auto* found = FindWindowW (nullptr, L"KV-3T"); found != nullptr && IsWindowVisible (found))
            window = found;
    }

    ASSERT_NE (window, nullptr) << (app.isRunning() ? "no window shown" : "the application ended by itself");
    // One more second shows that the application did not quit just after showing its window.
    juce::Thread::sleep (1000);
    ASSERT_TRUE (app.isRunning()) << "the application ended by itself";

    // Closing the window quits the application, cleanly.
    PostMessageW (window, WM_CLOSE, 0, 0);
    // Allows up to 20 s for the process to end after WM_CLOSE, and requires exit code 0.
    ASSERT_TRUE (app.waitForProcessToFinish (20000));
    EXPECT_EQ (app.getExitCode(), 0u);
}

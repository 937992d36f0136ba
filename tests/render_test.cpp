// kv3t-render, run as a user runs it: alignment, equality with the processor, formats,
// every error path, and no partial output after a failure.

#include "helpers/preset_files.h"
#include "helpers/state_blobs.h"
#include "presets/FactoryPresets.h"
#include "helpers/test_helpers.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <functional>

using namespace testing_kv3t;

namespace
{
    // Runs the kv3t-render executable as a child process, with the files for each test in a fresh
    // temporary folder. It checks the exit status, the printed output and the files left behind.
    // Helpers write inputs through the audio framework's WAV and AIFF writers, read results back
    // and build repeatable programme material; some tests then damage chosen header fields in the
    // written bytes. Exit statuses group the failures: 2 for bad arguments, 3 for unreadable
    // input, 4 for unwritable output and 5 for a rejected state or preset.
    struct Result
    {
        int exitCode;
        juce::String output;
    };

    // Each test gets its own folder, created at a temporary file's path in SetUp and deleted with
    // all its contents in TearDown.
    struct Renderer : public ::testing::Test
    {
        juce::TemporaryFile tempDir;
        juce::File dir;

        void SetUp() override
        {
            dir = tempDir.getFile();
            // An assertion in SetUp stops the test before it uses a folder that does not exist.
            ASSERT_TRUE (dir.createDirectory());
        }

        void TearDown() override { dir.deleteRecursively(); }

        juce::File file (const char* name) const { return dir.getChildFile (name); }

        Result render (const juce::StringArray& args) const
        {
            juce::ChildProcess process;
            // The executable's path comes first, then the arguments exactly as given.
            juce::StringArray command { KV3T_RENDER_EXE };
            command.addArray (args);
            EXPECT_TRUE (process.start (command));
            // Collects everything the child prints, which by default means both stdout and stderr,
            // then waits at most 60 s for it to exit.
            const auto output = process.readAllProcessOutput();
            process.waitForProcessToFinish (60000);
            return { (int) process.getExitCode(), output };
        }

        /** The names in the directory, to see that nothing was left behind. */
        juce::StringArray contents() const
        {
            juce::StringArray names;

            // Non-recursive, so only the names at the top level, files and folders alike.
            for (const auto& entry : juce::RangedDirectoryIterator (dir, false, "*", juce::File::findFilesAndDirectories))
                names.add (entry.getFile().getFileName());

            // Sorted, so two listings compare equal whatever order the file system returns.
            names.sort (false);
            return names;
        }
    };

    void writeAudio (const juce::File& target, const juce::AudioBuffer<float>& audio, double rate, int bits, juce::AudioFormat&& format)
    {
        // FileOutputStream appends to an existing file, so the old file is removed first.
        target.deleteFile();
        auto stream = std::make_unique<juce::FileOutputStream> (target);
        // The writer takes ownership of the stream only if it is created; if creation fails, the
        // unique_ptr still deletes the stream.
        std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (stream.get(), rate, (unsigned int) audio.getNumChannels(), bits, {}, 0));
        ASSERT_NE (writer, nullptr);
        // Ownership now lies with the writer, which closes the file when it is destroyed at the
        // end of this function.
        stream.release();
        writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    }

    void writeWav (const juce::File& target, const juce::AudioBuffer<float>& audio, double rate, int bits = 32)
    {
        writeAudio (target, audio, rate, bits, juce::WavAudioFormat());
    }

    struct Audio
    {
        juce::AudioBuffer<float> buffer;
        double rate = 0.0;
        int bits = 0;
    };

    Audio readAudio (const juce::File& source)
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (source));

        // An unreadable file gives an empty Audio: no channels, a rate of 0 and 0 bits.
        if (reader == nullptr)
            return {};

        Audio audio { juce::AudioBuffer<float> ((int) reader->numChannels, (int) reader->lengthInSamples), reader->sampleRate, (int) reader->bitsPerSample };
        reader->read (&audio.buffer, 0, audio.buffer.getNumSamples(), 0, true, true);
        return audio;
    }

    juce::AudioBuffer<float> programme (int channels, int numSamples)
    {
        juce::AudioBuffer<float> audio (channels, numSamples);
        juce::Random random (9);

        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < numSamples; ++i)
                audio.setSample (ch, i, (float) (0.8 * std::abs (std::sin (0.0004 * i))) * (random.nextFloat() * 2.0f - 1.0f));

        return audio;
    }
}

// A short click comes out at the sample it went in at.
TEST_F (Renderer, OutputLinesUpWithTheInput)
{
    juce::AudioBuffer<float> click (1, 4000);
    click.clear();

    // A five-sample raised-cosine click of 0.025, 0.075, 0.1, 0.075 and 0.025, so its peak lies at
    // sample 1002.
    for (int k = 0; k < 5; ++k)
        click.setSample (0, 1000 + k, 0.05f * (1.0f - std::cos ((float) (k + 1) * juce::MathConstants<float>::pi / 3.0f)));

    writeWav (file ("click.wav"), click, 48000.0);
    // With Peak Reduction at 0, the largest output sample must sit exactly where the input's did,
    // and the file must keep its 4000 samples.
    const auto result = render ({ file ("click.wav").getFullPathName(), file ("out.wav").getFullPathName(), "--peak-reduction", "0", "--quiet" });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    const auto out = readAudio (file ("out.wav"));
    ASSERT_EQ (out.buffer.getNumSamples(), 4000);
    const auto* samples = out.buffer.getReadPointer (0);
    EXPECT_EQ (std::max_element (samples, samples + 4000) - samples, 1002);
}

// The file comes out exactly as the processor itself makes it in host blocks, the latency
// taken off the front and the tail flushed.
TEST_F (Renderer, OutputEqualsTheProcessorsInHostBlocks)
{
    constexpr double rate = 44100.0;
    constexpr int block = 256;
    // 1.5 s of stereo audio at 44100 Hz.
    const auto input = programme (2, 66150);
    writeWav (file ("in.wav"), input, rate);

    const auto result = render ({ file ("in.wav").getFullPathName(), file ("out.wav").getFullPathName(), "--gain", "60", "--peak-reduction", "70", "--mode", "limit", "--block", juce::String (block), "--quiet" });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    EXPECT_TRUE (result.output.contains ("gain reduction: maximum"));

    KV3TProcessor processor;
    setParameter (processor, Parameters::gain.id, 60.0f);
    setParameter (processor, Parameters::peakReduction.id, 70.0f);
    // Mode 1.0 is the second choice, Limit, which is what --mode limit selects.
    setParameter (processor, Parameters::mode.id, 1.0f);
    prepare (processor, rate, block);
    const auto latency = processor.getLatencySamples();
    // The processor keeps running on zeros for the latency's length past the end of the input, so
    // the flushed tail is included. Output sample i is then compared with direct sample i +
    // latency.
    const auto direct = run (
        processor,
        [&] (int ch, long long n) { return n < input.getNumSamples() ? input.getSample (ch, (int) n) : 0.0f; },
        input.getNumSamples() + latency,
        block,
        2);

    const auto out = readAudio (file ("out.wav"));
    ASSERT_EQ (out.buffer.getNumSamples(), input.getNumSamples());

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < input.getNumSamples(); ++i)
            ASSERT_EQ (out.buffer.getSample (ch, i), direct[(size_t) ch][(size_t) (i + latency)]) << "channel " << ch << ", sample " << i;
}

TEST_F (Renderer, KeepsTheInputsRateAndSampleFormat)
{
    struct Case
    {
        const char* in;
        const char* out;
        double rate;
        int bits;
        int channels;
    };

    // A 24-bit stereo WAV at 96 kHz, a 16-bit mono WAV at 22050 Hz and a 24-bit AIFF at 48 kHz.
    // Each output must keep the rate, bit depth, channel count and length.
    for (const auto& c : { Case { "a.wav", "a-out.wav", 96000.0, 24, 2 }, Case { "b.wav", "b-out.wav", 22050.0, 16, 1 }, Case { "c.aiff", "c-out.aiff", 48000.0, 24, 2 } })
    {
        SCOPED_TRACE (c.in);
        const auto input = programme (c.channels, 9000);

        if (juce::String (c.in).endsWith (".aiff"))
            writeAudio (file (c.in), input, c.rate, c.bits, juce::AiffAudioFormat());
        else
            writeWav (file (c.in), input, c.rate, c.bits);

        const auto result = render ({ file (c.in).getFullPathName(), file (c.out).getFullPathName(), "--quiet" });
        ASSERT_EQ (result.exitCode, 0) << result.output;

        const auto out = readAudio (file (c.out));
        EXPECT_EQ (out.rate, c.rate);
        EXPECT_EQ (out.bits, c.bits);
        EXPECT_EQ (out.buffer.getNumChannels(), c.channels);
        EXPECT_EQ (out.buffer.getNumSamples(), 9000);
    }
}

TEST_F (Renderer, SavedStateReproducesTheSettings)
{
    writeWav (file ("in.wav"), programme (2, 20000), 48000.0);
    const auto in = file ("in.wav").getFullPathName();

    // A state saved with Gain 30 and Limit must give a byte-identical file when a second run loads
    // it.
    ASSERT_EQ (render ({ in, file ("a.wav").getFullPathName(), "--gain", "30", "--mode", "limit", "--save-state", file ("s.state").getFullPathName(), "--quiet" }).exitCode, 0);
    ASSERT_EQ (render ({ in, file ("b.wav").getFullPathName(), "--state", file ("s.state").getFullPathName(), "--quiet" }).exitCode, 0);
    EXPECT_TRUE (file ("a.wav").hasIdenticalContentTo (file ("b.wav")));

    // A run with default settings gives a different file, so the match above comes from the loaded
    // settings.
    ASSERT_EQ (render ({ in, file ("c.wav").getFullPathName(), "--quiet" }).exitCode, 0);
    EXPECT_FALSE (file ("a.wav").hasIdenticalContentTo (file ("c.wav")));
}

// A factory preset by name or as its VST3 preset file starts the run from its values, which the
// options given beside it override; --list-presets names them all.
TEST_F (Renderer, StartsFromAPreset)
{
    writeWav (file ("in.wav"), programme (2, 20000), 48000.0);
    const auto in = file ("in.wav").getFullPathName();
    const auto presetFile = juce::File (KV3T_PRESETS_DIR).getChildFile ("Spoken Voice.vstpreset").getFullPathName();

    // Gain 66 and Peak Reduction 55 are the values the Spoken Voice preset is expected to hold.
    // The preset must give the same bytes whether it is named in lowercase or given as its file.
    ASSERT_EQ (render ({ in, file ("values.wav").getFullPathName(), "--gain", "66", "--peak-reduction", "55", "--quiet" }).exitCode, 0);
    ASSERT_EQ (render ({ in, file ("name.wav").getFullPathName(), "--preset", "spoken voice", "--quiet" }).exitCode, 0);
    ASSERT_EQ (render ({ in, file ("file.wav").getFullPathName(), "--preset", presetFile, "--quiet" }).exitCode, 0);
    EXPECT_TRUE (file ("values.wav").hasIdenticalContentTo (file ("name.wav")));
    EXPECT_TRUE (file ("values.wav").hasIdenticalContentTo (file ("file.wav")));

    // An option given next to a preset overrides only that value: the preset plus --mode limit
    // equals the explicit values plus --mode limit.
    ASSERT_EQ (render ({ in, file ("override.wav").getFullPathName(), "--preset", "Spoken Voice", "--mode", "limit", "--quiet" }).exitCode, 0);
    ASSERT_EQ (render ({ in, file ("limit.wav").getFullPathName(), "--gain", "66", "--peak-reduction", "55", "--mode", "limit", "--quiet" }).exitCode, 0);
    EXPECT_TRUE (file ("override.wav").hasIdenticalContentTo (file ("limit.wav")));

    const auto listed = render ({ "--list-presets" });
    EXPECT_EQ (listed.exitCode, 0);

    // Every factory preset's name must appear in the listing.
    for (const auto& preset : FactoryPresets::all())
        EXPECT_TRUE (listed.output.contains (preset.name)) << preset.name;
}

// A preset file from anywhere, damaged or hostile, is refused with a clear error, before it
// changes anything, and nothing is written; so is a name no factory preset has.
TEST_F (Renderer, RefusesDamagedPresets)
{
    juce::AudioBuffer<float> audio (1, 64);
    audio.clear();
    writeWav (file ("in.wav"), audio, 48000.0);
    const auto in = file ("in.wav").getFullPathName(), out = file ("out.wav").getFullPathName();

    juce::MemoryBlock good;
    // A real factory preset file is the starting point that damagedPresets alters.
    ASSERT_TRUE (juce::File (KV3T_PRESETS_DIR).getChildFile ("Drum Bus.vstpreset").loadFileAsData (good));

    for (const auto& [name, bytes] : damagedPresets (good))
    {
        SCOPED_TRACE (name);
        const auto preset = file ("damaged.vstpreset");
        ASSERT_TRUE (writeFileBytes (preset, bytes));

        const auto result = render ({ in, out, "--preset", preset.getFullPathName(), "--quiet" });
        // Status 5 and a message naming the file. The folder still holds only the damaged preset
        // and the input, so no output was started.
        EXPECT_EQ (result.exitCode, 5) << result.output;
        EXPECT_TRUE (result.output.contains (preset.getFullPathName() + " is not a KV-3T preset: ")) << result.output;
        EXPECT_EQ (contents(), juce::StringArray ({ "damaged.vstpreset", "in.wav" }));
    }

    const auto unknown = render ({ in, out, "--preset", "Loudness War" });
    EXPECT_EQ (unknown.exitCode, 5);
    EXPECT_TRUE (unknown.output.contains ("no factory preset is called \"Loudness War\"")) << unknown.output;

    // Giving both --preset and --state is an argument error, status 2.
    EXPECT_EQ (render ({ in, out, "--preset", "Drum Bus", "--state", in }).exitCode, 2);
}

TEST_F (Renderer, PlotsLevelsAndReduction)
{
    writeWav (file ("in.wav"), programme (2, 48000), 48000.0);
    const auto result = render ({ file ("in.wav").getFullPathName(), file ("out.wav").getFullPathName(), "--plot", file ("plot.png").getFullPathName(), "--quiet" });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    const auto plot = juce::ImageFileFormat::loadFrom (file ("plot.png"));
    EXPECT_EQ (plot.getWidth(), 1200);
    EXPECT_EQ (plot.getHeight(), 520);
}

// Every failure says what went wrong, ends with its own status and leaves nothing behind.
TEST_F (Renderer, FailsClearlyAndLeavesNoPartialOutput)
{
    writeWav (file ("in.wav"), programme (2, 30000), 48000.0);
    writeWav (file ("surround.wav"), programme (6, 1000), 48000.0);
    // A text file with an audio extension and a text file passed as a state, for the "not audio"
    // and "not a state" cases.
    file ("text.wav").replaceWithText ("not audio");
    file ("not.state").replaceWithText ("not a state");
    // Taken once. Every case must leave exactly this listing, including the plot failure that
    // comes after rendering, so a leftover out.wav fails the case.
    const auto before = contents();

    const auto in = file ("in.wav").getFullPathName();
    const auto out = file ("out.wav").getFullPathName();

    struct Case
    {
        const char* name;
        juce::StringArray args;
        int exitCode;
        const char* message;
    };

    // The equals-sign case shows that --option=value is parsed and that its value is checked just
    // as a separate value would be.
    const Case cases[] = {
        { "no arguments", {}, 2, "usage" },
        { "one file", { in }, 2, "expected an input and an output file" },
        { "missing input", { file ("missing.wav").getFullPathName(), out }, 3, "no such file" },
        { "not audio", { file ("text.wav").getFullPathName(), out }, 3, "not an audio file" },
        { "six channels", { file ("surround.wav").getFullPathName(), out }, 3, "6 channels" },
        { "unknown output type", { in, file ("out.mp3").getFullPathName() }, 4, "cannot write \".mp3\" files" },
        { "output folder missing", { in, file ("no-such-folder/out.wav").getFullPathName() }, 4, "cannot write to" },
        { "gain not a number", { in, out, "--gain", "loud" }, 2, "--gain expects a number from 0 to 100" },
        { "gain out of range", { in, out, "--gain", "150" }, 2, "--gain expects a number from 0 to 100" },
        { "peak reduction negative", { in, out, "--peak-reduction", "-1" }, 2, "--peak-reduction expects a number" },
        { "unknown mode", { in, out, "--mode", "squash" }, 2, "--mode expects limit or compress" },
        { "unknown power", { in, out, "--power", "maybe" }, 2, "--power expects on or off" },
        { "block of 0", { in, out, "--block", "0" }, 2, "--block expects a whole number" },
        { "option without value", { in, out, "--gain" }, 2, "--gain needs a value" },
        { "value after an equals sign", { in, out, "--peak-reduction=101" }, 2, "--peak-reduction expects a number from 0 to 100, not \"101\"" },
        { "unknown option", { in, out, "--wet", "50" }, 2, "unknown option --wet" },
        { "missing state", { in, out, "--state", file ("missing.state").getFullPathName() }, 5, "cannot read the state file" },
        { "not a state", { in, out, "--state", file ("not.state").getFullPathName() }, 5, "is not a saved KV-3T state" },
        { "plot unwritable after rendering", { in, out, "--plot", file ("no-such-folder/plot.png").getFullPathName() }, 4, "cannot write the plot" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto result = render (c.args);
        EXPECT_EQ (result.exitCode, c.exitCode) << result.output;
        EXPECT_TRUE (result.output.contains (c.message)) << result.output;
        EXPECT_EQ (contents(), before);
    }
}

// A state file goes through the plug-in's own checks: whatever the plug-in would refuse, the
// renderer refuses with a clear error, before its framework's XML parser sees it (a deeply
// nested document crashed it, an entity expansion was ignored while the run reported success).
TEST_F (Renderer, RefusesEveryStateThePlugInRefuses)
{
    juce::AudioBuffer<float> audio (1, 64);
    audio.clear();
    writeWav (file ("in.wav"), audio, 48000.0);
    const auto in = file ("in.wav").getFullPathName(), out = file ("out.wav").getFullPathName();

    for (const auto& damaged : damagedStates())
    {
        SCOPED_TRACE (damaged.name);
        const auto state = file ("damaged.state");
        state.deleteFile();
        // Removed first because FileOutputStream appends; the write must also succeed when the
        // bytes are empty.
        ASSERT_TRUE (juce::FileOutputStream (state).write (damaged.bytes.data(), damaged.bytes.size())); // also when empty

        const auto result = render ({ in, out, "--state", state.getFullPathName(), "--quiet" });
        EXPECT_EQ (result.exitCode, 5) << result.output;
        EXPECT_TRUE (result.output.contains (state.getFullPathName() + " is not a saved KV-3T state")) << result.output;
        // Only the damaged state and the input remain.
        EXPECT_EQ (contents(), juce::StringArray ({ "damaged.state", "in.wav" }));
    }
}

// A header that claims more audio than the file holds, from a damaged length field or a cut-off
// recording: the output ends where the input's audio really ends, and the renderer says so.
TEST_F (Renderer, TruncatedInputIsProcessedToItsRealEnd)
{
    constexpr int frames = 12000;
    const auto input = programme (2, frames);

    struct Case
    {
        const char* name;
        const char* fileName;
        std::function<void (juce::MemoryBlock&)> damage;
        int framesHeld;
    };

    // Where a chunk starts: its four-letter ID, then its length.
    const auto chunkAt = [] (const juce::MemoryBlock& data, const char* id) {
        const auto* bytes = static_cast<const char*> (data.getData());
        const auto* end = bytes + data.getSize();
        const auto* found = std::search (bytes, end, id, id + 4);
        EXPECT_NE (found, end) << id;
        return (size_t) (found - bytes);
    };
    // Returns a damage function that overwrites 4 bytes at the given offset from the chunk's
    // start, in the format's byte order: little-endian for WAV, big-endian for AIFF.
    const auto setField = [&] (const char* chunk, size_t offset, bool bigEndian, juce::uint32 value) {
        return [=] (juce::MemoryBlock& data) {
            const auto stored = bigEndian ? juce::ByteOrder::swapIfLittleEndian (value) : juce::ByteOrder::swapIfBigEndian (value);
            data.copyFrom (&stored, (int) (chunkAt (data, chunk) + offset), 4);
        };
    };
    const auto cutAfterFrames = [&] (int framesKept, int extraBytes) {
        // Keeps the data chunk's 8 header bytes, plus framesKept frames of 4 bytes each (16-bit
        // stereo), plus extraBytes. For 5000 frames and 3 extra bytes that is 20003 bytes of
        // audio, the last 3 of them a partial frame.
        return [=] (juce::MemoryBlock& data) { data.setSize (chunkAt (data, "data") + 8 + (size_t) (framesKept * 2 * 2 + extraBytes)); };
    };

    // Offset 4 in a WAV data chunk is its length field. Offset 10 in an AIFF COMM chunk is its
    // frame count, after the 8-byte header and the 2-byte channel count. Damaged lengths keep all
    // 12000 frames; cut files keep only what remains.
    const Case cases[] = {
        { "WAV, damaged data length", "damaged.wav", setField ("data", 4, false, 0x7ffffff0u), frames },
        { "WAV, cut off in the middle of a frame", "cut.wav", cutAfterFrames (5000, 3), 5000 },
        { "WAV, cut off after the header", "empty.wav", cutAfterFrames (0, 0), 0 },
        { "AIFF, damaged frame count", "damaged.aiff", setField ("COMM", 10, true, 0x7ffffff0u), frames },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto target = file (c.fileName);

        if (target.hasFileExtension ("wav"))
            writeWav (target, input, 48000.0, 16);
        else
            writeAudio (target, input, 48000.0, 16, juce::AiffAudioFormat());

        juce::MemoryBlock data;
        ASSERT_TRUE (target.loadFileAsData (data));
        c.damage (data);
        // The damaged bytes replace the file written above.
        ASSERT_TRUE (target.replaceWithData (data.getData(), data.getSize()));

        const auto output = file ("out.wav");
        const auto result = render ({ target.getFullPathName(), output.getFullPathName(), "--quiet" });
        ASSERT_EQ (result.exitCode, 0) << result.output;
        // The run succeeds, yet its output reports the truncation.
        EXPECT_TRUE (result.output.contains ("is truncated")) << result.output;
        EXPECT_EQ (readAudio (output).buffer.getNumSamples(), c.framesHeld);
        // Removed so the next case starts without this output.
        output.deleteFile();
    }
}

// Ctrl-C or SIGTERM in the middle of a run: the temporary file goes, and the program ends by
// the signal, as the shell expects.
TEST_F (Renderer, InterruptedRunLeavesNothingAndEndsByTheSignal)
{
    // Two minutes of audio in blocks of one sample: seconds of work, stopped long before its end.
    writeWav (file ("long.wav"), programme (1, 48000 * 120), 48000.0, 16);
    const auto before = contents();

    for (const auto signal : { SIGINT, SIGTERM })
    {
        SCOPED_TRACE (strsignal (signal));
        // Built before fork, so the child only calls execv and _exit on strings that are already
        // prepared.
        const std::string exe = KV3T_RENDER_EXE, in = file ("long.wav").getFullPathName().toStdString(), out = file ("out.wav").getFullPathName().toStdString();
        const char* argv[] = { exe.c_str(), in.c_str(), out.c_str(), "--block", "1", "--quiet", nullptr };

        const auto child = fork();
        ASSERT_GE (child, 0);

        if (child == 0)
        {
            // In the child, stdout is discarded; status 126 marks a failed redirect and 127 a
            // failed exec.
            if (freopen ("/dev/null", "w", stdout) == nullptr)
                _exit (126);
            execv (exe.c_str(), const_cast<char* const*> (argv));
            _exit (127);
        }

        // Stopped once it has started writing its temporary file.
        const auto writing = [&] {
            // Matches any file whose name starts with out; a non-empty one means writing has
            // begun.
            for (const auto& entry : juce::RangedDirectoryIterator (dir, false, "out*"))
                if (entry.getFileSize() > 0)
                    return true;

            return false;
        };

        // Polls every 10 ms for up to about 10 s.
        for (int i = 0; i < 1000 && ! writing(); ++i)
            juce::Thread::sleep (10);

        EXPECT_TRUE (writing());
        kill (child, signal);

        int status = 0;
        ASSERT_EQ (waitpid (child, &status, 0), child);
        // The child must have been ended by the signal itself, not have exited with a status, and
        // by the very signal that was sent.
        EXPECT_TRUE (WIFSIGNALED (status)) << "exit status " << WEXITSTATUS (status);
        EXPECT_EQ (WTERMSIG (status), signal);
        EXPECT_EQ (contents(), before);
    }
}

// Headers that would make the framework's readers misbehave are refused before those read
// them: a metadata chunk that claims more than the file holds (the reader would allocate and
// parse gigabytes), a cue chunk that claims more cue points than it holds (the writer would
// copy them all), a channel count past what a channel layout can hold, samples of less than
// a byte, audio placed before the file's start.
TEST_F (Renderer, RefusesDamagedHeadersBeforeTheFrameworkReadsThem)
{
    writeWav (file ("in.wav"), programme (2, 2000), 48000.0, 16);
    writeAudio (file ("in.aiff"), programme (1, 2000), 48000.0, 16, juce::AiffAudioFormat());
    juce::MemoryBlock wav, aiff;
    ASSERT_TRUE (file ("in.wav").loadFileAsData (wav));
    ASSERT_TRUE (file ("in.aiff").loadFileAsData (aiff));

    const auto at = [] (const juce::MemoryBlock& data, const char* id) {
        const auto* bytes = static_cast<const char*> (data.getData());
        // Offset of the first occurrence of the ID, or the block's size if it does not occur.
        return (int) (std::search (bytes, bytes + data.getSize(), id, id + 4) - bytes);
    };
    // Takes the block by value, so each case edits its own copy and the originals stay intact.
    const auto withBytes = [] (juce::MemoryBlock data, int offset, std::initializer_list<juce::uint8> bytes) {
        for (auto byte : bytes)
            static_cast<juce::uint8*> (data.getData())[offset++] = byte;

        return data;
    };

    // A sampler chunk claiming 286 MB, inserted before the audio.
    juce::MemoryBlock sampler (wav.getData(), (size_t) at (wav, "data"));
    // The inserted chunk is an 8-byte header with no body, placed just before the data chunk.
    sampler.append ("smpl\x11\x11\x11\x11", 8);
    sampler.append (static_cast<const char*> (wav.getData()) + at (wav, "data"), wav.getSize() - (size_t) at (wav, "data"));

    // A cue chunk with room for one cue point that claims 16 million of them.
    juce::MemoryBlock cue (wav.getData(), (size_t) at (wav, "data"));
    cue.append ("cue \x1c\0\0\0\0\0\0\x01", 12);
    // setSize with true zero-fills the 24 bytes that follow the header.
    cue.setSize (cue.getSize() + 24, true);
    cue.append (static_cast<const char*> (wav.getData()) + at (wav, "data"), wav.getSize() - (size_t) at (wav, "data"));

    struct Case
    {
        const char* name;
        const char* fileName;
        juce::MemoryBlock data;
        const char* message;
    };

    // In each case the edited field lies past the chunk's 8-byte header: offset 10 in fmt is the
    // channel count, 14 in COMM is the sample size, and 8 in SSND is the offset to the audio.
    const Case cases[] = {
        { "metadata chunk longer than the file", "sampler.wav", sampler, "\"smpl\" chunk claims 286331153 bytes" },
        { "cue points beyond their chunk", "cues.wav", cue, "\"cue \" chunk claims 16777216 cue points" },
        { "3073 channels", "many.wav", withBytes (wav, at (wav, "fmt ") + 10, { 0x01, 0x0c }), "declares 3073 channels" },
        { "1-bit samples", "one-bit.aiff", withBytes (aiff, at (aiff, "COMM") + 14, { 0x00, 0x01 }), "1-bit samples" },
        { "audio before the file's start", "before.aiff", withBytes (aiff, at (aiff, "SSND") + 8, { 0xff, 0xff, 0xff, 0x08 }), "places the audio outside the file" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_TRUE (file (c.fileName).replaceWithData (c.data.getData(), c.data.getSize()));
        // Listed after the damaged file is written, so that file is part of what must remain.
        const auto before = contents();

        const auto result = render ({ file (c.fileName).getFullPathName(), file ("out.wav").getFullPathName(), "--quiet" });
        // Input errors give status 3 and a message that states the cause and names the file.
        EXPECT_EQ (result.exitCode, 3) << result.output;
        EXPECT_TRUE (result.output.contains (c.message)) << result.output;
        EXPECT_TRUE (result.output.contains (c.fileName)) << result.output;
        EXPECT_EQ (contents(), before);
    }
}

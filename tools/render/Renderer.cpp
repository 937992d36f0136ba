/*
 * Checks an input audio file, runs it through a KV3TProcessor in host-sized blocks as an offline
 * bounce would, and writes the audio and optionally a level plot and a saved state. run parses the
 * arguments and calls render, which goes through openInput, createWriter, prepare, processFile and
 * then writePlot and writeState. Every result goes to a juce::TemporaryFile and replaces its
 * target only at the end. Any failure is thrown as a Failure and run turns it into an exit status.
 * interruptSignal is polled before each block and again before the results are moved, so a signal
 * stops the run between steps.
 */
#include "Renderer.h"

#include "AudioFileChecks.h"
#include "ProgressBar.h"
#include "RenderOptions.h"
#include "RenderSettings.h"
#include "RenderStatistics.h"
#include "Places.h"

#include <cstdio>

namespace kv3tRender
{
    // Zero means no stop has been asked for; any other value makes stopIfInterrupted throw.
    volatile std::sig_atomic_t interruptSignal = 0;
}

using namespace kv3tRender;

namespace
{
    /** The input, opened and checked. */
    struct Input
    {
        juce::AudioFormatManager formats;
        std::unique_ptr<juce::AudioFormatReader> reader;
        // Can be smaller than reader->lengthInSamples when the file is truncated; processing uses
        // this count, not the header's.
        juce::int64 length = 0; // the frames the file really holds

        int channels() const { return (int) reader->numChannels; }
        double rate() const { return reader->sampleRate; }
    };

    // The checks run in order (file exists, channels declared in the chunks, reader, channels,
    // sample size, rate), and each failure throws badInput.
    std::unique_ptr<Input> openInput (const juce::File& file)
    {
        const auto name = file.getFullPathName();

        if (! file.existsAsFile())
            throw Failure { badInput, "no such file: " + name };

        // When checkChunks gives no value this test is skipped, and the reader's own channel count
        // is still checked below.
        if (const auto declared = checkChunks (file); declared.has_value() && (*declared < 1 || *declared > 2))
            throw Failure { badInput, name + " declares " + juce::String (*declared) + " channels; KV-3T processes mono and stereo" };

        auto input = std::make_unique<Input>();
        input->formats.registerBasicFormats();
        input->reader.reset (input->formats.createReaderFor (file));

        if (input->reader == nullptr)
            throw Failure { badInput, name + " is not an audio file of a supported format (" + input->formats.getWildcardForAllFormats() + ")" };

        const auto& reader = *input->reader;

        if (input->channels() < 1 || input->channels() > 2)
            throw Failure { badInput, name + " has " + juce::String (input->channels()) + " channels; KV-3T processes mono and stereo" };

        // Accepts whole-byte sizes from 8 to 64 bits: 24 passes, while 20 and 12 fail the
        // multiple-of-8 test.
        if (const auto bits = (int) reader.bitsPerSample; bits % 8 != 0 || bits < 8 || bits > 64)
            throw Failure { badInput, name + " has " + juce::String (bits) + "-bit samples; KV-3T reads 8, 16, 24 and 32-bit samples and 32 and 64-bit floating point" };

        // Written as a negated range so that a NaN rate, which fails both comparisons, is also
        // rejected.
        if (! (input->rate() >= 1000.0 && input->rate() <= 768000.0))
            throw Failure { badInput, name + " has a sample rate of " + juce::String (input->rate()) + " Hz; KV-3T processes 1 kHz to 768 kHz" };

        input->length = framesHeld (input->formats, file, reader);

        // Only a warning: the run goes on with the shorter length.
        if (input->length < reader.lengthInSamples)
            std::fprintf (stderr, "kv3t-render: warning: %s is truncated: its header claims %lld samples, the file holds %lld; processing those\n",
                          name.toRawUTF8(), (long long) reader.lengthInSamples, (long long) input->length);

        return input;
    }

    /** A writer of the input's sample format into a file. */
    std::unique_ptr<juce::AudioFormatWriter> createWriter (juce::AudioFormat& format, const juce::File& file, const juce::File& target, const juce::AudioFormatReader& reader)
    {
        // If createWriterFor fails below, this unique_ptr still owns the stream and closes it.
        auto stream = std::make_unique<juce::FileOutputStream> (file);

        if (! stream->openedOk())
            throw Failure { badOutput, "cannot write to " + target.getFullPathName() + ": " + stream->getStatus().getErrorMessage() };

        const auto bits = (int) reader.bitsPerSample;
        // Rate, channel count, sample size and metadata come from the reader, so the output keeps
        // the input's format.
        std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (stream.get(), reader.sampleRate, reader.numChannels, bits, reader.metadataValues, 0));

        if (writer == nullptr)
            throw Failure { badOutput, "cannot write " + juce::String (bits) + "-bit" + (reader.usesFloatingPointData ? " float" : "") + " " + format.getFormatName()
                                           + " at " + juce::String (reader.sampleRate) + " Hz" };

        // Released only after the writer exists; releasing earlier would leak the stream on
        // failure, and keeping it would delete it twice.
        stream.release(); // the writer owns it now
        return writer;
    }

    /** Prepares the processor as a host does for an offline bounce of the input. */
    void prepare (KV3TProcessor& processor, const Input& input, int blockSize)
    {
        // The layout is set before the rate and prepareToPlay. The latency that processFile and
        // printHeader read is taken after this.
        processor.setBusesLayout (KV3TProcessor::layoutFor (input.channels()));
        processor.setNonRealtime (true);
        processor.setRateAndBufferSizeDetails (input.rate(), blockSize);
        processor.prepareToPlay (input.rate(), blockSize);
    }

    void stopIfInterrupted (const Options& options)
    {
        if (interruptSignal != 0)
            throw Failure { interrupted, "interrupted; " + options.output.getFullPathName() + " was not written" };
    }

    /** Processes the whole input in host-sized blocks and writes the output. The input is
        followed by as many samples of silence as the latency, so that its last samples come
        out; the first latency samples of output come before the input's time and are not
        written. */
    void processFile (KV3TProcessor& processor, const Input& input, juce::AudioFormatWriter& writer, RenderStatistics& statistics, const Options& options)
    {
        const auto latency = processor.getLatencySamples();
        const auto length = input.length;
        juce::AudioBuffer<float> buffer (input.channels(), options.blockSize);
        juce::MidiBuffer midi;
        ProgressBar progress (! options.quiet);
        long long inputPosition = 0, written = 0;

        // With an empty input (length 0) the loop never runs and the progress bar just finishes.
        while (written < length)
        {
            stopIfInterrupted (options);
            // Runs to length plus latency. Example: length 1000, latency 64, blockSize 512 gives
            // blocks of 512, 512 and 40 (1064 − 1024).
            const auto numSamples = (int) std::min<long long> (options.blockSize, length + latency - inputPosition);
            buffer.setSize (input.channels(), numSamples, false, false, true);
            // Clearing makes every sample past the file's end silence. setSize keeps the
            // allocation, so shorter blocks do not reallocate.
            buffer.clear();

            // Samples still in the file. In the example these are 512, 488 and 0; the last block
            // is pure silence.
            const auto fromFile = (int) juce::jlimit<long long> (0, numSamples, length - inputPosition);

            if (fromFile > 0)
            {
                input.reader->read (&buffer, 0, fromFile, inputPosition, true, true);
                statistics.addInput (buffer, fromFile);
            }

            processor.processBlock (buffer, midi);
            // Passing fromFile means the silent tail blocks add no input samples to the reduction
            // average.
            statistics.addGainReduction (processor.gainReductionDb.load(), fromFile);

            // Drops the latency samples at the start. In the example the first block skips 64 and
            // writes 448, the second writes 512, and the third writes min(40, 40).
            const auto skip = (int) juce::jlimit<long long> (0, numSamples, latency - inputPosition);
            // Capped by length − written, so exactly length samples are written in total.
            const auto toWrite = (int) std::min<long long> (numSamples - skip, length - written);

            if (toWrite > 0)
            {
                if (! writer.writeFromAudioSampleBuffer (buffer, skip, toWrite))
                    throw Failure { badOutput, "writing " + options.output.getFullPathName() + " failed" };

                statistics.addOutput (buffer, skip, toWrite);
                written += toWrite;
            }

            inputPosition += numSamples;
            // The time is clamped to length so that tail blocks do not move the plot past the
            // input's end. The final block reports its last output as written.
            statistics.endBlock ((double) juce::jmin (inputPosition, length) / input.rate(), written >= length);
            // The length check avoids dividing by zero for an empty input.
            progress.update (length > 0 ? (double) written / (double) length : 1.0);
        }

        progress.finish();
    }

    /** The level plot, in a temporary file beside its target. */
    std::unique_ptr<juce::TemporaryFile> writePlot (const juce::File& target, const RenderStatistics& statistics, const Input& input, const juce::String& title)
    {
        // The temporary file is deleted when this object is destroyed without being moved onto the
        // target.
        auto plot = std::make_unique<juce::TemporaryFile> (target);
        juce::FileOutputStream stream (plot->getFile());
        // The duration has a floor of 0.02 s, so an empty input still gets a non-zero time span.
        const auto image = drawLevelPlot (statistics.getHistory(), juce::jmax (0.02, (double) input.length / input.rate()), title);

        // A stream that did not open and a PNG encoding failure both give the same error.
        if (! stream.openedOk() || ! juce::PNGImageFormat().writeImageToStream (image, stream))
            throw Failure { badOutput, "cannot write the plot " + target.getFullPathName() };

        return plot;
    }

    /** The settings used, as a saved state, in a temporary file beside its target. */
    std::unique_ptr<juce::TemporaryFile> writeState (const juce::File& target, KV3TProcessor& processor)
    {
        juce::MemoryBlock blob;
        // The state is taken after processing, with the settings that applySettings set.
        processor.getStateInformation (blob);
        auto state = std::make_unique<juce::TemporaryFile> (target);

        if (! state->getFile().replaceWithData (blob.getData(), blob.getSize()))
            throw Failure { badOutput, "cannot write the state " + target.getFullPathName() };

        return state;
    }

    void printHeader (const Options& options, const Input& input, KV3TProcessor& processor)
    {
        const auto& reader = *input.reader;
        std::printf ("KV-3T: %s -> %s\n", options.input.getFileName().toRawUTF8(), options.output.getFileName().toRawUTF8());
        std::printf ("  %.0f Hz, %d channel%s, %d-bit%s, %.2f s; blocks of %d; latency of %d samples compensated\n", input.rate(), input.channels(),
                     input.channels() == 1 ? "" : "s", (int) reader.bitsPerSample, reader.usesFloatingPointData ? " float" : "",
                     (double) input.length / input.rate(), options.blockSize, processor.getLatencySamples());
        std::printf ("  %s\n", describeSettings (processor).toRawUTF8());
    }

    //==============================================================================
    int render (const Options& options)
    {
        const auto input = openInput (options.input);
        // Only the formats registered on the input's manager by registerBasicFormats can be
        // chosen, matched by the output's extension.
        auto* outputFormat = input->formats.findFormatForFileExtension (options.output.getFileExtension());

        if (outputFormat == nullptr)
            throw Failure { badOutput, "cannot write \"" + options.output.getFileExtension() + "\" files; use .wav or .aiff" };

        KV3TProcessor processor;
        // Settings go in before prepare, so prepareToPlay sees them.
        applySettings (processor, options);
        prepare (processor, *input, options.blockSize);

        // Everything is written to temporary files next to the targets, which replace the
        // targets only when all of it has succeeded: a failure never leaves a partial file.
        juce::TemporaryFile audioOut (options.output);
        // Writes into the temporary file; the target is named only in error messages.
        auto writer = createWriter (*outputFormat, audioOut.getFile(), options.output, *input->reader);

        printHeader (options, *input, processor);
        RenderStatistics statistics (input->rate());
        processFile (processor, *input, *writer, statistics, options);
        // Destroying the writer finishes and closes the temporary audio file before it is moved or
        // plotted.
        writer.reset();

        const auto plotOut = options.plot.has_value() ? writePlot (*options.plot, statistics, *input, options.input.getFileName() + "  |  " + describeSettings (processor)) : nullptr;
        const auto stateOut = options.saveState.has_value() ? writeState (*options.saveState, processor) : nullptr;

        // A signal that arrives while the plot or state is being written still stops the run
        // before any target is replaced; the temporaries are deleted as the stack unwinds.
        stopIfInterrupted (options);

        // The moves are short-circuited in order: audio, then plot, then state.
        if (! audioOut.overwriteTargetFileWithTemporary()
            || (plotOut != nullptr && ! plotOut->overwriteTargetFileWithTemporary())
            || (stateOut != nullptr && ! stateOut->overwriteTargetFileWithTemporary()))
            throw Failure { badOutput, "cannot move the results into place next to " + options.output.getFullPathName() };

        // Printed only after every result is in place.
        statistics.printSummary();
        std::printf ("\n  output: %s\n", options.output.getFullPathName().toRawUTF8());

        if (options.plot.has_value())
            std::printf ("  plot:   %s\n", options.plot->getFullPathName().toRawUTF8());

        if (options.saveState.has_value())
            std::printf ("  state:  %s\n", options.saveState->getFullPathName().toRawUTF8());

        return success;
    }
}

int kv3tRender::run (const juce::StringArray& args)
{
    // No arguments prints the usage and counts as badArguments; an explicit help request returns
    // success.
    if (args.isEmpty() || args.contains ("--help") || args.contains ("-h"))
    {
        const auto manual = Places::manual();
        std::printf ("%s\nThe manual, on what each control does and how KV-3T behaves: %s\n", usage,
                     manual.existsAsFile() ? manual.getFullPathName().toRawUTF8()
                                           : "manual.html, which every KV-3T package carries (not installed here)");
        return args.isEmpty() ? badArguments : success;
    }

    try
    {
        const auto options = parseArguments (args);

        // Listing presets needs no input file, so it returns before render.
        if (options.listPresets)
        {
            std::printf ("%s", listPresets().toRawUTF8());
            return success;
        }

        return render (options);
    }
    catch (const Failure& failure)
    {
        // The Failure's code becomes the exit status, and the usage is repeated only for argument
        // errors.
        std::fprintf (stderr, "kv3t-render: error: %s\n", failure.message.toRawUTF8());

        if (failure.code == badArguments)
            std::fprintf (stderr, "%s", usage);

        return failure.code;
    }
}

/*
 * Command-line renderer. run turns the arguments into Options, and render checks the input file's
 * chunks, channels, sample size, rate and true length. It then sets up a KV3TProcessor with the
 * requested settings and streams the file through it block by block, compensating for latency.
 * Audio, the optional plot and the optional state are written to temporary files, which replace
 * their targets only at the end. Every error is thrown as a Failure holding an ExitCode and a
 * message; run catches it, prints it and returns the code. interruptSignal is checked between
 * blocks and once more before any result is moved into place.
 */
#include "Renderer.h"
#include "processor.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <unistd.h>

namespace kv3tRender
{
    // Read by stopIfInterrupted, where any non-zero value ends the render with the interrupted
    // code. The volatile sig_atomic_t type lets a signal handler write it.
    volatile std::sig_atomic_t interruptSignal = 0;
}

using namespace kv3tRender;

namespace
{
    // Printed by run for --help or -h, when there are no arguments, and after any badArguments
    // failure.
    constexpr const char* usage =
        "usage: kv3t-render INPUT OUTPUT [options]\n"
        "\n"
        "Processes INPUT (WAV or AIFF, mono or stereo) through KV-3T and writes OUTPUT in the\n"
        "input's sample rate and sample format; the file type follows OUTPUT's extension.\n"
        "\n"
        "  --gain N              make-up gain control, 0 to 100 (50 is unity)\n"
        "  --peak-reduction N    peak reduction control, 0 to 100\n"
        "  --mode compress|limit\n"
        "  --power on|off\n"
        "  --state FILE          start from a saved KV-3T state (the options above override it)\n"
        "  --save-state FILE     write the settings used as a KV-3T state\n"
        "  --plot FILE.png       draw input level, output level and gain reduction over time\n"
        "  --block N             host block size in samples (default 512)\n"
        "  --quiet               no progress bar\n";

    // Thrown by argument parsing and by rendering alike; run turns code into the process's exit
    // status and prints message.
    struct Failure
    {
        ExitCode code;
        juce::String message;
    };

    // An unset optional leaves the processor's value as it was, from its defaults or from --state.
    struct Options
    {
        juce::File input, output;
        std::optional<float> gain, peakReduction;
        std::optional<bool> limit, power;
        std::optional<juce::File> state, saveState, plot;
        int blockSize = 512;
        bool quiet = false;
    };

    // Accepts only digits, signs, a point and an exponent, and a finite value from 0 to 100. "1e2"
    // passes as 100, while "nan", "inf" and "150" are refused with badArguments.
    float parsePercent (const juce::String& option, const juce::String& text)
    {
        const auto trimmed = text.trim();

        if (trimmed.isEmpty() || ! trimmed.containsOnly ("0123456789.+-eE") || ! std::isfinite (trimmed.getDoubleValue())
            || trimmed.getDoubleValue() < 0.0 || trimmed.getDoubleValue() > 100.0)
            throw Failure { badArguments, option + " expects a number from 0 to 100, not \"" + text + "\"" };

        return trimmed.getFloatValue();
    }

    // Case-insensitive: "LIMIT" counts as yes. Any other text is refused, and the message names
    // both accepted words.
    bool parseChoice (const juce::String& option, const juce::String& text, const char* yes, const char* no)
    {
        if (text.equalsIgnoreCase (yes))
            return true;

        if (text.equalsIgnoreCase (no))
            return false;

        throw Failure { badArguments, option + " expects " + yes + " or " + no + ", not \"" + text + "\"" };
    }

    // Options and file names may come in any order. Every argument that does not start with "--"
    // is a file name, so even "-x" counts as one.
    Options parseArguments (const juce::StringArray& args)
    {
        Options options;
        juce::StringArray files;

        for (int i = 0; i < args.size(); ++i)
        {
            const auto& arg = args[i];

            if (! arg.startsWith ("--"))
            {
                files.add (arg);
                continue;
            }

            if (arg == "--quiet")
            {
                options.quiet = true;
                continue;
            }

            // Every option other than --quiet takes the next argument as its value, so an option
            // at the very end without a value is an error.
            if (i + 1 >= args.size())
                throw Failure { badArguments, arg + " needs a value" };

            const auto value = args[++i];
            // Relative paths resolve against the working directory. The path is built for every
            // option but kept only by the file options.
            const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (value);

            if (arg == "--gain")
                options.gain = parsePercent (arg, value);
            else if (arg == "--peak-reduction")
                options.peakReduction = parsePercent (arg, value);
            else if (arg == "--mode")
                options.limit = parseChoice (arg, value, "limit", "compress");
            else if (arg == "--power")
                options.power = parseChoice (arg, value, "on", "off");
            else if (arg == "--state")
                options.state = file;
            else if (arg == "--save-state")
                options.saveState = file;
            else if (arg == "--plot")
                options.plot = file;
            else if (arg == "--block")
            {
                options.blockSize = value.getIntValue();

                // Checking the text as well as the parsed number refuses values such as "512k",
                // "+5" or "0x10", which the integer conversion alone would partly accept.
                if (! value.containsOnly ("0123456789") || options.blockSize < 1 || options.blockSize > 65536)
                    throw Failure { badArguments, "--block expects a whole number of samples from 1 to 65536, not \"" + value + "\"" };
            }
            else
                throw Failure { badArguments, "unknown option " + arg };
        }

        // Exactly two file names are required: the first is the input, the second the output.
        if (files.size() != 2)
            throw Failure { badArguments, "expected an input and an output file" };

        options.input = juce::File::getCurrentWorkingDirectory().getChildFile (files[0]);
        options.output = juce::File::getCurrentWorkingDirectory().getChildFile (files[1]);
        return options;
    }

    //==============================================================================
    void setParameter (KV3TProcessor& processor, const char* id, float plainValue)
    {
        // Takes the value in the parameter's own units and converts it to the normalised 0 to 1
        // range before setting it.
        auto* parameter = processor.apvts.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    }

    void applySettings (KV3TProcessor& processor, const Options& options)
    {
        // The saved state is loaded first, so that any option given on the command line overrides
        // what it holds.
        if (options.state.has_value())
        {
            juce::MemoryBlock blob;

            if (! options.state->loadFileAsData (blob))
                throw Failure { badState, "cannot read the state file " + options.state->getFullPathName() };

            // Only a blob that reads as KV-3T's state is taken; anything else would be ignored
            // silently by the plug-in, which here would be a surprise.
            if (juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize()) == nullptr)
                throw Failure { badState, options.state->getFullPathName() + " is not a saved KV-3T state" };

            // Reached only after the blob has been checked as XML, so a file of the wrong kind
            // fails with badState and does not render at the plug-in's defaults.
            processor.setStateInformation (blob.getData(), (int) blob.getSize());
        }

        if (options.gain.has_value())
            setParameter (processor, "gain", *options.gain);

        if (options.peakReduction.has_value())
            setParameter (processor, "peakReduction", *options.peakReduction);

        // A mode value of 1 selects limit and 0 selects compress, matching parseChoice's yes and
        // no.
        if (options.limit.has_value())
            setParameter (processor, "mode", *options.limit ? 1.0f : 0.0f);

        if (options.power.has_value())
            setParameter (processor, "power", *options.power ? 1.0f : 0.0f);
    }

    juce::String describeSettings (KV3TProcessor& processor)
    {
        const auto text = [&] (const char* id) { return processor.apvts.getParameter (id)->getCurrentValueAsText(); };
        // Builds its text from each parameter's own value text, so the summary shows exactly what
        // the processor will use.
        return "gain " + text ("gain") + ", peak reduction " + text ("peakReduction") + ", " + text ("mode") + ", power " + text ("power").toLowerCase();
    }

    //==============================================================================
    /** Levels of one stretch of audio, for the summary and the plot. */
    struct LevelMeter
    {
        // Adds numSamples frames from start, for every channel. All channels feed one peak and one
        // sum of squares, so rms is taken over all channels together.
        void add (const juce::AudioBuffer<float>& buffer, int start, int numSamples)
        {
            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            {
                const auto* data = buffer.getReadPointer (ch, start);

                for (int i = 0; i < numSamples; ++i)
                {
                    peak = std::max (peak, std::abs (data[i]));
                    squares += (double) data[i] * data[i];
                }
            }

            // Counts samples, not frames: 512 stereo frames add 1024.
            count += (long long) numSamples * buffer.getNumChannels();
        }

        // An empty meter reads 0, which toDb turns into its -120 dB floor.
        double rms() const { return count > 0 ? std::sqrt (squares / (double) count) : 0.0; }

        float peak = 0.0f;
        double squares = 0.0;
        long long count = 0;
    };

    // Silence gives -120 dB rather than minus infinity, so both the printed table and the plot
    // stay finite.
    float toDb (double gain) { return juce::Decibels::gainToDecibels ((float) gain, -120.0f); }

    /** The plot's data: a point about every 20 ms of the input's time line. */
    struct History
    {
        // Four parallel vectors with one entry per point, always pushed together and so always of
        // equal length.
        std::vector<double> seconds;
        std::vector<float> inputDb, outputDb, reductionDb;
    };

    //==============================================================================
    class ProgressBar
    {
    public:
        // Shown only when not quiet and when standard error is a terminal, so redirected logs get
        // no carriage-return noise.
        explicit ProgressBar (bool enabled)
            : show (enabled && isatty (STDERR_FILENO)) {}

        void update (double proportion)
        {
            // Redraws only when the whole percentage changes. At 37 %, filled is 37 × 40 / 100 =
            // 14 '#' followed by 26 '.'.
            const auto percent = juce::jlimit (0, 100, (int) (proportion * 100.0));

            if (! show || percent == lastPercent)
                return;

            lastPercent = percent;
            const auto filled = percent * 40 / 100;
            std::fprintf (stderr, "\r  [%s%s] %3d%%", std::string ((size_t) filled, '#').c_str(), std::string ((size_t) (40 - filled), '.').c_str(), percent);
            std::fflush (stderr);
        }

        // Ends the bar's line so that later output starts on a fresh line; with no bar shown, it
        // prints nothing.
        void finish()
        {
            if (show)
                std::fprintf (stderr, "\n");
        }

    private:
        bool show;
        int lastPercent = -1;
    };

    //==============================================================================
    juce::Image drawPlot (const History& history, double duration, const juce::String& title)
    {
        constexpr int width = 1200, height = 520;
        juce::Image image (juce::Image::RGB, width, height, true);
        juce::Graphics g (image);
        g.fillAll (juce::Colour (0xff16181b));

        const juce::Rectangle<float> levels (70.0f, 40.0f, width - 100.0f, 270.0f);
        const juce::Rectangle<float> reduction (70.0f, 350.0f, width - 100.0f, 130.0f);
        // Rounds the largest reduction up to a multiple of 3 dB, with at least 6 dB: 7.2 dB gives
        // 9. Dereferencing the maximum needs a non-empty history, which render guarantees.
        const auto maxReduction = juce::jmax (6.0f, std::ceil (*std::max_element (history.reductionDb.begin(), history.reductionDb.end()) / 3.0f) * 3.0f);

        g.setColour (juce::Colours::white);
        g.setFont (15.0f);
        g.drawText (title, 70, 10, width - 100, 22, juce::Justification::centredLeft);

        // Places a point by its time as a share of duration; render passes a duration of at least
        // 0.02 s.
        const auto xFor = [&] (size_t index, const juce::Rectangle<float>& area) { return area.getX() + area.getWidth() * (float) (history.seconds[index] / duration); };
        // Levels are clamped to -60..0 dB, with 0 dB at the top, so -75 dB is drawn on the bottom
        // edge.
        const auto levelY = [&] (float db) { return juce::jmap (juce::jlimit (-60.0f, 0.0f, db), -60.0f, 0.0f, levels.getBottom(), levels.getY()); };
        // Reduction grows downward from the top edge of its area, up to maxReduction.
        const auto reductionY = [&] (float db) { return juce::jmap (juce::jlimit (0.0f, maxReduction, db), 0.0f, maxReduction, reduction.getY(), reduction.getBottom()); };

        // Grids: every 12 dB of level, every 3 dB of reduction, every second of time.
        g.setFont (12.0f);

        // Six level lines, from 0 down to -60 dB in steps of 12.
        for (float db = 0.0f; db >= -60.0f; db -= 12.0f)
        {
            g.setColour (juce::Colour (0xff2c3036));
            g.drawHorizontalLine ((int) levelY (db), levels.getX(), levels.getRight());
            g.setColour (juce::Colour (0xff9aa0a6));
            g.drawText (juce::String ((int) db) + " dB", 0, (int) levelY (db) - 8, 62, 16, juce::Justification::centredRight);
        }

        for (float db = 0.0f; db <= maxReduction; db += 3.0f)
        {
            g.setColour (juce::Colour (0xff2c3036));
            g.drawHorizontalLine ((int) reductionY (db), reduction.getX(), reduction.getRight());
            g.setColour (juce::Colour (0xff9aa0a6));
            // Reduction labels are shown as negative gain, so "-3 dB" and onward; the 0 line has
            // no sign.
            g.drawText ((db > 0.0f ? "-" : "") + juce::String ((int) db) + " dB", 0, (int) reductionY (db) - 8, 62, 16, juce::Justification::centredRight);
        }

        // One vertical line per whole second, up to the duration rounded down, crossing both
        // areas.
        for (int second = 0; second <= (int) duration; ++second)
        {
            const auto x = levels.getX() + levels.getWidth() * (float) (second / duration);
            g.setColour (juce::Colour (0xff2c3036));
            g.drawVerticalLine ((int) x, levels.getY(), reduction.getBottom());
            g.setColour (juce::Colour (0xff9aa0a6));
            g.drawText (juce::String (second) + " s", (int) x - 30, height - 34, 60, 16, juce::Justification::centred);
        }

        // Joins every point of one series into a single path. yFor is generic, so it serves both
        // the level and the reduction mapping.
        const auto drawCurve = [&] (const std::vector<float>& values, const juce::Rectangle<float>& area, auto yFor, juce::Colour colour) {
            juce::Path curve;

            for (size_t i = 0; i < values.size(); ++i)
            {
                const juce::Point<float> point (xFor (i, area), yFor (values[i]));

                if (i == 0)
                    curve.startNewSubPath (point);
                else
                    curve.lineTo (point);
            }

            g.setColour (colour);
            g.strokePath (curve, juce::PathStrokeType (1.5f));
        };

        drawCurve (history.inputDb, levels, levelY, juce::Colour (0xff8a9099));
        drawCurve (history.outputDb, levels, levelY, juce::Colour (0xfff0a030));
        drawCurve (history.reductionDb, reduction, reductionY, juce::Colour (0xffe0483c));

        g.setFont (13.0f);
        g.setColour (juce::Colour (0xff8a9099));
        g.drawText ("input level (RMS)", (int) levels.getRight() - 330, (int) levels.getY() + 6, 150, 16, juce::Justification::centredLeft);
        g.setColour (juce::Colour (0xfff0a030));
        g.drawText ("output level (RMS)", (int) levels.getRight() - 170, (int) levels.getY() + 6, 160, 16, juce::Justification::centredLeft);
        g.setColour (juce::Colour (0xffe0483c));
        g.drawText ("gain reduction", (int) reduction.getRight() - 170, (int) reduction.getBottom() - 22, 160, 16, juce::Justification::centredLeft);

        return image;
    }

    //==============================================================================
    /** Checks a WAV or AIFF file's chunks before the framework's readers see it, and returns
        the most channels that any of its format chunks declares (nothing for files of other
        kinds). The readers allocate and parse each chunk at the length it declares, so a
        metadata chunk that claims more than the file holds costs gigabytes and minutes (and a
        cue chunk that claims more cue points than it holds, when they are written out); and
        they build a channel layout from the channel count, which beyond 128 channels goes past
        what a channel type can hold. Only the audio chunk may claim more than the file holds:
        a cut-off recording keeps the audio that is there. */
    std::optional<int> checkChunks (const juce::File& file)
    {
        // An unreadable file, or one of another kind, returns nothing, and the framework's readers
        // then decide on it alone.
        juce::FileInputStream in (file);
        char form[4] {};

        if (! in.openedOk() || in.read (form, 4) != 4)
            return {};

        const auto is = [] (const char* id, const char* name) { return std::memcmp (id, name, 4) == 0; };
        // RIFF, RF64 and BW64 forms are parsed with little-endian sizes; FORM files with
        // big-endian ones.
        const auto wav = is (form, "RIFF") || is (form, "RF64") || is (form, "BW64");

        if (! wav && ! is (form, "FORM"))
            return {};

        std::optional<int> channels;
        const auto fileSize = in.getTotalLength();
        // Skips the 12-byte header of form id, form size and form type, to the first chunk.
        in.setPosition (12);

        // At most 100000 chunks are looked at, and the scan ends at the end of the stream or at a
        // short read.
        for (int chunk = 0; chunk < 100000 && ! in.isExhausted(); ++chunk)
        {
            char id[4] {};

            if (in.read (id, 4) != 4)
                break;

            // The size is read as unsigned 32-bit into 64 bits, so a claim above 2 GB stays
            // positive and start + size cannot overflow.
            const auto size = (juce::int64) (juce::uint32) (wav ? in.readInt() : in.readIntBigEndian());
            const auto start = in.getPosition();

            // Only the audio chunk, data for WAV and SSND for AIFF, may run past the end of the
            // file.
            if (start + size > fileSize && ! is (id, wav ? "data" : "SSND"))
                throw Failure { badInput, file.getFullPathName() + " is damaged: its \"" + juce::String (id, 4) + "\" chunk claims "
                                              + juce::String (size) + " bytes, more than the file holds" };

            if (wav && is (id, "fmt "))
            {
                // Skips the 2-byte format tag that comes before the channel count in the fmt
                // chunk.
                in.skipNextBytes (2);
                channels = juce::jmax (channels.value_or (0), (int) (juce::uint16) in.readShort());
            }
            else if (! wav && is (id, "COMM"))
            {
                // The channel count is read as signed, so a count with its top bit set comes out
                // negative and later fails the 1 to 2 check.
                channels = juce::jmax (channels.value_or (0), (int) in.readShortBigEndian());
            }
            else if (wav && is (id, "cue "))
            {
                // The writer copies as many cue points as the chunk claims, whatever it holds.
                const auto cuePoints = (juce::int64) (juce::uint32) in.readInt();

                // After the 4-byte count, each cue point takes 24 bytes: a 52-byte chunk holds 4 +
                // 2 × 24, so two points.
                if (4 + 24 * cuePoints > size)
                    throw Failure { badInput, file.getFullPathName() + " is damaged: its \"cue \" chunk claims " + juce::String (cuePoints)
                                                  + " cue points, more than it holds" };
            }

            // Chunks are padded to an even length, so an odd size skips one more byte.
            in.setPosition (start + size + (size & 1));
        }

        return channels;
    }

    /** How many sample frames the file really holds. A header can claim more than a cut-off
        recording or a damaged length field leaves, and the framework's readers make up the
        difference with silence, for as long as the header says. Where the format lets the
        file be mapped, the audio data ends at the file's end at the latest. */
    juce::int64 framesHeld (juce::AudioFormatManager& formats, const juce::File& file, const juce::AudioFormatReader& reader)
    {
        // A negative length in the header counts as zero.
        const auto claimed = juce::jmax ((juce::int64) 0, reader.lengthInSamples);

        for (int i = 0; i < formats.getNumKnownFormats(); ++i)
        {
            auto* format = formats.getKnownFormat (i);

            // Only the format that produced the reader is asked for a mapped reader.
            if (format->getFormatName() != reader.getFormatName())
                continue;

            if (std::unique_ptr<juce::MemoryMappedAudioFormatReader> mapped (format->createMemoryMappedReader (file)); mapped != nullptr)
            {
                // If the file cannot be mapped, nothing is counted as held.
                if (! mapped->mapEntireFile())
                    return 0;

                // A damaged header can place the audio before the file's start.
                if (mapped->getMappedSection().getStart() != 0)
                    throw Failure { badInput, file.getFullPathName() + " is damaged: its header places the audio outside the file" };

                // The claimed length is capped at the end of the mapped section: a header claiming
                // 480000 frames over a section that ends at 300000 gives 300000.
                return juce::jlimit ((juce::int64) 0, claimed, mapped->getMappedSection().getEnd());
            }
        }

        // Formats with no memory-mapped reader keep the length that their header claims.
        return claimed;
    }

    void stopIfInterrupted (const Options& options)
    {
        // Called before every block and once more before the results replace their targets, so an
        // interrupt never leaves a result half moved.
        if (interruptSignal != 0)
            throw Failure { interrupted, "interrupted; " + options.output.getFullPathName() + " was not written" };
    }

    //==============================================================================
    int render (const Options& options)
    {
        if (! options.input.existsAsFile())
            throw Failure { badInput, "no such file: " + options.input.getFullPathName() };

        // Runs before any reader is made, so a damaged channel count is refused before the readers
        // build a channel layout from it.
        if (const auto declared = checkChunks (options.input); declared.has_value() && (*declared < 1 || *declared > 2))
            throw Failure { badInput, options.input.getFullPathName() + " declares " + juce::String (*declared) + " channels; KV-3T processes mono and stereo" };

        juce::AudioFormatManager formats;
        formats.registerBasicFormats();

        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (options.input));

        if (reader == nullptr)
            throw Failure { badInput, options.input.getFullPathName() + " is not an audio file of a supported format (" + formats.getWildcardForAllFormats() + ")" };

        const auto channels = (int) reader->numChannels;
        const auto rate = reader->sampleRate;

        // Checked again on the reader, which also covers files whose chunks declared no channel
        // count.
        if (channels < 1 || channels > 2)
            throw Failure { badInput, options.input.getFullPathName() + " has " + juce::String (channels) + " channels; KV-3T processes mono and stereo" };

        // Only whole bytes from 8 to 64 bits are accepted: 12-bit or 128-bit files are refused.
        if (const auto bits = (int) reader->bitsPerSample; bits % 8 != 0 || bits < 8 || bits > 64)
            throw Failure { badInput, options.input.getFullPathName() + " has " + juce::String (bits) + "-bit samples; KV-3T reads 8, 16, 24 and 32-bit samples and 32 and 64-bit floating point" };

        // Written as a negated range so that a NaN rate fails the test as well.
        if (! (rate >= 1000.0 && rate <= 768000.0))
            throw Failure { badInput, options.input.getFullPathName() + " has a sample rate of " + juce::String (rate) + " Hz; KV-3T processes 1 kHz to 768 kHz" };

        const auto length = framesHeld (formats, options.input, *reader);

        // A shortened length is only a warning: the frames that are there are still processed.
        if (length < reader->lengthInSamples)
            std::fprintf (stderr, "kv3t-render: warning: %s is truncated: its header claims %lld samples, the file holds %lld; processing those\n",
                          options.input.getFullPathName().toRawUTF8(), (long long) reader->lengthInSamples, (long long) length);

        // The output type follows the extension and is checked before any processing starts.
        auto* outputFormat = formats.findFormatForFileExtension (options.output.getFileExtension());

        if (outputFormat == nullptr)
            throw Failure { badOutput, "cannot write \"" + options.output.getFileExtension() + "\" files; use .wav or .aiff" };

        KV3TProcessor processor;
        applySettings (processor, options);

        // The input and output buses both match the file's channel count.
        const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (set);
        layout.outputBuses.add (set);
        processor.setBusesLayout (layout);
        processor.setNonRealtime (true);
        // The rate and block size are set before prepareToPlay, and the latency is read once both
        // are in place.
        processor.setRateAndBufferSizeDetails (rate, options.blockSize);
        processor.prepareToPlay (rate, options.blockSize);
        const auto latency = processor.getLatencySamples();

        // Everything is written to temporary files next to the targets, which replace the
        // targets only when all of it has succeeded: a failure never leaves a partial file.
        juce::TemporaryFile audioOut (options.output);
        std::unique_ptr<juce::AudioFormatWriter> writer;

        if (auto stream = std::make_unique<juce::FileOutputStream> (audioOut.getFile()); stream->openedOk())
        {
            // The output keeps the input's sample rate, bit depth and metadata.
            const auto bits = (int) reader->bitsPerSample;
            writer.reset (outputFormat->createWriterFor (stream.get(), rate, (unsigned int) channels, bits, reader->metadataValues, 0));

            if (writer != nullptr)
                stream.release(); // the writer owns it now
            else
                throw Failure { badOutput, "cannot write " + juce::String (bits) + "-bit" + (reader->usesFloatingPointData ? " float" : "") + " " + outputFormat->getFormatName() + " at " + juce::String (rate) + " Hz" };
        }
        else
        {
            throw Failure { badOutput, "cannot write to " + options.output.getFullPathName() + ": " + stream->getStatus().getErrorMessage() };
        }

        std::printf ("KV-3T: %s -> %s\n", options.input.getFileName().toRawUTF8(), options.output.getFileName().toRawUTF8());
        std::printf ("  %.0f Hz, %d channel%s, %d-bit%s, %.2f s; blocks of %d; latency of %d samples compensated\n", rate, channels, channels == 1 ? "" : "s", (int) reader->bitsPerSample, reader->usesFloatingPointData ? " float" : "", (double) length / rate, options.blockSize, latency);
        std::printf ("  %s\n", describeSettings (processor).toRawUTF8());

        LevelMeter inputLevel, outputLevel, windowIn, windowOut;
        History history;
        // One plot point per 20 ms of input, at least one sample: 960 samples at 48 kHz.
        const auto samplesPerPoint = juce::jmax (1, juce::roundToInt (0.02 * rate));
        long long pointFill = 0;
        float windowReduction = 0.0f, maxReduction = 0.0f;
        double reductionSum = 0.0;

        juce::AudioBuffer<float> buffer (channels, options.blockSize);
        juce::MidiBuffer midi;
        ProgressBar progress (! options.quiet);

        long long inputPosition = 0, written = 0;

        // The input, then as many samples of silence as the latency, so that the last input
        // samples come out; the first latency samples of output come before the input's time.
        while (written < length)
        {
            stopIfInterrupted (options);
            // With a block size of 512, a latency of 100 and 1000 frames, the blocks are 512, 512
            // and 76 samples. The last one is silence that flushes out the delayed tail.
            const auto numSamples = (int) std::min<long long> (options.blockSize, length + latency - inputPosition);
            // Keeps the allocation when the size shrinks, and clears the buffer so that samples
            // past the file's end are silence.
            buffer.setSize (channels, numSamples, false, false, true);
            buffer.clear();

            // How many of this block's samples come from the file; the rest of the block is zero.
            const auto fromFile = (int) juce::jlimit<long long> (0, numSamples, length - inputPosition);

            if (fromFile > 0)
            {
                reader->read (&buffer, 0, fromFile, inputPosition, true, true);
                inputLevel.add (buffer, 0, fromFile);
                windowIn.add (buffer, 0, fromFile);
            }

            processor.processBlock (buffer, midi);

            // One reduction reading per block, taken after the block has been processed.
            const auto reductionNow = processor.gainReductionDb.load();

            // Only blocks that hold input count, so the silent latency tail does not affect the
            // statistics. reductionSum is weighted by input samples, so the average is taken per
            // frame.
            if (fromFile > 0)
            {
                maxReduction = std::max (maxReduction, reductionNow);
                reductionSum += (double) reductionNow * fromFile;
                windowReduction = std::max (windowReduction, reductionNow);
            }

            // Output samples that come before the input's time, up to the latency, are dropped:
            // 100 from the first block in the example above.
            const auto skip = (int) juce::jlimit<long long> (0, numSamples, latency - inputPosition);
            // Never writes past length, so the output has exactly as many frames as the input.
            const auto toWrite = (int) std::min<long long> (numSamples - skip, length - written);

            if (toWrite > 0)
            {
                if (! writer->writeFromAudioSampleBuffer (buffer, skip, toWrite))
                    throw Failure { badOutput, "writing " + options.output.getFullPathName() + " failed" };

                outputLevel.add (buffer, skip, toWrite);
                windowOut.add (buffer, skip, toWrite);
                written += toWrite;
            }

            inputPosition += numSamples;
            pointFill += fromFile;

            // A point is due once 20 ms of input has built up, and a final partial window is
            // flushed when the last frame has been written.
            if (pointFill >= samplesPerPoint || (written >= length && windowIn.count > 0))
            {
                history.seconds.push_back ((double) juce::jmin (inputPosition, length) / rate);
                history.inputDb.push_back (toDb (windowIn.rms()));
                history.outputDb.push_back (toDb (windowOut.rms()));
                history.reductionDb.push_back (windowReduction);
                windowIn = {};
                windowOut = {};
                windowReduction = 0.0f;
                // Subtracting instead of zeroing carries the surplus on. Blocks longer than 20 ms
                // still add only one point each.
                pointFill -= samplesPerPoint;
            }

            progress.update (length > 0 ? (double) written / (double) length : 1.0);
        }

        progress.finish();
        // Destroying the writer finishes and closes the audio file before it can replace the
        // target.
        writer.reset();

        std::optional<juce::TemporaryFile> plotOut;

        if (options.plot.has_value())
        {
            // An input with no frames still gets a plot, from a single silent point with no
            // reduction, since drawPlot needs data.
            if (history.inputDb.empty())
                history = { { 0.0 }, { -120.0f }, { -120.0f }, { 0.0f } };

            plotOut.emplace (*options.plot);
            juce::FileOutputStream stream (plotOut->getFile());
            // The duration is at least 0.02 s, so xFor never divides by zero.
            const auto image = drawPlot (history, juce::jmax (0.02, (double) length / rate), options.input.getFileName() + "  |  " + describeSettings (processor));

            if (! stream.openedOk() || ! juce::PNGImageFormat().writeImageToStream (image, stream))
                throw Failure { badOutput, "cannot write the plot " + options.plot->getFullPathName() };
        }

        std::optional<juce::TemporaryFile> stateOut;

        if (options.saveState.has_value())
        {
            juce::MemoryBlock blob;
            processor.getStateInformation (blob);
            stateOut.emplace (*options.saveState);

            // The state is written into its temporary file here, and moves into place only with
            // the other results.
            if (! stateOut->getFile().replaceWithData (blob.getData(), blob.getSize()))
                throw Failure { badOutput, "cannot write the state " + options.saveState->getFullPathName() };
        }

        stopIfInterrupted (options);

        // Moves the audio first, then the plot, then the state; they are reached only when every
        // file has been written in full.
        if (! audioOut.overwriteTargetFileWithTemporary()
            || (plotOut.has_value() && ! plotOut->overwriteTargetFileWithTemporary())
            || (stateOut.has_value() && ! stateOut->overwriteTargetFileWithTemporary()))
            throw Failure { badOutput, "cannot move the results into place next to " + options.output.getFullPathName() };

        std::printf ("\n                 peak dBFS   RMS dBFS\n");
        std::printf ("  input         %9.1f  %9.1f\n", toDb (inputLevel.peak), toDb (inputLevel.rms()));
        std::printf ("  output        %9.1f  %9.1f\n", toDb (outputLevel.peak), toDb (outputLevel.rms()));
        // The average reduction is taken per input frame, and is 0 for an empty input.
        std::printf ("  gain reduction: maximum %.1f dB, average %.1f dB\n", maxReduction, length > 0 ? reductionSum / (double) length : 0.0);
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
    // -h or --help anywhere among the arguments prints only the usage and renders nothing.
    if (args.isEmpty() || args.contains ("--help") || args.contains ("-h"))
    {
        std::printf ("%s", usage);
        // No arguments is an error, while asking for help is a success.
        return args.isEmpty() ? badArguments : success;
    }

    try
    {
        return render (parseArguments (args));
    }
    catch (const Failure& failure)
    {
        std::fprintf (stderr, "kv3t-render: error: %s\n", failure.message.toRawUTF8());

        // The usage is repeated only for argument errors, where it helps the user correct the
        // command.
        if (failure.code == badArguments)
            std::fprintf (stderr, "%s", usage);

        return failure.code;
    }
}

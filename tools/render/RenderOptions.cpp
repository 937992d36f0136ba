/*
 * Turns kv3t-render's command line into Options. parseArguments walks the arguments once. A long
 * option takes its value after an equals sign or from the next argument, and every other argument
 * is collected as a file name. Each value goes through a parser that throws a Failure with
 * badArguments. After the walk, the file count and the state/preset conflict are checked, and the
 * two file names are resolved against the working directory.
 */
#include "RenderOptions.h"

#include "Parameters.h"

namespace kv3tRender
{
    const char* const usage =
        "usage: kv3t-render INPUT OUTPUT [options]\n"
        "       kv3t-render --list-presets\n"
        "\n"
        "Processes INPUT (WAV or AIFF, mono or stereo) through KV-3T and writes OUTPUT in the\n"
        "input's sample rate and sample format; the file type follows OUTPUT's extension.\n"
        "\n"
        "  --gain N              make-up gain control, 0 to 100 (50 is unity)\n"
        "  --peak-reduction N    peak reduction control, 0 to 100\n"
        "  --mode compress|limit\n"
        "  --power on|off\n"
        "  --state FILE          start from a saved KV-3T state (the options above override it)\n"
        "  --preset NAME|FILE    start from a factory preset, or a .vstpreset file (the options\n"
        "                        above override it)\n"
        "  --save-state FILE     write the settings used as a KV-3T state\n"
        "  --plot FILE.png       draw input level, output level and gain reduction over time\n"
        "  --block N             host block size in samples (default 512)\n"
        "  --quiet               no progress bar\n"
        "  --list-presets        list the factory presets\n";
}

using namespace kv3tRender;

namespace
{
    // This is the largest --block value accepted.
    constexpr int maxBlockSize = 65536;

    /** A value of one of the knobs, within its range. */
    float parseKnobValue (const juce::String& option, const juce::String& text, const Parameters::Definition& knob)
    {
        // The text must be non-empty, contain only digits and number signs, be finite and lie
        // within the knob's range. For a 0-to-100 knob, "62" passes; "1e3" passes the character
        // check but 1000 is out of range; "abc" and "inf" fail the character check.
        const auto trimmed = text.trim();
        const auto value = trimmed.getDoubleValue();

        if (trimmed.isEmpty() || ! trimmed.containsOnly ("0123456789.+-eE") || ! std::isfinite (value)
            || value < knob.minimum || value > knob.maximum)
            throw Failure { badArguments, option + " expects a number from " + juce::String (knob.minimum, 0) + " to " + juce::String (knob.maximum, 0) + ", not \"" + text + "\"" };

        // The float is parsed from the same trimmed text that passed the checks.
        return trimmed.getFloatValue();
    }

    // Matching ignores case, so "LIMIT" and "limit" both give true for --mode.
    bool parseChoice (const juce::String& option, const juce::String& text, const char* yes, const char* no)
    {
        if (text.equalsIgnoreCase (yes))
            return true;

        if (text.equalsIgnoreCase (no))
            return false;

        throw Failure { badArguments, option + " expects " + yes + " or " + no + ", not \"" + text + "\"" };
    }

    int parseBlockSize (const juce::String& text)
    {
        // Only digits are allowed, so "-5" and "512.0" are refused. An empty text parses as 0 and
        // fails the lower bound.
        const auto blockSize = text.getIntValue();

        if (! text.containsOnly ("0123456789") || blockSize < 1 || blockSize > maxBlockSize)
            throw Failure { badArguments, "--block expects a whole number of samples from 1 to " + juce::String (maxBlockSize) + ", not \"" + text + "\"" };

        return blockSize;
    }

    // Not the framework's resolveAsFile(), which takes quotes off a name that has them.
    juce::File fileNamed (const juce::String& name) { return juce::File::getCurrentWorkingDirectory().getChildFile (name); }
}

Options kv3tRender::parseArguments (const juce::StringArray& args)
{
    // The program's name is not in args, so every entry here is an option or a file.
    const juce::ArgumentList list ("kv3t-render", args);
    Options options;
    juce::StringArray files;

    for (int i = 0; i < list.size(); ++i)
    {
        const auto arg = list[i];

        if (! arg.isLongOption())
        {
            // Every argument that is not a long option counts as a file name, in the order given.
            files.add (arg.text);
            continue;
        }

        // The option's name without any "=value" is used in messages: "--gain=62" gives "--gain".
        const auto option = arg.text.upToFirstOccurrenceOf ("=", false, false);

        // These two flags take no value, so they never consume the next argument.
        if (arg == "--quiet" || arg == "--list-presets")
        {
            (arg == "--quiet" ? options.quiet : options.listPresets) = true;
            continue;
        }

        juce::String value;

        // Without an equals sign, the next argument is taken as the value even if it starts with
        // dashes. For example, "--gain --quiet" makes "--quiet" the value, which then fails the
        // number check.
        if (arg.text.containsChar ('='))
            value = arg.getLongOptionValue();
        else if (i + 1 < list.size())
            value = list[++i].text;
        else
            throw Failure { badArguments, option + " needs a value" };

        if (arg.isLongOption ("--gain"))
            options.gain = parseKnobValue (option, value, Parameters::gain);
        else if (arg.isLongOption ("--peak-reduction"))
            options.peakReduction = parseKnobValue (option, value, Parameters::peakReduction);
        else if (arg.isLongOption ("--mode"))
            options.limit = parseChoice (option, value, "limit", "compress");
        else if (arg.isLongOption ("--power"))
            options.power = parseChoice (option, value, "on", "off");
        else if (arg.isLongOption ("--state"))
            options.state = fileNamed (value);
        else if (arg.isLongOption ("--preset"))
            options.preset = value;
        else if (arg.isLongOption ("--save-state"))
            options.saveState = fileNamed (value);
        else if (arg.isLongOption ("--plot"))
            options.plot = fileNamed (value);
        else if (arg.isLongOption ("--block"))
            options.blockSize = parseBlockSize (value);
        else
            throw Failure { badArguments, "unknown option " + option };
    }

    // --list-presets alone needs no files. Given together with files, it falls through to the
    // usual checks.
    if (options.listPresets && files.isEmpty())
        return options;

    // Exactly two file names are required: the input and the output.
    if (files.size() != 2)
        throw Failure { badArguments, "expected an input and an output file" };

    // Only one starting point is allowed, although applySettings could apply both in turn.
    if (options.state.has_value() && options.preset.has_value())
        throw Failure { badArguments, "--state and --preset both give the settings to start from; give one of them" };

    // Both names are resolved against the current working directory.
    options.input = fileNamed (files[0]);
    options.output = fileNamed (files[1]);
    return options;
}

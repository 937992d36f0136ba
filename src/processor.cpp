#include "processor.h"

#include "EngineMath.h"
#include "PluginEditor.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <limits>

namespace
{
    // Parameter identifiers, in the order the host sees the parameters.
    namespace ParamID
    {
        constexpr const char* gain = "gain";
        constexpr const char* peakReduction = "peakReduction";
        constexpr const char* mode = "mode";
        constexpr const char* meter = "meter";
        constexpr const char* power = "power";
    }

    // One-pole smoothing coefficient for a time constant in seconds at the given rate.
    double onePole (double timeConstantSeconds, double rate)
    {
        return std::exp (-1.0 / (timeConstantSeconds * rate));
    }

    // Time constants of the engine, in seconds.
    constexpr double envelopeAttackTime = 0.0005;
    constexpr double envelopeReleaseTime = 0.005;
    constexpr double stageAttackTime = 0.015;
    constexpr double fastReleaseTime = 0.035;
    constexpr double releaseMemoryTime = 8.0;
    constexpr double dcBlockerCornerHz = 8.0;
    constexpr double gainRampTime = 0.03;
    constexpr double powerRampTime = 0.02;

    constexpr double attackSlewDbPerSecond = 700.0;

    // Samples beyond this magnitude (some 360 dB above full scale) cannot be audio; they are
    // clipped so that neither the oversampler's filters nor the level measurement overflow.
    constexpr float inputLimit = 1.0e18f;

    constexpr float meterFloorDb = -100.0f;

    bool isOn (float rawValue) noexcept { return rawValue > 0.5f; }

    //==============================================================================
    // Exact but cheaper forms of the engine's per-sample functions. Each agrees with the
    // straightforward expression to within a few units in the last place.

    // Decibels through the natural exponential and logarithm, several times cheaper than
    // pow (10, x) and log10.
    constexpr double nepersPerDecibel = 0.11512925464970228420; // ln (10) / 20

    double decibelsToGain (double decibels) noexcept { return EngineMath::exp (nepersPerDecibel * decibels); }

    // The make-up gain for a value of the gain control: -30 dB at 0, 0 dB at 50, +20 dB at 100.
    double makeUpGain (float gain) noexcept
    {
        return decibelsToGain (gain > 50.0f ? 0.4 * (gain - 50.0f) : 0.6 * gain - 30.0);
    }

    // The knee's power of the envelope, 3 in compress mode and 14 in limit mode, by
    // multiplication.
    template <typename Value>
    Value kneePower (Value envelope, bool limitMode) noexcept
    {
        if (! limitMode)
            return envelope * envelope * envelope;

        const auto e2 = envelope * envelope;
        const auto e4 = e2 * e2;
        return (e4 * e4) * (e4 * e2);
    }

    using EngineMath::Double2;
    using Float2 = float __attribute__ ((vector_size (8)));

    Double2 lanewiseMin (Double2 a, Double2 b) noexcept { return a < b ? a : b; }
    Double2 lanewiseMax (Double2 a, Double2 b) noexcept { return a > b ? a : b; }

    // The gain reduction in dB from the fast and the slow stage.
    const Double2 stageWeights { 0.6, 0.4 };

    double gainReduction (Double2 stages) noexcept
    {
        const Double2 weighted = stageWeights * stages;
        return weighted[0] + weighted[1];
    }

    // e^x - 1 by its series to the fourth power, for arguments no further from 0 than this:
    // the first term left out is below 1e-17, a tenth of the last place of e^x.
    constexpr double tinyArgument = 1.0e-3;

    // The series past its first term: e^x - 1 = x + x^2 expm1SeriesTail (x, x^2).
    double expm1SeriesTail (double x, double x2) noexcept { return (1.0 / 2.0 + x * (1.0 / 6.0)) + x2 * (1.0 / 24.0); }

    double expm1Series (double x) noexcept
    {
        const double x2 = x * x;
        return x + x2 * expm1SeriesTail (x, x2);
    }

    bool hasSse42() noexcept
    {
       #if JUCE_INTEL
        __builtin_cpu_init();
        return __builtin_cpu_supports ("sse3") && __builtin_cpu_supports ("ssse3")
               && __builtin_cpu_supports ("sse4.1") && __builtin_cpu_supports ("sse4.2");
       #else
        return false;
       #endif
    }

    /** Non-finite samples become silence and absurdly large ones are clipped, so that one
        bad value from upstream cannot poison the filters for the rest of the session. */
    void sanitise (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept
    {
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        {
            auto* data = buffer.getWritePointer (ch, startSample);

            for (int i = 0; i < numSamples; ++i)
                data[i] = std::isfinite (data[i]) ? juce::jlimit (-inputLimit, inputLimit, data[i]) : 0.0f;
        }
    }

    //==============================================================================
    // Reading a saved state. Hosts hand back whatever their project files hold, so the blob
    // is checked before the framework's XML parser, which trusts its input, sees it.

    constexpr juce::uint32 stateMagic = 0x21324356; // "VC2!"
    constexpr int stateHeaderSize = 8;

    // A KV-3T state is a few hundred bytes; anything far larger is not one.
    constexpr int maxStateTextBytes = 1 << 16;

    // A KV-3T state has six elements; far more means it is not one.
    constexpr int maxElements = 256;

    /** Strict UTF-8 check: the parser steps over multi-byte sequences without looking, so a
        broken sequence at the end of the text would lead it past the terminating zero. */
    bool isValidUtf8 (const unsigned char* text, size_t length) noexcept
    {
        for (size_t i = 0; i < length;)
        {
            const auto lead = text[i];

            if (lead < 0x80)
            {
                ++i;
                continue;
            }

            int extra = 0;
            juce::uint32 codePoint = 0, minimum = 0;

            if ((lead & 0xe0) == 0xc0)
                extra = 1, codePoint = lead & 0x1fu, minimum = 0x80;
            else if ((lead & 0xf0) == 0xe0)
                extra = 2, codePoint = lead & 0x0fu, minimum = 0x800;
            else if ((lead & 0xf8) == 0xf0)
                extra = 3, codePoint = lead & 0x07u, minimum = 0x10000;
            else
                return false;

            if (length - i <= (size_t) extra)
                return false;

            for (int k = 1; k <= extra; ++k)
            {
                const auto next = text[i + (size_t) k];

                if ((next & 0xc0) != 0x80)
                    return false;

                codePoint = (codePoint << 6) | (next & 0x3fu);
            }

            if (codePoint < minimum || codePoint > 0x10ffff || (codePoint >= 0xd800 && codePoint <= 0xdfff))
                return false;

            i += (size_t) extra + 1;
        }

        return true;
    }

    /** A state is plain XML as the framework writes it: an XML declaration, then elements with
        attributes and text. Anything else is refused: document type declarations, whose
        entities the parser expands without limit, and comments, CDATA sections and processing
        instructions, among which the parser can loop forever. Every element level the parser
        and the value tree recurse into starts at a '<' of the text, so limiting the count of
        '<' limits both the nesting and the size of the tree, however malformed the text. */
    bool hasSafeStructure (std::string_view text) noexcept
    {
        if (text.starts_with ("<?xml"))
            if (const auto end = text.find ("?>"); end != std::string_view::npos)
                text.remove_prefix (end + 2);

        int elements = 0;

        for (auto i = text.find ('<'); i != std::string_view::npos; i = text.find ('<', i + 1))
        {
            const auto next = i + 1 < text.size() ? text[i + 1] : '\0';

            if (next == '!' || next == '?' || ++elements > maxElements)
                return false;
        }

        return true;
    }

    /** The value tree of a loaded document: each attribute becomes a property holding its text
        (an attribute given twice keeps its last value, as the framework's XML writer would
        write it back), each child element a child tree. */
    juce::ValueTree treeFromXml (const juce::XmlElement& xml)
    {
        juce::ValueTree tree (xml.getTagName());

        for (int i = 0; i < xml.getNumAttributes(); ++i)
            tree.setProperty (xml.getAttributeName (i), xml.getAttributeValue (i), nullptr);

        for (auto* child : xml.getChildIterator())
            if (! child->isTextElement())
                tree.appendChild (treeFromXml (*child), nullptr);

        return tree;
    }

    /** The XML document of a state blob: the magic, a 32-bit length, the text (cut at the
        length or at the end of the data, and at a zero byte) and a terminating zero. Returns
        nullptr for anything that is not a sound KV-3T state. */
    std::unique_ptr<juce::XmlElement> parseStateBlob (const void* data, int sizeInBytes)
    {
        if (data == nullptr || sizeInBytes <= stateHeaderSize)
            return nullptr;

        const auto* bytes = static_cast<const unsigned char*> (data);

        if (juce::ByteOrder::littleEndianInt (bytes) != stateMagic)
            return nullptr;

        const auto storedLength = (int) juce::ByteOrder::littleEndianInt (bytes + 4);

        if (storedLength <= 0)
            return nullptr;

        const auto* text = bytes + stateHeaderSize;
        const auto available = (size_t) juce::jmin (storedLength, sizeInBytes - stateHeaderSize);
        const auto length = (size_t) (std::find (text, text + available, 0) - text);

        if (length == 0 || length > (size_t) maxStateTextBytes || ! isValidUtf8 (text, length))
            return nullptr;

        const std::string_view view (reinterpret_cast<const char*> (text), length);

        if (! hasSafeStructure (view))
            return nullptr;

        return juce::parseXML (juce::String::fromUTF8 (view.data(), (int) view.size()));
    }
}

//==============================================================================
KV3TProcessor::KV3TProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    , apvts (*this, nullptr, "PARAMS", createParameterLayout())
    , engineUsesSse42 (hasSse42())
{
}

KV3TProcessor::~KV3TProcessor() = default;

juce::AudioProcessorValueTreeState::ParameterLayout KV3TProcessor::createParameterLayout()
{
    const juce::NormalisableRange<float> percent { 0.0f, 100.0f, 0.1f };

    return {
        std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { ParamID::gain, 1 }, "Gain", percent, 50.0f),
        std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { ParamID::peakReduction, 1 }, "Peak Reduction", percent, 40.0f),
        std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { ParamID::mode, 1 }, "Mode", juce::StringArray { "Compress", "Limit" }, 0),
        std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { ParamID::meter, 1 }, "Meter", juce::StringArray { "Output +10", "Gain Reduction", "Output +4" }, 1),
        std::make_unique<juce::AudioParameterBool> (juce::ParameterID { ParamID::power, 1 }, "Power", true),
    };
}

//==============================================================================
const juce::String KV3TProcessor::getName() const { return "KV-3T"; }

double KV3TProcessor::getTailLengthSeconds() const { return 0.0; }
bool KV3TProcessor::acceptsMidi() const { return false; }
bool KV3TProcessor::producesMidi() const { return false; }

juce::AudioProcessorEditor* KV3TProcessor::createEditor() { return new KV3TEditor (*this); }
bool KV3TProcessor::hasEditor() const { return true; }

int KV3TProcessor::getNumPrograms() { return 1; }
int KV3TProcessor::getCurrentProgram() { return 0; }
void KV3TProcessor::setCurrentProgram (int) {}

// The VST3 wrapper publishes a one-entry program list, and hosts reject a program
// without a name.
const juce::String KV3TProcessor::getProgramName (int index) { return index == 0 ? "Default" : juce::String(); }
void KV3TProcessor::changeProgramName (int, const juce::String&) {}

bool KV3TProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();

    return (output == juce::AudioChannelSet::mono() || output == juce::AudioChannelSet::stereo())
           && layouts.getMainInputChannelSet() == output;
}

//==============================================================================
void KV3TProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    const auto numChannels = (size_t) juce::jmax (1, getTotalNumOutputChannels());
    preparedBlockSize = juce::jmax (1, samplesPerBlock);

    oversampling = std::make_unique<juce::dsp::Oversampling<float>> (numChannels,
                                                                     1,
                                                                     juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR,
                                                                     true,
                                                                     true);
    oversampling->initProcessing ((size_t) preparedBlockSize);

    const auto latency = (int) std::round (oversampling->getLatencyInSamples());
    setLatencySamples (latency);

    bypassDelay.assign (numChannels, std::vector<float> ((size_t) juce::jmax (1, latency), 0.0f));
    bypassDelayPos = 0;

    oversampledRate = 2.0 * sampleRate;

    envAttackCoeff = onePole (envelopeAttackTime, oversampledRate);
    envReleaseCoeff = onePole (envelopeReleaseTime, oversampledRate);
    stageAttackCoeff = onePole (stageAttackTime, oversampledRate);
    fastReleaseCoeff = onePole (fastReleaseTime, oversampledRate);
    memoryCoeff = onePole (releaseMemoryTime, oversampledRate);
    dcBlockCoeff = onePole (1.0 / (2.0 * juce::MathConstants<double>::pi * dcBlockerCornerHz), oversampledRate);

    envelope = 0.0;
    fastStageDb = 0.0;
    slowStageDb = 0.0;
    releaseMemory = 0.0;
    gainFactor = 1.0;
    satPrev = {};
    dcOut = {};

    gainSmoother.reset (oversampledRate, gainRampTime);
    powerSmoother.reset (oversampledRate, powerRampTime);
}

void KV3TProcessor::releaseResources() {}

//==============================================================================
void KV3TProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    if (oversampling == nullptr)
        return;

    // Hosts that hand over more samples than they announced get them in announced-size pieces.
    for (int start = 0; start < buffer.getNumSamples(); start += preparedBlockSize)
        processOversampled (buffer, start, juce::jmin (preparedBlockSize, buffer.getNumSamples() - start));

    if (buffer.getNumSamples() == 0)
        processOversampled (buffer, 0, 0);

    publishMeters (buffer);
}

void KV3TProcessor::processOversampled (juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    const auto peakReduction = apvts.getRawParameterValue (ParamID::peakReduction)->load();
    const auto mode = apvts.getRawParameterValue (ParamID::mode)->load();
    const auto gain = apvts.getRawParameterValue (ParamID::gain)->load();
    const auto power = apvts.getRawParameterValue (ParamID::power)->load();

    gainSmoother.setTargetValue (gain);
    powerSmoother.setTargetValue (isOn (power) ? 1.0f : 0.0f);

    sanitise (buffer, startSample, numSamples);

    const auto numChannels = juce::jmin ((size_t) buffer.getNumChannels(), oversampling->numChannels);
    juce::dsp::AudioBlock<float> hostBlock (buffer.getArrayOfWritePointers(), numChannels, (size_t) startSample, (size_t) numSamples);

    auto upsampled = oversampling->processSamplesUp (hostBlock);

    if (upsampled.getNumSamples() > 0)
    {
       #if JUCE_INTEL
        if (engineUsesSse42)
            runEngineSse42 (upsampled, (double) peakReduction, isOn (mode));
        else
       #endif
            runEngineBaseline (upsampled, (double) peakReduction, isOn (mode));
    }

    oversampling->processSamplesDown (hostBlock);
}

[[gnu::always_inline]] inline void KV3TProcessor::runEngine (juce::dsp::AudioBlock<float>& block, double peakReduction, bool limitMode)
{
    const auto numSamples = (int) block.getNumSamples();
    const bool stereo = block.getNumChannels() >= 2;
    // A mono block runs its one channel through both lanes, which then compute the same values.
    auto* left = block.getChannelPointer (0);
    auto* right = block.getChannelPointer (stereo ? 1 : 0);

    const double driveOffsetDb = limitMode ? 6.0 : 0.0;
    const double drive = peakReduction > 0.0 ? std::pow (10.0, (0.6 * peakReduction - 16.0 + driveOffsetDb) / 20.0) : 0.0;
    const double maxAttackStep = attackSlewDbPerSecond / oversampledRate;
    const Double2 envCoeffs { envAttackCoeff, envReleaseCoeff };
    const Double2 drivenEnvInputs = drive * Double2 { 1.0 - envAttackCoeff, 1.0 - envReleaseCoeff };
    const double stageAttackInput = 1.0 - stageAttackCoeff;
    const double fastReleaseInput = 1.0 - fastReleaseCoeff;
    const double slowReleaseRate = -1.0 / oversampledRate;
    const bool slowReleaseBySeries = -2.0 * slowReleaseRate <= tinyArgument; // the release time is at least 0.5 s
    const double memoryInput = -std::expm1 (-1.0 / (releaseMemoryTime * oversampledRate)); // 1 - memoryCoeff

    // The loop smooths the slow stage's release time in seconds, 0.5 + 4.5 memory, rather than
    // the memory itself: it follows the same one-pole smoothing, towards 0.5 + 4.5 min (gr / 10, 1),
    // and it is what the release needs.
    const Double2 releaseTimeWeights = (4.5 * memoryInput / 10.0) * stageWeights;
    const double releaseTimeCeiling = 4.5 * memoryInput;
    const double releaseTimeFloor = 0.5 * memoryInput;

    // The saturator, (tanh (0.22 m a + 0.1) - tanh (0.1)) / (0.22 (1 - tanh^2 (0.1))) for the
    // make-up gain m and the gain-reduced sample a, takes tanh z as 1 - 2 / (e^2z + 1), which
    // is exact at both ends, where the exponential overflows or underflows. That makes it
    // offset - numerator / (e^(0.44 m a + 0.2) + 1), with the offset computed by the same
    // expression at a = 0, so that silence stays exactly 0.
    const double t0 = std::tanh (0.1);
    const double saturatorNumerator = 2.0 / (0.22 * (1.0 - t0 * t0));
    const double saturatorOffset = saturatorNumerator / (EngineMath::exp (0.2) + 1.0);

    // How a dB of each stage moves the element gain 10^(-gr/20), in nepers, and the attack
    // factor and the slew limit scaled by it. The scale is negative: a rising stage lowers the
    // gain, so on this scale min and max swap.
    const Double2 stageNepers = -nepersPerDecibel * stageWeights;
    const Double2 attackNepers = stageNepers * stageAttackInput;
    const Double2 maxStepNepers = stageNepers * maxAttackStep;

    // Everything the loop carries from sample to sample lives in locals, smoothers included,
    // so that the stores to the float block cannot force it back to memory. The left and
    // right lanes of the saturator and the DC blocker are computed together.
    double env = envelope, releaseTime = 0.5 + 4.5 * releaseMemory;
    Double2 stages { fastStageDb, slowStageDb };
    Double2 sat { satPrev[0], satPrev[1] };
    Double2 dc { dcOut[0], dcOut[1] };
    auto gainRamp = gainSmoother;
    auto powerRamp = powerSmoother;

    // The stages move by a small fraction of a dB per sample, so each sample's element gain
    // is the previous one, gainBase, times e^u for a tiny u, gainStep, and the series of e^u
    // is much quicker than an exponential. The loop's critical path runs from one sample's
    // element gain through the detector, the knee and the stages to the next one's, so the
    // detector takes the product of the series and its input expanded term by term, instead
    // of waiting for the element gain itself.
    double gainBase = gainFactor, gainStep = 0.0;

    // The make-up gain only needs evaluating while its control ramps. With POWER on and steady
    // the crossfade passes the processed signal unchanged, so it only runs while POWER ramps or
    // is off.
    const bool gainRamping = gainRamp.isSmoothing();
    const bool crossfading = powerRamp.isSmoothing() || ! isOn (powerRamp.getTargetValue());
    double saturatorDrive = 0.44 * makeUpGain (gainRamp.getTargetValue());

    for (int n = 0; n < numSamples; ++n)
    {
        if (gainRamping)
            saturatorDrive = 0.44 * makeUpGain (gainRamp.getNextValue());

        const Double2 x = __builtin_convertvector (Float2 { left[n], right[n] }, Double2);

        // e^u - 1 = u + u^2 series for |u| <= tinyArgument; after a larger step the element gain
        // is computed from the stages again.
        double u = gainStep, u2 = u * u;

        if (u2 > tinyArgument * tinyArgument) [[unlikely]]
        {
            gainBase = decibelsToGain (-gainReduction (stages));
            u = u2 = 0.0;
        }

        const double series = expm1SeriesTail (u, u2);
        const double elementGain = (gainBase + gainBase * u) + (gainBase * u2) * series;

        // Stereo-linked peak detector on the gain-reduced signal: a feedback leveler. Rise and
        // fall are picked with max, not a branch, which would be mispredicted half the time on
        // noisy programme: an attack coefficient always moves faster than its release, so for a
        // rise the attack's result is the larger one and for a fall the release's.
        const double peak = std::max (std::abs (x[0]), std::abs (x[1]));
        const Double2 drivenPeak = (gainBase * peak) * drivenEnvInputs;
        const Double2 firstOrder = (envCoeffs * env + drivenPeak) + drivenPeak * u;
        const Double2 envelopes = firstOrder + (drivenPeak * u2) * series;
        env = std::max (envelopes[0], envelopes[1]);

        // The level's distances from the stages. The envelope to the first order in u is
        // within a relative 5e-7 of the exact one and ready much earlier, so the logarithm
        // picks its table entry from the knee of that.
        const Double2 distances = EngineMath::decibelsAbove (1.0 + kneePower (env, limitMode),
                                                             1.0 + kneePower (firstOrder, limitMode),
                                                             stages);

        // Both stages rise at the attack rate, but by no more than the slew step, and fall at
        // their release rates; the slow one's release lengthens with the release memory. The
        // next gain step is computed from the distances directly, alongside the stages' steps.
        const double slowReleaseExponent = slowReleaseRate / releaseTime;
        const Double2 releaseInputs { fastReleaseInput, slowReleaseBySeries ? -expm1Series (slowReleaseExponent) : -std::expm1 (slowReleaseExponent) };

        Double2 steps = lanewiseMax (stageAttackInput * distances, releaseInputs * distances);
        Double2 gainSteps = lanewiseMin (attackNepers * distances, (stageNepers * releaseInputs) * distances);

        // The slew limit only acts on a jump of the level of some 10 dB or more; everywhere
        // else a predicted branch keeps it off the critical path.
        if (steps[0] > maxAttackStep || steps[1] > maxAttackStep) [[unlikely]]
        {
            steps = lanewiseMin (steps, Double2 { maxAttackStep, maxAttackStep });
            gainSteps = lanewiseMax (gainSteps, maxStepNepers);
        }

        stages += steps;
        gainStep = gainSteps[0] + gainSteps[1];

        // Release memory: 10 dB of gain reduction or more counts as full.
        const Double2 releaseTimeTerms = releaseTimeWeights * stages;
        releaseTime = (memoryCoeff * releaseTime + releaseTimeFloor) + std::min (releaseTimeTerms[0] + releaseTimeTerms[1], releaseTimeCeiling);

        // Saturator and DC blocker; a mono block's right lane carries the left signal.
        // The exponent is at most saturatorGain peak + 0.2: only absurd levels leave the range
        // of the inline exponential.
        const double saturatorGain = elementGain * saturatorDrive;
        const Double2 exponent = saturatorGain * x + 0.2;
        const Double2 rise = saturatorGain * peak < 700.0 ? EngineMath::expInRange (exponent) : EngineMath::exp (exponent);
        const Double2 s = saturatorOffset - saturatorNumerator / (rise + 1.0);
        const Double2 y = s - sat + dcBlockCoeff * dc;
        sat = s;
        dc = y;

        Double2 out = y;

        if (crossfading)
        {
            const double w = powerRamp.getNextValue();
            out = w * y + (1.0 - w) * x;
        }

        const auto samples = __builtin_convertvector (out, Float2);
        right[n] = samples[1];
        left[n] = samples[0];

        gainBase = elementGain;
    }

    envelope = env;
    fastStageDb = stages[0];
    slowStageDb = stages[1];
    releaseMemory = (releaseTime - 0.5) / 4.5;
    gainFactor = decibelsToGain (-gainReduction (stages)); // exact, so rounding cannot accumulate over blocks
    satPrev = { sat[0], sat[1] };
    dcOut = { dc[0], dc[1] };
    gainSmoother = gainRamp;
    powerSmoother = powerRamp;
}

void KV3TProcessor::runEngineBaseline (juce::dsp::AudioBlock<float>& block, double peakReduction, bool limitMode)
{
    runEngine (block, peakReduction, limitMode);
}

#if JUCE_INTEL
// SSE3 loads a constant into both lanes of a register in one step, where the baseline loads
// it into one and copies it across: the loop has a dozen such constants.
[[gnu::target ("sse4.2")]] void KV3TProcessor::runEngineSse42 (juce::dsp::AudioBlock<float>& block, double peakReduction, bool limitMode)
{
    runEngine (block, peakReduction, limitMode);
}
#endif

void KV3TProcessor::publishMeters (const juce::AudioBuffer<float>& buffer)
{
    const bool powered = isOn (apvts.getRawParameterValue (ParamID::power)->load());

    gainReductionDb = powered ? (float) (-20.0 * std::log10 (gainFactor)) : 0.0f;

    double sum = 0.0;

    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        sum += buffer.getRMSLevel (ch, 0, buffer.getNumSamples());

    const auto average = (float) (sum / juce::jmax (1, buffer.getNumChannels()));
    auto levelDb = meterFloorDb;

    if (powered && average > 0.0f)
        levelDb = std::isfinite (average) ? juce::jmax (20.0f * std::log10 (average), meterFloorDb)
                                          : 20.0f * std::log10 (std::numeric_limits<float>::max());

    outputLevelDb = levelDb;
}

//==============================================================================
void KV3TProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // The dry signal is delayed by the reported latency, so that switching the host's
    // bypass does not shift the audio in time.
    if (getLatencySamples() <= 0 || bypassDelay.empty())
        return;

    const auto numChannels = juce::jmin (buffer.getNumChannels(), (int) bypassDelay.size());
    const auto length = (int) bypassDelay.front().size();
    auto* const* channels = buffer.getArrayOfWritePointers();
    auto pos = bypassDelayPos;

    for (int s = 0; s < buffer.getNumSamples(); ++s)
    {
        for (int ch = 0; ch < numChannels; ++ch)
            std::swap (bypassDelay[(size_t) ch][(size_t) pos], channels[ch][s]);

        pos = (pos + 1) % length;
    }

    bypassDelayPos = pos;
}

//==============================================================================
void KV3TProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const auto state = apvts.copyState();

    if (const auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void KV3TProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = parseStateBlob (data, sizeInBytes);

    if (xml == nullptr)
        return;

    auto state = treeFromXml (*xml);
    prepareLoadedValues (state);
    apvts.replaceState (state);
}

// Every child that names a parameter sets it in turn when the tree is replaced. Choice
// parameters snap an exact half to the even index, but a stored half is meant as the upper
// one; and a "value" that reads as not-a-number would leave the parameter undefined, so like
// any text that is not a number it reads as 0.
void KV3TProcessor::prepareLoadedValues (juce::ValueTree& state)
{
    for (auto child : state)
    {
        auto* parameter = apvts.getParameter (child.getProperty ("id").toString());

        if (parameter == nullptr || ! child.hasProperty ("value"))
            continue;

        const auto value = (double) child.getProperty ("value");

        if (std::isnan (value))
            child.setProperty ("value", 0.0, nullptr);
        else if (dynamic_cast<juce::AudioParameterChoice*> (parameter) != nullptr && value - std::floor (value) == 0.5)
            child.setProperty ("value", std::ceil (value), nullptr);
    }
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new KV3TProcessor();
}

/*
 * Runs the leveler as a plug-in. The constructor keeps references to the tree's raw atomics, and
 * prepareToPlay sizes the oversampler, the latency and the bypass delay. processBlock cuts each
 * host buffer into pieces of at most the prepared size: with 512, a 1300-sample buffer runs as
 * 512, 512 and 276. Each piece is sanitised, upsampled, run through the engine and downsampled in
 * place. Meters and, while an inspector listens, one record follow per block. Until prepareToPlay
 * has run, preparedBlockSize is 0 and nothing is processed.
 */
#include "processor.h"

#include "Parameters.h"
#include "ProductInfo.h"
#include "editor/PluginEditor.h"
#include "state/StateCodec.h"

#include <cmath>
#include <limits>
#include <tuple>

namespace
{
    // Samples beyond this magnitude (some 360 dB above full scale) cannot be audio; they are
    // clipped so that neither the oversampler's filters nor the level measurement overflow.
    constexpr float inputLimit = 1.0e18f;

    using Parameters::isOn;

    /** A control's value with a host's modulation added, kept within its range. */
    float modulated (float value, float modulation, const Parameters::Definition& definition) noexcept
    {
        // A zero offset returns the stored value as it is; otherwise the sum is clamped, so with a
        // maximum of 100, 95 plus 10 gives 100.
        return modulation == 0.0f ? value : juce::jlimit (definition.minimum, definition.maximum, value + modulation);
    }

    std::atomic<float>& valueOf (juce::AudioProcessorValueTreeState& apvts, const Parameters::Definition& definition)
    {
        return *apvts.getRawParameterValue (definition.id);
    }

    /** Non-finite samples become silence and absurdly large ones are clipped, so that one
        bad value from upstream cannot poison the filters for the rest of the session. */
    void sanitise (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept
    {
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        {
            auto* data = buffer.getWritePointer (ch, startSample);

            // NaN and infinities become 0 and finite samples are held within ±1e18, in place in
            // the host's buffer.
            for (int i = 0; i < numSamples; ++i)
                data[i] = std::isfinite (data[i]) ? juce::jlimit (-inputLimit, inputLimit, data[i]) : 0.0f;
        }
    }
}

//==============================================================================
KV3TProcessor::KV3TProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    , apvts (*this, nullptr, "PARAMS", Parameters::createLayout())
    , rawValues { valueOf (apvts, Parameters::gain), valueOf (apvts, Parameters::peakReduction), valueOf (apvts, Parameters::mode), valueOf (apvts, Parameters::power) }
{
}

KV3TProcessor::~KV3TProcessor() = default;

//==============================================================================
const juce::String KV3TProcessor::getName() const { return ProductInfo::product; }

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

// Mono or stereo are taken, with the input matching the output, so mono in with stereo out is
// refused, as is a disabled input.
bool KV3TProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();

    return (output == juce::AudioChannelSet::mono() || output == juce::AudioChannelSet::stereo())
           && layouts.getMainInputChannelSet() == output;
}

// One channel gives mono on both sides; any other count, 0 or 6 included, gives stereo.
juce::AudioProcessor::BusesLayout KV3TProcessor::layoutFor (int numChannels)
{
    const auto set = numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    return layout;
}

// Definitions are matched by address, so only these two objects set an offset; any other
// definition is ignored.
void KV3TProcessor::setModulation (const Parameters::Definition& definition, float offset) noexcept
{
    if (&definition == &Parameters::gain)
        gainModulation = offset;
    else if (&definition == &Parameters::peakReduction)
        peakReductionModulation = offset;
}

//==============================================================================
void KV3TProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    samplesProcessed = 0;
    const auto numChannels = (size_t) juce::jlimit (1, 2, getTotalNumOutputChannels());
    // The size is at least 1, so a host announcing 0 still leaves the processor marked prepared.
    preparedBlockSize = juce::jmax (1, samplesPerBlock);

    oversampler.prepare ((int) numChannels, preparedBlockSize);

    // The latency is the oversampler's, rounded, so it can only be read after the oversampler is
    // prepared.
    const auto latency = latencyInSamples();
    setLatencySamples (latency);

    bypassDelay.assign (numChannels, std::vector<float> ((size_t) juce::jmax (1, latency), 0.0f));
    bypassDelayPos = 0;

    engine.prepare (sampleRate);
}

void KV3TProcessor::releaseResources() {}

int KV3TProcessor::latencyInSamples() const noexcept
{
    return (int) std::round (oversampler.getLatencyInSamples());
}

void KV3TProcessor::startFromRest() noexcept
{
    if (preparedBlockSize == 0)
        return;

    // Clears the oversampler's history, prepares the engine again at the current rate and silences
    // the bypass line.
    oversampler.reset();
    engine.prepare (getSampleRate());

    for (auto& channel : bypassDelay)
        std::fill (channel.begin(), channel.end(), 0.0f);

    bypassDelayPos = 0;
}

//==============================================================================
void KV3TProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    // Unprepared, the buffer is left as the host gave it.
    if (preparedBlockSize == 0)
        return;

    // Sampled once per block, so input and output levels land in the same record.
    inspecting = inspectorFeed.isActive();
    inputLevels = {};

    // Hosts that hand over more samples than they announced get them in announced-size pieces.
    for (int start = 0; start < buffer.getNumSamples(); start += preparedBlockSize)
        processOversampled (buffer, start, juce::jmin (preparedBlockSize, buffer.getNumSamples() - start));

    if (buffer.getNumSamples() == 0)
        processOversampled (buffer, 0, 0);

    // Read once after all pieces, so the meters show the reduction at the end of the block.
    const auto reductionDb = gainReductionNowDb();
    publishMeters (buffer, reductionDb);

    if (inspecting)
        publishToInspector (buffer, reductionDb);

    // Advanced after publishing, so the record's position is that of the block's first sample.
    samplesProcessed += buffer.getNumSamples();
}

void KV3TProcessor::publishToInspector (const juce::AudioBuffer<float>& output, float reductionDb)
{
    InspectorFeed::Levels outputLevels;

    for (int ch = 0; ch < output.getNumChannels(); ++ch)
        outputLevels.add (output.getReadPointer (ch), output.getNumSamples());

    InspectorFeed::Record record;
    std::tie (record.inputPeakDb, record.inputRmsDb) = inputLevels.inDecibels();
    std::tie (record.outputPeakDb, record.outputRmsDb) = outputLevels.inDecibels();
    record.gainReductionDb = reductionDb;
    record.releaseMemory = (float) engine.getReleaseMemory();
    record.samplePosition = samplesProcessed;
    record.numSamples = output.getNumSamples();
    inspectorFeed.push (record);
}

void KV3TProcessor::processOversampled (juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    // Parameters and modulation are read once per piece, so a change takes effect at the next
    // piece.
    const auto peakReduction = modulated (rawValues.peakReduction.load(), peakReductionModulation, Parameters::peakReduction);
    const auto mode = Parameters::modeFor (rawValues.mode.load());
    const auto gain = modulated (rawValues.gain.load(), gainModulation, Parameters::gain);
    const auto power = rawValues.power.load();

    sanitise (buffer, startSample, numSamples);

    // The input's levels, as the engine takes it, while an inspector shows them.
    if (inspecting)
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            inputLevels.add (buffer.getReadPointer (ch, startSample), numSamples);

    // Limited to the channels the oversampler was prepared for; further host channels pass through
    // untouched.
    const auto numChannels = (size_t) juce::jmin (buffer.getNumChannels(), oversampler.getNumChannels());
    juce::dsp::AudioBlock<float> hostBlock (buffer.getArrayOfWritePointers(), numChannels, (size_t) startSample, (size_t) numSamples);

    // The engine works on the oversampler's own buffer, and processSamplesDown writes the result
    // back over the piece in hostBlock.
    auto upsampled = oversampler.processSamplesUp (hostBlock);

    engine.process (upsampled, { (double) peakReduction, mode == Parameters::Mode::limit, gain, isOn (power) });

    oversampler.processSamplesDown (hostBlock);
}

float KV3TProcessor::gainReductionNowDb() const
{
    // A gain factor of 0.5 reads as 6.02 dB of reduction, a factor of 1 as 0.
    return (float) (-20.0 * std::log10 (engine.getGainFactor()));
}

void KV3TProcessor::publishMeters (const juce::AudioBuffer<float>& buffer, float reductionDb)
{
    // With power off, the meters rest: no reduction, and the output at the floor.
    const bool powered = isOn (rawValues.power.load());

    gainReductionDb = powered ? reductionDb : 0.0f;

    double sum = 0.0;

    // The level is the average of the channels' RMS, not the RMS of all: 0.5 and 0 average 0.25,
    // about -12 dB.
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        sum += buffer.getRMSLevel (ch, 0, buffer.getNumSamples());

    const auto average = (float) (sum / juce::jmax (1, buffer.getNumChannels()));
    auto levelDb = Dbfs::floor;

    // Silence keeps the floor. A level that is not finite shows as the largest float's level,
    // about +771 dB, instead of an infinity.
    if (powered && average > 0.0f)
        levelDb = std::isfinite (average) ? juce::jmax (20.0f * std::log10 (average), Dbfs::floor)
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

    // Each sample is swapped with the one stored a line length earlier. With a line of 3, the
    // input at sample 0 comes out at sample 3. Channels past the line's count pass unchanged.
    for (int s = 0; s < buffer.getNumSamples(); ++s)
    {
        for (int ch = 0; ch < numChannels; ++ch)
            std::swap (bypassDelay[(size_t) ch][(size_t) pos], channels[ch][s]);

        pos = (pos + 1) % length;
    }

    // The position carries over, so the delay runs on across blocks.
    bypassDelayPos = pos;
}

//==============================================================================
void KV3TProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    StateCodec::write (apvts.copyState(), destData);
}

void KV3TProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // The result is dropped, and a refused state leaves every parameter as it was.
    restoreState (data, sizeInBytes);
}

bool KV3TProcessor::restoreState (const void* data, int sizeInBytes)
{
    // Only a tree that StateCodec::read accepts replaces the parameters; otherwise the method
    // returns false.
    auto state = StateCodec::read (data, sizeInBytes, apvts);

    if (! state.isValid())
        return false;

    apvts.replaceState (state);
    return true;
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new KV3TProcessor();
}

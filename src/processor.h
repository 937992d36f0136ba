#pragma once

#include "Dbfs.h"
#include "InspectorFeed.h"
#include "Parameters.h"
#include "engine/HalfBandOversampler.h"
#include "engine/LevelingEngine.h"
#include "presets/AbComparison.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <atomic>
#include <vector>

//==============================================================================
/** The KV-3T leveling amplifier: a stereo-linked feedback compressor/limiter with a
    programme-dependent release, run at twice the host rate through a soft asymmetric
    saturator.
*/
class KV3TProcessor : public juce::AudioProcessor
{
public:
    KV3TProcessor();
    ~KV3TProcessor() override;

    //==============================================================================
    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;

    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using AudioProcessor::processBlock;
    using AudioProcessor::processBlockBypassed;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    /** Takes a saved state as setStateInformation does, and tells whether it did: bytes that
        are not a sound KV-3T state change nothing. */
    bool restoreState (const void* data, int sizeInBytes);

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    /** The layout for a channel count: one input and one output bus, mono for one channel,
        stereo for two. */
    static BusesLayout layoutFor (int numChannels);

    /** The latency the processor reports once prepared: the oversampler's, in whole host
        samples, at any sample rate. */
    int latencyInSamples() const noexcept;

    /** Starts again from rest, as after a long silence: the oversampler, the leveler and the
        bypass delay, without allocating (a host's reset, from the audio thread). The
        parameters and a host's modulation stay. */
    void startFromRest() noexcept;

    /** A host's modulation of GAIN or PEAK REDUCTION: an offset that the engine adds to the
        parameter's value, within its range, without changing the value; 0 ends it. Only from
        the audio thread, or while no block is processed. */
    void setModulation (const Parameters::Definition&, float offset) noexcept;

    //==============================================================================
    juce::AudioProcessorValueTreeState apvts;

    /** The A and B settings the editor compares: kept here for as long as the plug-in runs,
        never in the saved state. Message thread only. */
    AbComparison abComparison;

    /** Meter feed, published at the end of every processed block for the editor. */
    std::atomic<float> gainReductionDb { 0.0f };  // positive dB
    std::atomic<float> outputLevelDb { Dbfs::floor }; // dBFS

    /** What each block did, for the editor's inspector while it is open. */
    InspectorFeed inspectorFeed;

private:
    friend class KV3TProcessorTestAccess;

    void processOversampled (juce::AudioBuffer<float>& buffer, int startSample, int numSamples);
    float gainReductionNowDb() const;
    void publishMeters (const juce::AudioBuffer<float>& buffer, float reductionDb);
    void publishToInspector (const juce::AudioBuffer<float>& output, float reductionDb);

    //==============================================================================
    /** The parameters' raw values as the audio thread reads them, found once. */
    struct RawValues
    {
        std::atomic<float>& gain;
        std::atomic<float>& peakReduction;
        std::atomic<float>& mode;
        std::atomic<float>& power;
    } rawValues;

    // What a host's modulation adds to the two continuous controls.
    float gainModulation = 0.0f, peakReductionModulation = 0.0f;

    HalfBandOversampler oversampler;
    LevelingEngine engine;
    int preparedBlockSize = 0; // 0 until prepared
    juce::int64 samplesProcessed = 0;

    // Within a block: whether an inspector takes its record, and the input's levels so far.
    bool inspecting = false;
    InspectorFeed::Levels inputLevels;

    std::vector<std::vector<float>> bypassDelay;
    int bypassDelayPos = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KV3TProcessor)
};

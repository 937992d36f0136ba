// The processor shell: identity, parameters, layouts, preparation, the meter feed and
// real-time safety.

#include "helpers/alloc_counter.h"
#include "helpers/processor_test_access.h"
#include "helpers/test_helpers.h"

#include <gtest/gtest.h>

using namespace testing_kv3t;

// Tests the audio processor in two ways: through its public interface, and through
// KV3TProcessorTestAccess for its internal coefficients and buffers. It checks what the processor
// reports to a host, its five parameters and how automation snaps their values, and which bus
// layouts it accepts. It also checks what preparation derives, how latency is reported, the meter
// values it publishes, and that processing allocates nothing and repeats exactly. Each test builds
// its own processor, and the tests that run audio call prepare first.
TEST (Processor, AnswersTheHostAsDeclared)
{
    KV3TProcessor processor;

    EXPECT_EQ (processor.getName(), "KV-3T");
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_EQ (processor.getBypassParameter(), nullptr);
    EXPECT_FALSE (processor.supportsDoublePrecisionProcessing());

    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "Default");

    // Out-of-range indices, negative ones included, get an empty name, and selecting one leaves
    // program 0 current.
    for (int index : { -1, 1, 7, 1000 })
    {
        EXPECT_EQ (processor.getProgramName (index), juce::String());
        processor.setCurrentProgram (index);
        EXPECT_EQ (processor.getCurrentProgram(), 0);
    }

    EXPECT_EQ (processor.getBusCount (true), 1);
    EXPECT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getMainBusNumInputChannels(), 2);
    EXPECT_EQ (processor.getMainBusNumOutputChannels(), 2);
}

TEST (Processor, DeclaresTheFiveParametersInOrder)
{
    struct Case
    {
        const char* id;
        const char* name;
        float start, end, interval, defaultValue;
        const char* defaultText;
        int numSteps;
    };

    // Float parameters with no explicit step count report the framework's default, so that default
    // is read here rather than written as a number.
    const int continuous = juce::AudioProcessor::getDefaultNumParameterSteps();
    const Case cases[] = {
        { "gain", "Gain", 0.0f, 100.0f, 0.1f, 50.0f, "50.0", continuous },
        { "peakReduction", "Peak Reduction", 0.0f, 100.0f, 0.1f, 40.0f, "40.0", continuous },
        { "mode", "Mode", 0.0f, 1.0f, 1.0f, 0.0f, "Compress", 2 },
        { "meter", "Meter", 0.0f, 2.0f, 1.0f, 1.0f, "Gain Reduction", 3 },
        { "power", "Power", 0.0f, 1.0f, 1.0f, 1.0f, "On", 2 },
    };

    KV3TProcessor processor;
    const auto& parameters = processor.getParameters();
    // The count must match before parameters are indexed by position, so a missing or extra
    // parameter stops the test here.
    ASSERT_EQ (parameters.size(), (int) std::size (cases));

    for (size_t i = 0; i < std::size (cases); ++i)
    {
        const auto& c = cases[i];
        SCOPED_TRACE (c.id);

        // Cast to the ranged base class so that float, choice and bool parameters are all checked
        // through one interface; the concrete classes are checked after the loop.
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (parameters[(int) i]);
        ASSERT_NE (parameter, nullptr);

        EXPECT_EQ (parameter->getParameterID(), c.id);
        EXPECT_EQ (parameter->getName (100), c.name);
        EXPECT_EQ (parameter->getVersionHint(), 1);
        EXPECT_EQ (parameter->getLabel(), juce::String());
        EXPECT_EQ (parameter->getCategory(), juce::AudioProcessorParameter::genericParameter);
        EXPECT_TRUE (parameter->isAutomatable());
        EXPECT_FALSE (parameter->isMetaParameter());
        EXPECT_FALSE (parameter->isOrientationInverted());

        const auto& range = parameter->getNormalisableRange();
        EXPECT_EQ (range.start, c.start);
        EXPECT_EQ (range.end, c.end);
        EXPECT_FLOAT_EQ (range.interval, c.interval);
        EXPECT_EQ (range.skew, 1.0f);
        EXPECT_FALSE (range.symmetricSkew);
        EXPECT_EQ (parameter->getNumSteps(), c.numSteps);

        // The default is checked two ways: by converting the normalised default back into the
        // range, and by reading the raw value the tree holds. For example, Gain's normalised 0.5
        // gives 50.
        EXPECT_FLOAT_EQ (parameter->convertFrom0to1 (parameter->getDefaultValue()), c.defaultValue);
        EXPECT_FLOAT_EQ (rawValue (processor, c.id), c.defaultValue);
        // Choice and bool parameters show labels rather than numbers; for example, Meter at 1
        // reads Gain Reduction.
        EXPECT_EQ (parameter->getCurrentValueAsText(), c.defaultText);
    }

    EXPECT_NE (dynamic_cast<juce::AudioParameterFloat*> (parameters[0]), nullptr);
    EXPECT_NE (dynamic_cast<juce::AudioParameterFloat*> (parameters[1]), nullptr);
    EXPECT_NE (dynamic_cast<juce::AudioParameterChoice*> (parameters[2]), nullptr);
    EXPECT_NE (dynamic_cast<juce::AudioParameterChoice*> (parameters[3]), nullptr);
    EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (parameters[4]), nullptr);
    EXPECT_EQ (processor.apvts.state.getType().toString(), "PARAMS");
}

// Host automation can send any normalised value; the raw values stay legal.
TEST (Processor, AutomationBetweenStepsYieldsLegalValues)
{
    struct Case
    {
        const char* id;
        float normalised;
        float expectedRaw;
    };

    // Normalised values snap to the nearest legal raw value. Meter's range of 0 to 2 turns 0.3
    // into 0.6, rounded to 1, and 0.8 into 1.6, rounded to 2. Gain at 0.123456 gives 12.3456,
    // which snaps to its 0.1 interval as 12.3, and Peak Reduction's 98.765 becomes 98.8.
    const Case cases[] = {
        { Parameters::mode.id, 0.3f, 0.0f },
        { Parameters::mode.id, 0.7f, 1.0f },
        { Parameters::meter.id, 0.2f, 0.0f },
        { Parameters::meter.id, 0.3f, 1.0f },
        { Parameters::meter.id, 0.7f, 1.0f },
        { Parameters::meter.id, 0.8f, 2.0f },
        { Parameters::power.id, 0.4f, 0.0f },
        { Parameters::power.id, 0.6f, 1.0f },
        { Parameters::gain.id, 0.123456f, 12.3f },
        { Parameters::peakReduction.id, 0.98765f, 98.8f },
    };

    KV3TProcessor processor;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.id) + " at " + std::to_string (c.normalised));
        // setValueNotifyingHost takes a normalised value, the form in which host automation sends
        // it.
        processor.apvts.getParameter (c.id)->setValueNotifyingHost (c.normalised);
        EXPECT_FLOAT_EQ (rawValue (processor, c.id), c.expectedRaw);
    }
}

TEST (Processor, AcceptsMatchingMonoAndStereoLayoutsOnly)
{
    using Set = juce::AudioChannelSet;

    struct Case
    {
        const char* name;
        Set input, output;
        bool accepted;
    };

    // Only equal mono or equal stereo input and output pass; other channel sets, mismatched pairs
    // and disabled buses are refused.
    const Case cases[] = {
        { "mono to mono", Set::mono(), Set::mono(), true },
        { "stereo to stereo", Set::stereo(), Set::stereo(), true },
        { "mono to stereo", Set::mono(), Set::stereo(), false },
        { "stereo to mono", Set::stereo(), Set::mono(), false },
        { "LCR", Set::createLCR(), Set::createLCR(), false },
        { "quadraphonic", Set::quadraphonic(), Set::quadraphonic(), false },
        { "5.1", Set::create5point1(), Set::create5point1(), false },
        { "disabled input", Set::disabled(), Set::stereo(), false },
        { "disabled output", Set::stereo(), Set::disabled(), false },
        { "both disabled", Set::disabled(), Set::disabled(), false },
    };

    KV3TProcessor processor;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.input);
        layout.outputBuses.add (c.output);
        EXPECT_EQ (processor.checkBusesLayoutSupported (layout), c.accepted);
    }

    // A layout with no buses at all is refused as well.
    juce::AudioProcessor::BusesLayout noBuses;
    EXPECT_FALSE (processor.checkBusesLayoutSupported (noBuses));
}

TEST (Processor, PreparationDerivesEverythingFromTheOversampledRate)
{
    struct Case
    {
        double hostRate;
        int gainRampSteps, powerRampSteps;
    };

    // Each ramp length is a fixed time at the doubled rate. At 48 kHz, 2880 = 0.03 s × 96000 and
    // 1920 = 0.02 s × 96000; at 44.1 kHz the same times give 2646 and 1764 at 88200 Hz.
    for (const auto& c : { Case { 48000.0, 2880, 1920 }, Case { 44100.0, 2646, 1764 }, Case { 96000.0, 5760, 3840 } })
    {
        SCOPED_TRACE (c.hostRate);

        KV3TProcessor processor;
        KV3TProcessorTestAccess internals (processor);
        prepare (processor, c.hostRate, 256);

        // The oversampler doubles the host rate, and every time constant below is in seconds at
        // that doubled rate.
        const auto fs = 2.0 * c.hostRate;
        EXPECT_EQ (internals.oversampledRate(), fs);
        EXPECT_DOUBLE_EQ (internals.envAttackCoeff(), std::exp (-1.0 / (0.0005 * fs)));
        EXPECT_DOUBLE_EQ (internals.envReleaseCoeff(), std::exp (-1.0 / (0.005 * fs)));
        EXPECT_DOUBLE_EQ (internals.stageAttackCoeff(), std::exp (-1.0 / (0.015 * fs)));
        EXPECT_DOUBLE_EQ (internals.fastReleaseCoeff(), std::exp (-1.0 / (0.035 * fs)));
        EXPECT_DOUBLE_EQ (internals.memoryCoeff(), std::exp (-1.0 / (8.0 * fs)));
        EXPECT_DOUBLE_EQ (internals.dcBlockCoeff(), std::exp (-2.0 * juce::MathConstants<double>::pi * 8.0 / fs));
        EXPECT_EQ (internals.gainRampSteps(), c.gainRampSteps);
        EXPECT_EQ (internals.powerRampSteps(), c.powerRampSteps);

        // After preparation the engine state is this fixed vector, the same for every host rate.
        EXPECT_EQ (internals.engineState(), (std::vector<double> { 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0 }));
    }

    KV3TProcessor processor;
    KV3TProcessorTestAccess internals (processor);
    prepare (processor, 48000.0, 256);
    // An absolute anchor: at 48 kHz, fs = 96000 and exp(−1 / 48) ≈ 0.97938. A mistake shared by
    // the formula above and the processor would still show up here.
    EXPECT_NEAR (internals.envAttackCoeff(), 0.97938218, 1.0e-8);
}

namespace
{
    // Counts only the notifications that flag a latency change; parameter changes are ignored.
    struct LatencyListener : public juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}

        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
        {
            if (details.latencyChanged)
                ++latencyNotifications;
        }

        int latencyNotifications = 0;
    };
}

TEST (Processor, ReportsTheOversamplersLatencyOnce)
{
    KV3TProcessor processor;
    LatencyListener listener;
    processor.addListener (&listener);

    prepare (processor, 48000.0, 512);

    // An oversampler built with the settings checked against the processor: one 2× stage of
    // half-band polyphase IIR filters, at maximum quality and with integer latency. It gives the
    // expected latency independently of the processor.
    juce::dsp::Oversampling<float> sameConfiguration (2, 1, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, true);
    sameConfiguration.initProcessing (512);
    // Rounded to whole samples, because getLatencySamples reports an integer.
    const auto expected = (int) std::lround (sameConfiguration.getLatencyInSamples());

    EXPECT_GT (expected, 0);
    EXPECT_EQ (processor.getLatencySamples(), expected);
    EXPECT_EQ (listener.latencyNotifications, 1);

    // Another preparation with the same arguments, or another rate and block size, keeps it.
    prepare (processor, 48000.0, 512);
    // Neither the latency nor the single notification changes, whether the arguments repeat or the
    // rate and block size change.
    prepare (processor, 96000.0, 64);
    EXPECT_EQ (processor.getLatencySamples(), expected);
    EXPECT_EQ (listener.latencyNotifications, 1);

    processor.removeListener (&listener);
}

TEST (Processor, SizesOversamplerAndBypassRingsByChannelCount)
{
    struct Case
    {
        int channels;
        size_t expected;
    };

    for (const auto& c : { Case { 1, 1 }, Case { 2, 2 } })
    {
        KV3TProcessor processor;
        KV3TProcessorTestAccess internals (processor);
        prepare (processor, 48000.0, 128, c.channels);

        EXPECT_EQ (internals.oversamplerChannels(), c.expected);
        ASSERT_EQ (internals.bypassDelay().size(), c.expected);

        // Each bypass ring is exactly as long as the reported latency, and the shared write
        // position starts at 0.
        for (const auto& ring : internals.bypassDelay())
            EXPECT_EQ (ring.size(), (size_t) processor.getLatencySamples());

        EXPECT_EQ (internals.bypassDelayPos(), 0);
    }

    // Even a wrapper that reports no output channels gets one channel of processing.
    struct AnyLayoutProcessor : public KV3TProcessor
    {
        // Accepting every layout lets the output bus be disabled below, which the real layout
        // check refuses.
        bool isBusesLayoutSupported (const BusesLayout&) const override { return true; }
    };

    AnyLayoutProcessor processor;
    KV3TProcessorTestAccess internals (processor);
    // With the output bus disabled there are no output channels, yet preparation still sizes the
    // oversampler and the rings for one channel.
    ASSERT_TRUE (processor.getBus (false, 0)->enable (false));
    ASSERT_EQ (processor.getTotalNumOutputChannels(), 0);
    // prepareToPlay is called directly here, leaving the disabled bus as it is.
    processor.prepareToPlay (48000.0, 128);
    EXPECT_EQ (internals.oversamplerChannels(), 1u);
    EXPECT_EQ (internals.bypassDelay().size(), 1u);
}

// Hosts that break their promise and send longer blocks than announced get sound output.
TEST (Processor, ProcessesBlocksLongerThanAnnounced)
{
    KV3TProcessor announced, oversized;
    prepare (announced, 48000.0, 64);
    prepare (oversized, 48000.0, 64);

    const auto input = sine (440.0, 48000.0, 0.5f);
    // Both runs use the same input and length. They differ only in block size, the announced 64
    // against 1000, and their outputs must match sample for sample.
    const auto expected = run (announced, input, 4096, 64, 2);
    const auto actual = run (oversized, input, 4096, 1000, 2);

    EXPECT_EQ (actual, expected);
}

//==============================================================================
TEST (MeterFeed, PublishesReductionAndOutputLevel)
{
    struct Case
    {
        const char* name;
        int channels;
        std::function<float (int, int)> sample;
        float expectedDb;
    };

    // The 64-sample period fits into 512 samples exactly eight times, so the RMS is exactly 1/√2,
    // which is −3.0103 dB.
    const auto fullScaleSine = [] (int, int i) { return (float) std::sin (juce::MathConstants<double>::twoPi * i / 64.0); };
    // With one channel silent the reading drops by a further 6.02 dB, a halving of amplitude, to
    // about −9.03 dB. Silence and a constant 5e−6 (about −106 dB) both read the −100 dB floor.
    const Case cases[] = {
        { "full-scale sine, stereo", 2, fullScaleSine, -3.0103f },
        { "full-scale sine, mono", 1, fullScaleSine, -3.0103f },
        { "one silent channel", 2, [&] (int ch, int i) { return ch == 0 ? fullScaleSine (ch, i) : 0.0f; }, -3.0103f - 6.0206f },
        { "silence", 2, [] (int, int) { return 0.0f; }, -100.0f },
        { "below the floor", 2, [] (int, int) { return 5.0e-6f; }, -100.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        KV3TProcessor processor;
        KV3TProcessorTestAccess internals (processor);
        juce::AudioBuffer<float> buffer (c.channels, 512);

        for (int ch = 0; ch < c.channels; ++ch)
            for (int i = 0; i < 512; ++i)
                buffer.setSample (ch, i, c.sample (ch, i));

        // publishMeters is called on a processor that was never prepared, and the reduction it
        // publishes is 0 in every case.
        internals.publishMeters (buffer);
        EXPECT_NEAR (processor.outputLevelDb.load(), c.expectedDb, 0.001f);
        EXPECT_EQ (processor.gainReductionDb.load(), 0.0f);
    }
}

TEST (MeterFeed, PowerOffPublishesRestValuesAtOnce)
{
    KV3TProcessor processor;
    prepare (processor, 48000.0, 512);
    // A high Peak Reduction and a loud 100 Hz sine lasting one second build up clear reduction. It
    // is asserted first, so the power-off check below shows a real change.
    setParameter (processor, Parameters::peakReduction.id, 90.0f);

    run (processor, sine (100.0, 48000.0, 0.9f), 48000, 512, 2);
    ASSERT_GT (processor.gainReductionDb.load(), 3.0f);
    ASSERT_GT (processor.outputLevelDb.load(), -40.0f);

    setParameter (processor, Parameters::power.id, 0.0f);
    // After one block with power off, both meters sit at their rest values: 0 dB reduction and the
    // −100 dB floor.
    run (processor, sine (100.0, 48000.0, 0.9f), 512, 512, 2);
    EXPECT_EQ (processor.gainReductionDb.load(), 0.0f);
    EXPECT_EQ (processor.outputLevelDb.load(), -100.0f);

    // Switched back on, the reduction the engine kept tracking shows again.
    setParameter (processor, Parameters::power.id, 1.0f);
    run (processor, sine (100.0, 48000.0, 0.9f), 512, 512, 2);
    EXPECT_GT (processor.gainReductionDb.load(), 3.0f);
}

TEST (MeterFeed, ReductionMatchesTheElementGain)
{
    KV3TProcessor processor;
    KV3TProcessorTestAccess internals (processor);
    prepare (processor, 48000.0, 512);

    run (processor, sine (100.0, 48000.0, 0.9f), 24000, 512, 2);
    // The meter shows the element's gain factor in dB with the sign flipped, so a factor of 0.5
    // reads 6.02 dB.
    EXPECT_FLOAT_EQ (processor.gainReductionDb.load(), (float) (-20.0 * std::log10 (internals.gainFactor())));

    // Once the output has died away, silence reads the floor while the reduction releases.
    run (processor, constant (0.0f), 48000, 512, 2);
    EXPECT_EQ (processor.outputLevelDb.load(), -100.0f);
    EXPECT_GT (processor.gainReductionDb.load(), 0.0f);
}

//==============================================================================
TEST (RealTime, ProcessingAllocatesNothing)
{
    // Skipped where allocations cannot be intercepted.
    if (! ScopedAllocationCounter::isAvailable())
        GTEST_SKIP() << "allocation counting needs the plain C allocator";

    KV3TProcessor processor;
    prepare (processor, 48000.0, 512);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    juce::Random random (1);

    // Parameters change every block: Gain follows block % 100, Power toggles every 10 blocks and
    // Mode every 7. Switches of Power and Mode therefore fall inside counted blocks.
    for (int block = 0; block < 50; ++block)
    {
        // An inspector open for half the time: its records cost no allocation either.
        processor.inspectorFeed.setActive (block >= 25);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                buffer.setSample (ch, i, random.nextFloat() * 2.0f - 1.0f);

        setParameter (processor, Parameters::gain.id, (float) (block % 100));
        setParameter (processor, Parameters::power.id, (float) (block / 10 % 2));
        setParameter (processor, Parameters::mode.id, (float) (block / 7 % 2));

        // Counting starts after the parameter writes, so only processBlock and
        // processBlockBypassed are measured, and both must allocate nothing.
        ScopedAllocationCounter counter;
        processor.processBlock (buffer, midi);
        processor.processBlockBypassed (buffer, midi);
        ASSERT_EQ (counter.count(), 0) << "block " << block;
    }
}

TEST (RealTime, ProcessingIsDeterministic)
{
    KV3TProcessor first, second;
    prepare (first, 44100.0, 300);
    prepare (second, 44100.0, 300);

    juce::Random random (7);
    std::vector<float> noise (44100);

    for (auto& sample : noise)
        sample = random.nextFloat() * 1.6f - 0.8f;

    // Channel 1 reads the noise 100 samples later than channel 0, wrapping at 44100, so the two
    // channels carry different signals.
    const auto signal = [&] (int ch, long long n) { return noise[(size_t) (n + 100 * ch) % noise.size()]; };
    // Two separately prepared processors fed identical input in 300-sample blocks must produce
    // identical output.
    EXPECT_EQ (run (first, signal, 44100, 300, 2), run (second, signal, 44100, 300, 2));
}

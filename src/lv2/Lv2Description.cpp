/*
 * Writes the LV2 bundle's four Turtle files from what the code itself knows: the parameters'
 * definitions, the port indices in Lv2Ports, the feature lists in Lv2Features, the factory presets
 * and the processor's latency. Small helpers format URIs, numbers and quoted strings. controlPort
 * and plugin build dsp.ttl's port lists, and presets builds presets.ttl. writeBundle assembles the
 * manifest and the UI description and then writes all four files. Presets get the same URI from
 * presetUri in both the manifest and presets.ttl, so the two files name the same resources.
 */
#include "Lv2Description.h"

#include "Lv2Features.h"
#include "Lv2Ports.h"
#include "Parameters.h"
#include "presets/FactoryPresets.h"
#include "processor.h"

namespace
{
    /** URIs in full, as a list of objects. */
    template <size_t size>
    juce::String uriList (const std::array<const char*, size>& uris)
    {
        // Each URI is wrapped in angle brackets and the list is joined with commas, as a Turtle
        // object list expects.
        juce::StringArray list;

        for (const auto* uri : uris)
            list.add (juce::String ("<") + uri + ">");

        return list.joinIntoString (", ");
    }

    // Whole values print with no decimals and others with one, so 0.0 gives "0" and -18.5 gives
    // "-18.5". A value with two decimals would be rounded to one.
    juce::String number (float value) { return juce::String (value, value == std::floor (value) ? 0 : 1); }
    // Backslashes are escaped before quotes, so the backslash added in front of a quote is not
    // doubled again.
    juce::String quoted (const juce::String& text) { return "\"" + text.replace ("\\", "\\\\").replace ("\"", "\\\"") + "\""; }

    // Head of dsp.ttl, ui.ttl and presets.ttl; the manifest writes its own shorter list.
    const char* const prefixes = "@prefix doap:  <http://usefulinc.com/ns/doap#> .\n"
                                 "@prefix foaf:  <http://xmlns.com/foaf/0.1/> .\n"
                                 "@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n"
                                 "@prefix opts:  <http://lv2plug.in/ns/ext/options#> .\n"
                                 "@prefix bufs:  <http://lv2plug.in/ns/ext/buf-size#> .\n"
                                 "@prefix pprop: <http://lv2plug.in/ns/ext/port-props#> .\n"
                                 "@prefix pset:  <http://lv2plug.in/ns/ext/presets#> .\n"
                                 "@prefix rdf:   <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
                                 "@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .\n"
                                 "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
                                 "@prefix ui:    <http://lv2plug.in/ns/extensions/ui#> .\n"
                                 "@prefix units: <http://lv2plug.in/ns/extensions/units#> .\n"
                                 "@prefix urid:  <http://lv2plug.in/ns/ext/urid#> .\n\n";

    /** A control input port for one of the parameters. */
    juce::String controlPort (std::uint32_t index, const Parameters::Definition& parameter)
    {
        // The port is left without a closing " ;" or bracket, so the caller decides how the blank
        // node ends.
        juce::String port;
        port << "\t\ta lv2:InputPort, lv2:ControlPort ;\n"
             << "\t\tlv2:index " << (int) index << " ;\n"
             << "\t\tlv2:symbol " << quoted (parameter.id) << " ;\n"
             << "\t\tlv2:name " << quoted (parameter.name) << " ;\n"
             << "\t\tlv2:default " << number (parameter.defaultValue) << " ;\n"
             << "\t\tlv2:minimum " << number (parameter.minimum) << " ;\n"
             << "\t\tlv2:maximum " << number (parameter.maximum);

        if (parameter.kind == Parameters::Kind::continuous)
        {
            // The count includes both ends of the range: minimum 0, maximum 10 and step 0.5 give
            // 20 + 1 = 21 steps.
            const auto steps = juce::roundToInt ((parameter.maximum - parameter.minimum) / parameter.step) + 1;
            port << " ;\n\t\tpprop:rangeSteps " << steps;
            return port;
        }

        // Toggles and choice parameters are integer ports, and each choice becomes a scale point
        // whose value counts up from the minimum.
        port << " ;\n\t\tlv2:portProperty lv2:integer, "
             << (parameter.kind == Parameters::Kind::toggle ? "lv2:toggled" : "lv2:enumeration") << " ;\n"
             << "\t\tlv2:scalePoint ";

        for (int i = 0; i < parameter.numChoices(); ++i)
            port << (i > 0 ? ", " : "") << "[ rdfs:label " << quoted (parameter.choices[(size_t) i]) << " ; rdf:value " << (int) parameter.minimum + i << " ]";

        return port;
    }

    juce::String plugin (const char* uri, const juce::String& name, int numChannels, int latency)
    {
        juce::String ttl;
        // One plug-in's description, which ends with its port list.
        ttl << "<" << uri << ">\n"
            << "\ta lv2:Plugin, lv2:CompressorPlugin, doap:Project ;\n"
            << "\tdoap:name " << quoted (name) << " ;\n"
            << "\tdoap:license <http://usefulinc.com/doap/licenses/gpl> ;\n"
            << "\tdoap:maintainer [ foaf:name " << quoted (ProductInfo::vendor) << " ] ;\n"
            << "\tlv2:optionalFeature lv2:hardRTCapable, " << uriList (Lv2Features::pluginOptional) << " ;\n"
            << "\topts:supportedOption bufs:maxBlockLength ;\n"
            << "\tlv2:extensionData state:interface ;\n"
            << "\tui:ui <" << Lv2Ports::uiUri << "> ;\n"
            << "\tlv2:port [\n";

        // Each control's node is closed by "] , [", which also opens the next node, so the enabled
        // port always follows the last control.
        for (std::uint32_t i = 0; i < Lv2Ports::numControls; ++i)
            ttl << controlPort (Lv2Ports::firstControl + i, *Parameters::all[i]) << "\n\t] , [\n";

        // The latency port has the measured latency as default and maximum, so its range is fixed
        // at what latencyInSamples found.
        ttl << "\t\ta lv2:InputPort, lv2:ControlPort ;\n"
            << "\t\tlv2:index " << (int) Lv2Ports::enabled << " ;\n"
            << "\t\tlv2:symbol \"enabled\" ;\n"
            << "\t\tlv2:name \"Enabled\" ;\n"
            << "\t\tlv2:designation lv2:enabled ;\n"
            << "\t\tlv2:portProperty lv2:integer, lv2:toggled, pprop:notOnGUI ;\n"
            << "\t\tlv2:default 1 ;\n\t\tlv2:minimum 0 ;\n\t\tlv2:maximum 1\n"
            << "\t] , [\n"
            << "\t\ta lv2:OutputPort, lv2:ControlPort ;\n"
            << "\t\tlv2:index " << (int) Lv2Ports::latency << " ;\n"
            << "\t\tlv2:symbol \"latency\" ;\n"
            << "\t\tlv2:name \"Latency\" ;\n"
            << "\t\tlv2:designation lv2:latency ;\n"
            << "\t\tlv2:portProperty lv2:reportsLatency, lv2:integer, pprop:notOnGUI ;\n"
            << "\t\tunits:unit units:frame ;\n"
            << "\t\tlv2:default " << latency << " ;\n\t\tlv2:minimum 0 ;\n\t\tlv2:maximum " << latency;

        // Pass 0 writes the inputs and pass 1 the outputs. With five controls, enabled is 5 and
        // latency is 6. Stereo gets inputs 7 and 8 and outputs 9 and 10; mono gets input 7 and
        // output 8.
        for (int output = 0; output < 2; ++output)
        {
            for (int ch = 0; ch < numChannels; ++ch)
            {
                const auto index = output == 0 ? Lv2Ports::audioInput (ch) : Lv2Ports::audioOutput (ch, numChannels);
                const auto symbol = juce::String (output == 0 ? "audio_in_" : "audio_out_") + juce::String (ch + 1);

                // Each audio port first closes the node before it, and the node of the last port
                // is closed at the return.
                ttl << "\n\t] , [\n"
                    << "\t\ta lv2:AudioPort, " << (output == 0 ? "lv2:InputPort" : "lv2:OutputPort") << " ;\n"
                    << "\t\tlv2:index " << (int) index << " ;\n"
                    << "\t\tlv2:symbol " << quoted (symbol) << " ;\n"
                    << "\t\tlv2:name " << quoted (juce::String (output == 0 ? "Audio In " : "Audio Out ") + juce::String (ch + 1));
            }
        }

        return ttl + "\n\t] .\n";
    }

    /** A preset's URI, from its name: "Spoken Voice" is urn:quillmark:kv3t:preset:spoken-voice. */
    juce::String presetUri (const FactoryPreset& preset)
    {
        return juce::String (Lv2Ports::stereoUri) + ":preset:" + juce::String (preset.name).toLowerCase().replaceCharacter (' ', '-');
    }

    const juce::String appliesToBoth = juce::String ("lv2:appliesTo <") + Lv2Ports::stereoUri + ">, <" + Lv2Ports::monoUri + ">";

    /** Each factory preset as the values of the control ports, written as decimals, which
        hosts read as the ports' floats. */
    juce::String presets()
    {
        // Every preset gives a value for every parameter, named by its port symbol, so loading one
        // sets all the controls.
        juce::String ttl (prefixes);

        for (const auto& preset : FactoryPresets::all())
        {
            ttl << "<" << presetUri (preset) << ">\n"
                << "\ta pset:Preset ;\n"
                << "\t" << appliesToBoth << " ;\n"
                << "\trdfs:label " << quoted (preset.name) << " ;\n"
                << "\trdfs:comment " << quoted (preset.purpose) << " ;\n"
                << "\tlv2:port ";

            // Values always carry one decimal, so 3 is written as "3.0" and is read as a decimal.
            for (size_t i = 0; i < Parameters::all.size(); ++i)
                ttl << (i > 0 ? " , " : "") << "[ lv2:symbol " << quoted (Parameters::all[i]->id) << " ; pset:value " << juce::String (preset.values.plain[i], 1) << " ]";

            ttl << " .\n\n";
        }

        return ttl;
    }

    int latencyInSamples()
    {
        // A processor made only to measure with, prepared at 48000 Hz and 512-sample blocks; both
        // plug-ins report the latency found here.
        KV3TProcessor processor;
        processor.prepareToPlay (48000.0, 512);
        return processor.getLatencySamples();
    }
}

//==============================================================================
bool Lv2Description::writeBundle (const juce::File& bundle, const juce::String& binaryFileName)
{
    // The manifest lists both plug-ins, the UI and every preset. Each one points to the file that
    // describes it in full through rdfs:seeAlso, and all of them name the same binary.
    juce::String manifest;
    manifest << "@prefix lv2:  <http://lv2plug.in/ns/lv2core#> .\n"
             << "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
             << "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
             << "@prefix ui:   <http://lv2plug.in/ns/extensions/ui#> .\n\n";

    for (const auto* uri : { Lv2Ports::stereoUri, Lv2Ports::monoUri })
        manifest << "<" << uri << ">\n\ta lv2:Plugin ;\n\tlv2:binary <" << binaryFileName << "> ;\n\trdfs:seeAlso <dsp.ttl> .\n\n";

    manifest << "<" << Lv2Ports::uiUri << ">\n\ta ui:X11UI ;\n\tlv2:binary <" << binaryFileName << "> ;\n\trdfs:seeAlso <ui.ttl> .\n";

    for (const auto& preset : FactoryPresets::all())
        manifest << "\n<" << presetUri (preset) << ">\n\ta pset:Preset ;\n\t" << appliesToBoth << " ;\n\trdfs:label " << quoted (preset.name)
                 << " ;\n\trdfs:seeAlso <presets.ttl> .\n";

    // Measured once and written into both plug-ins' descriptions.
    const auto latency = latencyInSamples();
    // dsp.ttl holds both plug-ins; the mono one takes the product name with " Mono" added.
    const auto dsp = juce::String (prefixes) + plugin (Lv2Ports::stereoUri, ProductInfo::product, 2, latency) + "\n"
                     + plugin (Lv2Ports::monoUri, juce::String (ProductInfo::product) + " Mono", 1, latency);

    // The host drives the UI through the idle interface, which hosts declare rather than pass
    // as a feature.
    juce::String ui (prefixes);
    // ui.ttl carries the full prefixes, and its required and optional features come from the same
    // lists that the UI's instantiate checks.
    ui << "<" << Lv2Ports::uiUri << ">\n"
       << "\ta ui:X11UI ;\n"
       << "\tlv2:requiredFeature ui:idleInterface, " << uriList (Lv2Features::uiRequired) << " ;\n"
       << "\tlv2:optionalFeature " << uriList (Lv2Features::uiOptional) << " ;\n"
       << "\tlv2:extensionData ui:idleInterface, ui:resize, opts:interface ;\n"
       << "\topts:supportedOption ui:scaleFactor .\n";

    // The && chain stops at the first failure, so files written before it stay on disk. Each file
    // is written without a byte-order mark and with "\n" line ends.
    return bundle.createDirectory()
        && bundle.getChildFile ("manifest.ttl").replaceWithText (manifest, false, false, "\n")
        && bundle.getChildFile ("dsp.ttl").replaceWithText (dsp, false, false, "\n")
        && bundle.getChildFile ("ui.ttl").replaceWithText (ui, false, false, "\n")
        && bundle.getChildFile ("presets.ttl").replaceWithText (presets(), false, false, "\n");
}

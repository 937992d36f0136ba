/*
 * Loads a CLAP module as a host would, resolving clap_entry, initialising it and taking its
 * plug-in factory, and then creates plug-in instances from that factory, activates them and
 * processes blocks of audio with parameter events. Module owns the loaded library, Host owns the
 * callback tables handed to the plug-in and records what the plug-in asks of them, and Instance
 * drives one plug-in through init, activation, processing, flush and state. InputEvents and
 * OutputEvents turn plain Event values into the event lists CLAP expects and collect what comes
 * back. Instances must be destroyed before their Module, because their code lives in the loaded
 * library. The Host must stay at one address for as long as its instances live, because the
 * plug-in reaches it through host_data.
 */
#pragma once

// A small CLAP host of the project's own, on the CLAP headers the plug-in is built with: it
// loads KV-3T.clap as hosts do (dlopen or LoadLibrary, clap_entry, the factory), offers an
// instance the host extensions that KV-3T uses (parameters, latency, the editor's window and
// timer, state), runs blocks with events, and notes what the plug-in asks of it.

#include "../helpers/process_facts.h"
#include "ProductInfo.h"

#include <clap/entry.h>
#include <clap/events.h>
#include <clap/ext/audio-ports.h>
#include <clap/ext/gui.h>
#include <clap/ext/latency.h>
#include <clap/ext/params.h>
#include <clap/ext/state.h>
#include <clap/ext/timer-support.h>
#include <clap/plugin-factory.h>

#include <juce_graphics/juce_graphics.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <variant>
#include <vector>

#if JUCE_WINDOWS
 #include <windows.h>
#else
 #include <dlfcn.h>
#endif

namespace kv3tClap
{
    // The plug-in ids that Instance passes to the factory's create_plugin.
    inline constexpr const char* stereoId = ProductInfo::clapId;
    inline constexpr const char* monoId = ProductInfo::clapMonoId;

    /** Where hosts look for CLAP plug-ins on this system, as the CLAP entry's documentation
        lists them, and the folders of CLAP_PATH first. */
    inline juce::Array<juce::File> standardFolders()
    {
        // Order matters: modulePath returns the first match, so CLAP_PATH entries are searched
        // before the system folders.
        juce::Array<juce::File> folders;

       #if JUCE_WINDOWS
        // Windows separates paths with ';' because ':' occurs in drive letters.
        const auto separator = ";";
       #else
        const auto separator = ":";
       #endif

        // An unset CLAP_PATH gives an empty string, and the isNotEmpty check keeps any empty
        // entry, as from "a::b", out of the list.
        for (const auto& path : juce::StringArray::fromTokens (juce::SystemStats::getEnvironmentVariable ("CLAP_PATH", {}), separator, {}))
            if (path.isNotEmpty())
                folders.add (juce::File (path));

       #if JUCE_WINDOWS
        folders.add (juce::File::getSpecialLocation (juce::File::globalApplicationsDirectory).getChildFile ("Common Files").getChildFile ("CLAP"));
        folders.add (juce::File (juce::SystemStats::getEnvironmentVariable ("LOCALAPPDATA", {})).getChildFile ("Programs\\Common\\CLAP"));
       #else
        folders.add (juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".clap"));
        folders.add (juce::File ("/usr/lib/clap"));
        folders.add (juce::File ("/usr/local/lib/clap"));
       #endif

        return folders;
    }

    /** The module under test: the one the build made, or with KV3T_TEST_INSTALLED the first
        KV-3T.clap a host's scan of the standard folders finds; empty if there is none. */
    inline std::string modulePath()
    {
        // Unless the installed plug-in is being tested, the path the build defined is used
        // directly and no folder is searched.
        if (! testing_kv3t::testsInstalledPlugin())
            return KV3T_CLAP_MODULE;

        // The search is recursive within each folder and stops at the first file with the exact
        // name, so a copy in a CLAP_PATH folder wins over one in a system folder.
        for (const auto& folder : standardFolders())
            for (const auto& file : folder.findChildFiles (juce::File::findFiles, true, "*.clap"))
                if (file.getFileName() == "KV-3T.clap")
                    return file.getFullPathName().toStdString();

        // An empty path makes Module fail to load, so isLoaded reports false.
        return {};
    }

    //==============================================================================
    /** The module loaded as a host loads it, for as long as this lives. */
    class Module
    {
    public:
        // The default argument is evaluated at each construction, so each Module with no path
        // searches again. entry and factory are set only when the symbol exists, its version is
        // compatible and init succeeds; otherwise the library may still be open, and the
        // destructor closes it.
        explicit Module (const std::string& path = modulePath())
        {
           #if JUCE_WINDOWS
            handle = LoadLibraryA (path.c_str());
            const auto* e = handle != nullptr ? reinterpret_cast<const clap_plugin_entry_t*> (GetProcAddress ((HMODULE) handle, "clap_entry")) : nullptr;
           #else
            // RTLD_NOW makes unresolved symbols fail here rather than later, and RTLD_LOCAL keeps
            // the module's symbols out of the global namespace.
            handle = dlopen (path.c_str(), RTLD_NOW | RTLD_LOCAL);
            const auto* e = handle != nullptr ? static_cast<const clap_plugin_entry_t*> (dlsym (handle, "clap_entry")) : nullptr;
           #endif

            // Short-circuiting means init is called only on a compatible entry, and it receives
            // the module's path as CLAP requires.
            if (e != nullptr && clap_version_is_compatible (e->clap_version) && e->init (path.c_str()))
            {
                entry = e;
                // get_factory can return null, leaving isLoaded false while entry stays set, so
                // deinit still runs in the destructor.
                factory = static_cast<const clap_plugin_factory_t*> (entry->get_factory (CLAP_PLUGIN_FACTORY_ID));
            }
        }

        // deinit runs only if init succeeded, and always before the library is unloaded.
        ~Module()
        {
            if (entry != nullptr)
                entry->deinit();

            if (handle != nullptr)
            {
               #if JUCE_WINDOWS
                FreeLibrary ((HMODULE) handle);
               #else
                dlclose (handle);
               #endif
            }
        }

        // Loaded means a factory was obtained, not merely that the library opened.
        bool isLoaded() const { return factory != nullptr; }

        const clap_plugin_entry_t* entry = nullptr;
        const clap_plugin_factory_t* factory = nullptr;

    private:
        void* handle = nullptr;

        JUCE_DECLARE_NON_COPYABLE (Module)
    };

    //==============================================================================
    /** One event a host sends: a value, a modulation or a gesture of a parameter. */
    struct Event
    {
        // The sample offset within the block at which the event applies.
        uint16_t type;
        uint32_t time;
        clap_id parameter;
        // Gesture events carry no value and leave this at 0.
        double value = 0.0;

        // Aggregate order is type, time, parameter, value.
        static Event set (uint32_t time, clap_id parameter, double plainValue) { return { CLAP_EVENT_PARAM_VALUE, time, parameter, plainValue }; }
        static Event modulate (uint32_t time, clap_id parameter, double amount) { return { CLAP_EVENT_PARAM_MOD, time, parameter, amount }; }
    };

    /** A list of events as the plug-in reads it. */
    class InputEvents
    {
    public:
        // Events are stored in the order given and are not sorted by time. Every type other than
        // CLAP_EVENT_PARAM_MOD is written as a value event, with its own type kept in the header.
        explicit InputEvents (const std::vector<Event>& events)
        {
            for (const auto& e : events)
            {
                if (e.type == CLAP_EVENT_PARAM_MOD)
                {
                    clap_event_param_mod_t mod {};
                    // Header fields: size, time, core event space, type, and flags of 0.
                    mod.header = { sizeof (mod), e.time, CLAP_CORE_EVENT_SPACE_ID, e.type, 0 };
                    mod.param_id = e.parameter;
                    mod.note_id = -1;
                    // The -1 wildcards make the event apply to every note, port, channel and key,
                    // as CLAP defines them.
                    mod.port_index = mod.channel = mod.key = -1;
                    mod.amount = e.value;
                    stored.emplace_back (mod);
                }
                else
                {
                    clap_event_param_value_t value {};
                    value.header = { sizeof (value), e.time, CLAP_CORE_EVENT_SPACE_ID, e.type, 0 };
                    value.param_id = e.parameter;
                    value.note_id = -1;
                    value.port_index = value.channel = value.key = -1;
                    value.value = e.value;
                    stored.emplace_back (value);
                }
            }

            // The callbacks find this object through ctx, so it must stay in place while the
            // plug-in reads the list.
            list.ctx = this;
            list.size = [] (const clap_input_events_t* l) { return (uint32_t) static_cast<InputEvents*> (l->ctx)->stored.size(); };
            list.get = [] (const clap_input_events_t* l, uint32_t index) -> const clap_event_header_t* {
                auto& held = static_cast<InputEvents*> (l->ctx)->stored;
                // The header of whichever alternative is held; an index past the end gives
                // nullptr.
                return index < held.size() ? std::visit ([] (auto& e) { return &e.header; }, held[index]) : nullptr;
            };
        }

        clap_input_events_t list {};

    private:
        // The variant keeps both event kinds in one vector in their original order.
        std::vector<std::variant<clap_event_param_value_t, clap_event_param_mod_t>> stored;
    };

    /** What the plug-in sends the host: each event's type, parameter and value. */
    class OutputEvents
    {
    public:
        OutputEvents()
        {
            list.ctx = this;
            // Only value and gesture events are recorded, but every push reports success,
            // including those that are dropped.
            list.try_push = [] (const clap_output_events_t* l, const clap_event_header_t* header) {
                auto& self = *static_cast<OutputEvents*> (l->ctx);

                if (header->type == CLAP_EVENT_PARAM_VALUE)
                {
                    const auto* e = reinterpret_cast<const clap_event_param_value_t*> (header);
                    self.events.push_back ({ header->type, header->time, e->param_id, e->value });
                }
                else if (header->type == CLAP_EVENT_PARAM_GESTURE_BEGIN || header->type == CLAP_EVENT_PARAM_GESTURE_END)
                {
                    self.events.push_back ({ header->type, header->time, reinterpret_cast<const clap_event_param_gesture_t*> (header)->param_id });
                }

                return true;
            };
        }

        clap_output_events_t list {};
        // What the plug-in pushed, in push order.
        std::vector<Event> events;
    };

    //==============================================================================
    /** The host's side of one instance: the host extensions it offers and what the plug-in
        asked of them. */
    class Host
    {
    public:
        /** Whether the host offers the timer-support extension. */
        explicit Host (bool offersTimers = true)
            : withTimers (offersTimers)
        {
            // Every callback recovers this Host through host_data via self.
            host.host_data = this;
            host.name = "KV-3T test host";
            host.vendor = "KV-3T tests";
            host.url = "";
            host.version = "1";
            host.get_extension = [] (const clap_host_t* h, const char* id) -> const void* { return self (h).extension (id); };
            // Restart, process and callback requests are accepted and ignored.
            host.request_restart = [] (const clap_host_t*) {};
            host.request_process = [] (const clap_host_t*) {};
            host.request_callback = [] (const clap_host_t*) {};

            // Flags are kept in arrival order, so the last rescan can be checked.
            params.rescan = [] (const clap_host_t* h, clap_param_rescan_flags flags) { self (h).rescans.push_back (flags); };
            params.clear = [] (const clap_host_t*, clap_id, clap_param_clear_flags) {};
            params.request_flush = [] (const clap_host_t* h) { ++self (h).flushRequests; };

            latency.changed = [] (const clap_host_t* h) { ++self (h).latencyChanges; };

            gui.resize_hints_changed = [] (const clap_host_t*) {};
            // Each requested size is recorded and accepted.
            gui.request_resize = [] (const clap_host_t* h, uint32_t width, uint32_t height) {
                self (h).requestedSizes.push_back ({ (int) width, (int) height });
                return true;
            };
            // Showing and hiding are refused.
            gui.request_show = [] (const clap_host_t*) { return false; };
            gui.request_hide = [] (const clap_host_t*) { return false; };
            gui.closed = [] (const clap_host_t*, bool) {};

            // Ids start at 1 and only increase, so an id is never reused after being unregistered.
            timers.register_timer = [] (const clap_host_t* h, uint32_t period, clap_id* id) {
                auto& s = self (h);
                *id = s.nextTimerId++;
                s.timerPeriods[*id] = period;
                return true;
            };
            // Succeeds only for a currently registered id, since erase returns 1 only then.
            timers.unregister_timer = [] (const clap_host_t* h, clap_id id) { return self (h).timerPeriods.erase (id) == 1; };

            state.mark_dirty = [] (const clap_host_t*) {};
        }

        const clap_host_t* get() const { return &host; }

        std::vector<clap_param_rescan_flags> rescans;
        int flushRequests = 0, latencyChanges = 0;
        std::vector<juce::Point<int>> requestedSizes;
        std::map<clap_id, uint32_t> timerPeriods;

    private:
        static Host& self (const clap_host_t* h) { return *static_cast<Host*> (h->host_data); }

        // A unknown id gives nullptr. Built without timers, timer support maps to nullptr, so the
        // plug-in sees it as unsupported.
        const void* extension (const char* id) const
        {
            const std::pair<const char*, const void*> offered[] {
                { CLAP_EXT_PARAMS, &params }, { CLAP_EXT_LATENCY, &latency }, { CLAP_EXT_GUI, &gui }, { CLAP_EXT_STATE, &state },
                { CLAP_EXT_TIMER_SUPPORT, withTimers ? &timers : nullptr },
            };

            for (const auto& [name, table] : offered)
                if (std::strcmp (id, name) == 0)
                    return table;

            return nullptr;
        }

        bool withTimers;
        clap_id nextTimerId = 1;
        // Only the CLAP version is set here; the constructor fills in the other fields.
        clap_host_t host { CLAP_VERSION_INIT, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr };
        clap_host_params_t params {};
        clap_host_latency_t latency {};
        clap_host_gui_t gui {};
        clap_host_timer_support_t timers {};
        clap_host_state_t state {};
    };

    //==============================================================================
    /** One plug-in instance, created and initialised as hosts do, with its extensions. */
    class Instance
    {
    public:
        // An instance whose init fails is destroyed at once, leaving plugin null. Extensions are
        // queried only after a successful init, and any of them may be null if the plug-in does
        // not offer it. flush, value, saveState and loadState use them without checking, so they
        // need a valid instance that offers them.
        Instance (const Module& module, const char* id, Host& h)
        {
            if (module.factory != nullptr)
                plugin = module.factory->create_plugin (module.factory, h.get(), id);

            if (plugin != nullptr && ! plugin->init (plugin))
            {
                plugin->destroy (plugin);
                plugin = nullptr;
            }

            if (plugin != nullptr)
            {
                params = extension<clap_plugin_params_t> (CLAP_EXT_PARAMS);
                state = extension<clap_plugin_state_t> (CLAP_EXT_STATE);
                latency = extension<clap_plugin_latency_t> (CLAP_EXT_LATENCY);
                gui = extension<clap_plugin_gui_t> (CLAP_EXT_GUI);
                timer = extension<clap_plugin_timer_support_t> (CLAP_EXT_TIMER_SUPPORT);
                audioPorts = extension<clap_plugin_audio_ports_t> (CLAP_EXT_AUDIO_PORTS);
            }
        }

        // Teardown reverses setup: stop processing, then deactivate, then destroy.
        ~Instance()
        {
            if (plugin == nullptr)
                return;

            if (processing)
                plugin->stop_processing (plugin);

            if (active)
                plugin->deactivate (plugin);

            plugin->destroy (plugin);
        }

        bool isValid() const { return plugin != nullptr; }

        // Requires a valid plugin; on an invalid Instance this dereferences null.
        template <typename Extension>
        const Extension* extension (const char* id) const { return static_cast<const Extension*> (plugin->get_extension (plugin, id)); }

        // Activates with a minimum of 1 and a maximum of maxFrames frames. start_processing is
        // called only after a successful activation, so true means both succeeded.
        bool activate (double rate, uint32_t maxFrames)
        {
            active = plugin->activate (plugin, rate, 1, maxFrames);
            processing = active && plugin->start_processing (plugin);
            return processing;
        }

        // Assumes the instance is both active and processing.
        void deactivate()
        {
            plugin->stop_processing (plugin);
            plugin->deactivate (plugin);
            active = processing = false;
        }

        /** Processes one block of the input channels, with events, and returns the output
            channels; separate input and output buffers unless inPlace. */
        std::vector<std::vector<float>> process (std::vector<std::vector<float>> channels, const std::vector<Event>& events = {}, bool inPlace = false,
                                                 OutputEvents* out = nullptr)
        {
            // The frame count comes from the first channel, so all channels must have the same
            // length; no channels gives 0 frames.
            const auto numFrames = channels.empty() ? 0u : (uint32_t) channels[0].size();
            // Out of place, the outputs start as a copy of the input, which the plug-in
            // overwrites.
            auto outputs = channels;
            std::vector<float*> in, outPointers;

            for (size_t ch = 0; ch < channels.size(); ++ch)
            {
                in.push_back (channels[ch].data());
                // In place, input and output share pointers, and the modified channels are
                // returned.
                outPointers.push_back (inPlace ? channels[ch].data() : outputs[ch].data());
            }

            // Fields: 32-bit data, no 64-bit data, channel count, latency 0, constant mask 0.
            clap_audio_buffer_t input { in.data(), nullptr, (uint32_t) in.size(), 0, 0 };
            clap_audio_buffer_t output { outPointers.data(), nullptr, (uint32_t) outPointers.size(), 0, 0 };
            InputEvents inEvents (events);
            OutputEvents ignored;
            // Without an out list, pushed events go to a local list and are discarded.
            auto& outEvents = out != nullptr ? *out : ignored;

            // One input buffer and one output buffer; there is no transport. steadyTime advances
            // by each block's length: three 512-frame blocks start at 0, 512 and 1024.
            const clap_process_t block { (int64_t) steadyTime, numFrames, nullptr, &input, &output, 1, 1, &inEvents.list, &outEvents.list };
            steadyTime += numFrames;
            plugin->process (plugin, &block);
            return inPlace ? channels : outputs;
        }

        /** The host's flush of parameter events, while the plug-in does not process. */
        std::vector<Event> flush (const std::vector<Event>& events = {})
        {
            // Uses the plug-in's params flush outside process; returns whatever the plug-in pushed
            // in reply.
            InputEvents in (events);
            OutputEvents out;
            params->flush (plugin, &in.list, &out.list);
            return out.events;
        }

        double value (clap_id id) const
        {
            double v = 0.0;
            // NaN signals that get_value failed.
            return params->get_value (plugin, id, &v) ? v : std::nan ("");
        }

        std::vector<uint8_t> saveState() const
        {
            std::vector<uint8_t> bytes;
            // Each write takes at most 100 bytes and returns that count, so the plug-in must loop.
            // A 250-byte save arrives as writes of 100, 100 and 50.
            clap_ostream_t stream { &bytes, [] (const clap_ostream_t* s, const void* data, uint64_t size) -> int64_t {
                                        auto& b = *static_cast<std::vector<uint8_t>*> (s->ctx);
                                        // A stream that takes a little at a time, as hosts' may.
                                        const auto taken = std::min<uint64_t> (size, 100);
                                        b.insert (b.end(), static_cast<const uint8_t*> (data), static_cast<const uint8_t*> (data) + taken);
                                        return (int64_t) taken;
                                    } };

            // A failed save returns an empty vector, discarding any bytes already written.
            return state->save (plugin, &stream) ? bytes : std::vector<uint8_t> {};
        }

        bool loadState (const std::vector<uint8_t>& bytes) const
        {
            struct Reader
            {
                const std::vector<uint8_t>& bytes;
                size_t position = 0;
            } reader { bytes };

            clap_istream_t stream { &reader, [] (const clap_istream_t* s, void* data, uint64_t size) -> int64_t {
                                        auto& r = *static_cast<Reader*> (s->ctx);
                                        // A little at a time, as hosts' streams may give it.
                                        const auto count = std::min<uint64_t> ({ size, 77, r.bytes.size() - r.position });
                                        // Skipped when nothing is left, so an exhausted or empty
                                        // blob is never copied from.
                                        if (count > 0)
                                            std::memcpy (data, r.bytes.data() + r.position, (size_t) count);
                                        r.position += (size_t) count;
                                        return (int64_t) count;
                                    } };

            return state->load (plugin, &stream);
        }

        const clap_plugin_t* plugin = nullptr;
        const clap_plugin_params_t* params = nullptr;
        const clap_plugin_state_t* state = nullptr;
        const clap_plugin_latency_t* latency = nullptr;
        const clap_plugin_gui_t* gui = nullptr;
        const clap_plugin_timer_support_t* timer = nullptr;
        const clap_plugin_audio_ports_t* audioPorts = nullptr;

    private:
        // These flags record what the destructor must undo.
        bool active = false, processing = false;
        // Counts frames since construction; deactivate does not reset it.
        uint64_t steadyTime = 0;

        JUCE_DECLARE_NON_COPYABLE (Instance)
    };

    /** The host's number for a parameter: the VST3 parameter ID, a hash of its identifier. */
    inline clap_id idOf (const char* identifier)
    {
        // Multiplies by 31 and adds each byte, wrapping modulo 2^32. For "ab": 0*31+97 = 97, then
        // 97*31+98 = 3105, which the mask leaves at 3105.
        uint32_t hash = 0;

        for (const auto* c = identifier; *c != 0; ++c)
            hash = hash * 31u + (uint8_t) *c;

        // Clearing the top bit keeps every id within 0..0x7fffffff.
        return hash & 0x7fffffffu;
    }

    // A fixed id that is not made by idOf.
    inline constexpr clap_id bypassId = 0x62797073; // "byps"
}

#pragma once

#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/options/options.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <array>
#include <cstring>
#include <optional>

/** What a host offers an LV2 plug-in or UI: its features, and the options among them; and the
    features that the plug-ins and the UI look for, which the bundle's description lists. */
namespace Lv2Features
{
    /** What the plug-ins use where the host offers it: URIDs for their state, the options
        with the host's largest block. */
    inline constexpr std::array<const char*, 3> pluginOptional { LV2_URID__map, LV2_OPTIONS__options, LV2_BUF_SIZE__boundedBlockLength };

    /** Without these the UI cannot be made: the host's window to embed into, and the
        plug-in's instance, whose processor the editor works on. */
    inline constexpr std::array<const char*, 2> uiRequired { LV2_UI__parent, LV2_INSTANCE_ACCESS_URI };

    /** What the UI uses where the host offers it: resizing the host's window, telling it of
        gestures, URIDs for the options, and the display's scale among the options. */
    inline constexpr std::array<const char*, 4> uiOptional { LV2_UI__resize, LV2_UI__touch, LV2_URID__map, LV2_OPTIONS__options };

    /** The data of the feature with that URI, or nullptr if the host does not offer it. */
    template <typename Data>
    Data find (const LV2_Feature* const* features, const char* uri)
    {
        for (auto* const* f = features; f != nullptr && *f != nullptr; ++f)
            if (std::strcmp ((*f)->URI, uri) == 0)
                return static_cast<Data> ((*f)->data);

        return nullptr;
    }

    /** The value of an option the host gives for the instance, with that type; nothing if it
        gives none, or cannot name one (no URID map). */
    template <typename Value>
    std::optional<Value> option (const LV2_Options_Option* options, const LV2_URID_Map* map, const char* key, const char* type)
    {
        if (map == nullptr)
            return {};

        const auto keyUrid = map->map (map->handle, key);
        const auto typeUrid = map->map (map->handle, type);

        for (auto* o = options; o != nullptr && o->key != 0; ++o)
            if (o->context == LV2_OPTIONS_INSTANCE && o->key == keyUrid && o->type == typeUrid && o->size == sizeof (Value) && o->value != nullptr)
                return *static_cast<const Value*> (o->value);

        return {};
    }
}

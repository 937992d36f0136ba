#pragma once

#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include <cstring>
#include <optional>

/** What a host offers an LV2 plug-in or UI: its features, and the options among them. */
namespace Lv2Features
{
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

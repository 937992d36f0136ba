/*
 * Connects a CLAP host's gui and timer-support extensions to an EmbeddedEditor. The static tables
 * send each host call through guiOf to the ClapGui of the plugin instance it names. That ClapGui
 * checks the window API and the editor's state, then reaches the editor through withEditor. create
 * must come first: size, parent and visibility calls return false while there is no editor, and
 * destroy undoes create along with its host timer and event pump. The editor reports user edits
 * and resize wishes back through the Host interface, and these go on to the plugin and the host.
 */
#include "ClapGui.h"

#include "ClapPlugin.h"

#include <clap/ext/params.h>

#include <cstring>

namespace
{
   #if JUCE_WINDOWS
    // The one window API accepted, fixed at compile time for the platform being built.
    constexpr const char* windowApi = CLAP_WINDOW_API_WIN32;
   #else
    constexpr const char* windowApi = CLAP_WINDOW_API_X11;
   #endif

    // The host's timer drives the framework's events as often as the editor's meter moves.
    constexpr uint32_t eventPeriodMs = 16;

    // Every host call finds its ClapGui through the plugin instance it passes in.
    ClapGui& guiOf (const clap_plugin_t* plugin) { return ClapPlugin::of (plugin).getGui(); }
}

// The entries follow the order of clap_plugin_gui_t's fields: is_api_supported, get_preferred_api,
// create, destroy, set_scale, get_size, can_resize, get_resize_hints, adjust_size, set_size,
// set_parent, set_transient, suggest_title, show, hide.
const clap_plugin_gui_t ClapGui::extension {
    [] (const clap_plugin_t*, const char* api, bool isFloating) { return isApiSupported (api, isFloating); },
    [] (const clap_plugin_t*, const char** api, bool* isFloating) {
        *api = windowApi;
        *isFloating = false;
        // The preferred form is always the platform's embedded window, never a floating one.
        return true;
    },
    [] (const clap_plugin_t* p, const char* api, bool isFloating) { return guiOf (p).create (api, isFloating); },
    [] (const clap_plugin_t* p) { guiOf (p).destroy(); },
    [] (const clap_plugin_t* p, double scale) { return guiOf (p).setScale (scale); },
    [] (const clap_plugin_t* p, uint32_t* width, uint32_t* height) { return guiOf (p).getSize (*width, *height); },
    [] (const clap_plugin_t*) { return false; }, // can_resize: the panel has the size its zoom gives it
    [] (const clap_plugin_t*, clap_gui_resize_hints_t*) { return false; },
    [] (const clap_plugin_t* p, uint32_t* width, uint32_t* height) { return guiOf (p).adjustSize (*width, *height); },
    [] (const clap_plugin_t* p, uint32_t width, uint32_t height) { return guiOf (p).setSize (width, height); },
    [] (const clap_plugin_t* p, const clap_window_t* window) { return window != nullptr && guiOf (p).setParent (*window); },
    [] (const clap_plugin_t*, const clap_window_t*) { return false; }, // set_transient: no floating window
    [] (const clap_plugin_t*, const char*) {},
    [] (const clap_plugin_t* p) { return guiOf (p).setVisible (true); },
    [] (const clap_plugin_t* p) { return guiOf (p).setVisible (false); },
};

// The host calls back with the id it gave in create; onTimer ignores any other id.
const clap_plugin_timer_support_t ClapGui::timerExtension {
    [] (const clap_plugin_t* p, clap_id timer) { guiOf (p).onTimer (timer); },
};

//==============================================================================
ClapGui::ClapGui (ClapPlugin& p)
    : plugin (p)
    , hostGui (plugin.hostExtension<clap_host_gui_t> (CLAP_EXT_GUI))
    , hostTimer (plugin.hostExtension<clap_host_timer_support_t> (CLAP_EXT_TIMER_SUPPORT))
{
}

ClapGui::~ClapGui()
{
    // Tears down the editor and the timer if the host never called destroy; destroy returns at
    // once when that is already done.
    destroy();
}

bool ClapGui::isApiSupported (const char* api, bool isFloating)
{
    return ! isFloating && api != nullptr && std::strcmp (api, windowApi) == 0;
}

template <typename Work>
auto ClapGui::withEditor (Work&& work)
{
    // Code already on the message thread may touch components directly; any other thread waits
    // here until the message thread yields its lock.
    if (juce::MessageManager::getInstance()->isThisTheMessageThread())
        return work();

    const juce::MessageManagerLock lock;
    return work();
}

bool ClapGui::create (const char* api, bool isFloating)
{
    // A second create without a destroy is refused, as is any API other than the platform's
    // embedded one.
    if (editor != nullptr || ! isApiSupported (api, isFloating))
        return false;

   #if JUCE_LINUX || JUCE_BSD
    // The pump is made only when the host accepts the timer, so onTimer has something to dispatch
    // only then.
    if (hostTimer != nullptr && hostTimer->register_timer (&plugin.getHost(), eventPeriodMs, &timerId))
        eventPump = std::make_unique<LinuxEventPump>();
   #endif

    // The editor starts at the last scale the host set, which may have arrived before create.
    withEditor ([this] { editor = std::make_unique<EmbeddedEditor> (plugin.getProcessor(), static_cast<EmbeddedEditor::Host&> (*this), scale); });
    return true;
}

void ClapGui::destroy()
{
    if (editor == nullptr)
        return;

    withEditor ([this] { editor.reset(); });

    // timerId is valid only after the host accepted a registration, so hostTimer cannot be null
    // here.
    if (timerId != CLAP_INVALID_ID)
        hostTimer->unregister_timer (&plugin.getHost(), timerId);

    // Clearing the id and the pump leaves the object ready for another create.
    timerId = CLAP_INVALID_ID;
    eventPump.reset();
}

// A host's content scale: the editor draws for it, sharp.
bool ClapGui::setScale (double newScale)
{
    // NaN, infinities, zero and negative scales are refused, and the previous scale stays.
    if (! std::isfinite (newScale) || newScale <= 0.0)
        return false;

    // Stored even with no editor, so that a later create uses it.
    scale = (float) newScale;

    if (editor != nullptr)
        withEditor ([this] { editor->setScale (scale); });

    return true;
}

bool ClapGui::getSize (uint32_t& width, uint32_t& height)
{
    if (editor == nullptr)
        return false;

    // The size is asked of the editor each time, so it follows its current scale and zoom.
    const auto size = withEditor ([this] { return editor->getSizeInHostPixels(); });
    width = (uint32_t) size.getWidth();
    height = (uint32_t) size.getHeight();
    return true;
}

// The only size that fits is the one the zoom gives.
bool ClapGui::adjustSize (uint32_t& width, uint32_t& height)
{
    // Any proposed size is overwritten with the current one; with no editor the result is false.
    return getSize (width, height);
}

bool ClapGui::setSize (uint32_t width, uint32_t height)
{
    uint32_t currentWidth = 0, currentHeight = 0;
    // Only the exact current size is accepted: with the editor at W x H, a request for W+1 x H
    // returns false and changes nothing.
    return getSize (currentWidth, currentHeight) && width == currentWidth && height == currentHeight;
}

bool ClapGui::setParent (const clap_window_t& window)
{
    // The parent must use the same window API the editor was created for; a null api fails here,
    // not in strcmp.
    if (editor == nullptr || window.api == nullptr || std::strcmp (window.api, windowApi) != 0)
        return false;

    // window.ptr is the union's generic member, so the same call serves both X11 and Win32
    // handles.
    withEditor ([this, &window] { editor->attachTo (window.ptr); });
    return true;
}

bool ClapGui::setVisible (bool shouldBeVisible)
{
    if (editor == nullptr)
        return false;

    withEditor ([this, shouldBeVisible] { shouldBeVisible ? editor->show() : editor->hide(); });
    return true;
}

void ClapGui::onTimer (clap_id timer)
{
    // Ticks from other timers, or ticks arriving after destroy has dropped the pump, do nothing.
    if (timer == timerId && eventPump != nullptr)
        eventPump->dispatchPendingEvents();
}

//==============================================================================
// The user's changes go out with the next block, or a flush the host is asked for.
void ClapGui::userChanged (size_t index, float plainValue)
{
    // The editor reports plain values, in the parameter's own units, not normalised ones.
    plugin.userChanged ({ OutgoingChange::Kind::value, index, plainValue });
}

void ClapGui::gestureChanged (size_t index, bool begins)
{
    // Gesture events carry no value, so 0 fills its slot.
    plugin.userChanged ({ begins ? OutgoingChange::Kind::gestureBegin : OutgoingChange::Kind::gestureEnd, index, 0.0f });
}

void ClapGui::resizeRequested (int width, int height)
{
    // request_resize is optional in the host's table; when it is missing, the request is dropped.
    if (hostGui != nullptr && hostGui->request_resize != nullptr)
        hostGui->request_resize (&plugin.getHost(), (uint32_t) width, (uint32_t) height);
}

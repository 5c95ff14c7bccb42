// X11Activation: bringing the program's windows to the front on the
// player's behalf, as window managers that guard the focus against programs
// (mutter, kwin) want it asked.
//
// Such a window manager grants a request to activate a window only when it
// carries the X server time of a player's action that came after the last
// one in the window that has the focus; a request with time 0 only marks the
// window as wanting attention. The action is the start of a later copy of
// the game (its startup-notification id carries the launcher's time, or the
// later copy reads the server's time as it starts), or, for the battle
// screen taking the focus back when the shop hides, the moment it hides.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/sdl/X11Window.h"

// The X server's time now, read from a change of a property of the window,
// which must select property changes (SDL's windows do).
std::optional<std::uint32_t> ServerTime(XHandle x);
// The same over a connection of its own to the display that DISPLAY names,
// for a copy that has no window; none without a display.
std::optional<std::uint32_t> ServerTimeOfDisplay();
// The launcher's time in a startup-notification id: the number after its
// last "_TIME"; none when it has none.
std::optional<std::uint32_t> StartupIdTime(std::string_view startup_id);

// Raises the window and asks the window manager to activate it, as a
// program does for the player's action at `time`. Without a window manager
// the window takes the focus itself.
void RequestActivation(XHandle x, std::uint32_t time);
// Tells the desktop that the launch with this startup id has finished (its
// busy pointer or its taskbar's launch feedback stop): the startup
// notification's "remove" message, sent from the window `x`.
void EndStartupNotification(XHandle x, std::string_view startup_id);

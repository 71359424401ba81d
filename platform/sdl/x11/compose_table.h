// SPDX-License-Identifier: Zlib
// SDL's start without Xlib's compose table.
//
// SDL's X11 driver opens an input method as it starts, for text typed into
// a window, and Xlib's own (local) input method reads the compose table as
// it opens: the locale's Compose file under /usr/share/X11/locale (512 KB
// for en_US.UTF-8), or the user's ~/.XCompose, a byte at a time. That was
// 4 to 5 ms of the 8 to 9 ms of CPU SDL_Init took, and 3 to 5 of its 10 to
// 12 ms on a virtual X server. The table turns key sequences into typed characters;
// the game takes no text and no key, so while SDL starts, XCOMPOSEFILE
// names the empty /dev/null, which Xlib reads instead.
#pragma once

#include <optional>
#include <string>

// For as long as it lives, XCOMPOSEFILE is /dev/null; then the variable is
// as it was (set to the user's value, or unset), so that the program's
// children see the user's environment. Made and ended while the program has
// no thread that reads the environment (setenv is not thread-safe).
class TComposeTableSkipped {
public:
  TComposeTableSkipped();
  ~TComposeTableSkipped();
  TComposeTableSkipped(const TComposeTableSkipped&) = delete;
  TComposeTableSkipped& operator=(const TComposeTableSkipped&) = delete;

private:
  std::optional<std::string> Found; // the user's XCOMPOSEFILE, if set
};

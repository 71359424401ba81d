// SPDX-License-Identifier: Zlib
// The game's drawing done the fastest natural SDL2 way, the peer of our
// frame and background: every picture an SDL2 surface, keyed ones with
// SDL_RLEACCEL, the frame composed straight onto the window's surface (no
// buffer, no clear the background covers) and presented with
// SDL_UpdateWindowSurface.
#pragma once

#include "bench/sdl_peer.h"

// Opens the peer's own borderless window, the game window's size, at
// (Left, Top), filled with the window colour; its surface, XRGB8888 as
// our window's pixels. Fails the run when that cannot be had. SDL_Init
// (and the hint for a plain surface, not an OpenGL texture) is the caller's.
SDL_Surface* OpenSdlPeerWindow(int Left, int Top, SDL_Window*& Window);
// Makes the peer's surfaces from the running game's pictures (tiles, hero
// strips keyed as their frames are, the marker) and its own BG surface.
void MakeSdlGame();
// The background of the view now shown (Map.ViewCol, Map.ViewRow), as
// CreateBG composes it, in the peer's BG surface.
void SdlCreateBG();
// The peer's BG surface.
SDL_Surface* SdlBG();
// One frame onto Screen, an 800 x 600 window surface whose bands already
// show the window colour: background, hero frame (the strip's animation
// moves on as ours does), marker, clipped to the view as our buffer clips.
void SdlFrame(SDL_Surface* Screen);
// The peer's hero animation set back to ours.
void SyncSdlAnimation();

// The frame an SDL2 programmer draws when only the sprites move, onto the
// window surface of Window that shows the frame before: the background
// restored under where the hero and the marker were, both drawn where they
// are now (keyed, RLE), and SDL_UpdateWindowSurfaceRects of those
// rectangles alone (nothing presented when Window is null). The first call
// after SdlFullFrame restores what that frame drew.
void SdlDamageFrame(SDL_Window* Window, SDL_Surface* Screen);
// SdlFrame onto Screen and the whole window presented, as after the window
// is shown; the next SdlDamageFrame starts from it.
void SdlFullFrame(SDL_Window* Window, SDL_Surface* Screen);
// SdlCreateBG, SdlFrame and only the view presented: the frame after the
// view advances (the bands above and below it do not change).
void SdlAdvanceFrame(SDL_Window* Window, SDL_Surface* Screen);

// SPDX-License-Identifier: Zlib
// The least an SDL2 program showing the game's window can do, the peers of
// the whole game process: a borderless 800 x 600 window at the game's
// place, filled with the game's window colour, with a white 25 x 25 square
// (the hero's size) moving one pixel a frame to and fro across its middle,
// a frame every 33 ms through SDL's window surface on the plain X11 image
// (XShm), the fastest way SDL2 offers.
//   minimal_sdl [square|whole] [wait|delay]
// square (the default): each frame presents only the square's old and new
// rectangles (SDL_UpdateWindowSurfaceRects); whole: the whole window
// (SDL_UpdateWindowSurface). wait (the default): between frames the loop
// waits for events with SDL_WaitEventTimeout until the next frame is due;
// delay: it takes the events there are (SDL_PollEvent), then sleeps to the
// next frame with SDL_Delay. Ends on a close request (SIGTERM included).
#include <SDL.h>

#include <cstring>

namespace {

bool Quit() {
  SDL_Event E;
  while (SDL_PollEvent(&E))
    if (E.type == SDL_QUIT)
      return true;
  return false;
}

} // namespace

int main(int Argc, char** Argv) {
  const bool Whole = Argc > 1 && std::strcmp(Argv[1], "whole") == 0;
  const bool Delay = Argc > 2 && std::strcmp(Argv[2], "delay") == 0;
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0)
    return 1;
  SDL_Window* Window = SDL_CreateWindow("minimal", 192, 114, 800, 600, SDL_WINDOW_BORDERLESS);
  SDL_Surface* Screen = Window ? SDL_GetWindowSurface(Window) : nullptr;
  if (!Screen)
    return 1;
  const Uint32 Navy = SDL_MapRGB(Screen->format, 0, 0, 128);
  const Uint32 White = SDL_MapRGB(Screen->format, 255, 255, 255);
  SDL_FillRect(Screen, nullptr, Navy);
  SDL_Rect Square{100, 288, 25, 25};
  int Step = 1;
  SDL_FillRect(Screen, &Square, White);
  SDL_UpdateWindowSurface(Window);
  Uint64 Next = SDL_GetTicks64();
  for (;;) {
    Next += 33;
    if (Delay) {
      if (Quit())
        break;
      if (Uint64 Now = SDL_GetTicks64(); Now < Next)
        SDL_Delay(Uint32(Next - Now));
    } else {
      bool Closed = false;
      for (Uint64 Now = SDL_GetTicks64(); Now < Next && !Closed; Now = SDL_GetTicks64()) {
        SDL_Event E;
        Closed = SDL_WaitEventTimeout(&E, int(Next - Now)) && E.type == SDL_QUIT;
      }
      if (Closed || Quit())
        break;
    }
    SDL_Rect Rects[2] = {Square, Square};
    SDL_FillRect(Screen, &Square, Navy);
    if (Square.x + Step < 100 || Square.x + Step > 675)
      Step = -Step;
    Square.x += Step;
    Rects[1] = Square;
    SDL_FillRect(Screen, &Square, White);
    if (Whole)
      SDL_UpdateWindowSurface(Window);
    else
      SDL_UpdateWindowSurfaceRects(Window, Rects, 2);
  }
  SDL_DestroyWindow(Window);
  SDL_Quit();
  return 0;
}

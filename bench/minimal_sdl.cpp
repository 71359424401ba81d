// The least an SDL2 program showing the game's window can do, the peer of
// the whole game process: a borderless 800 x 600 window at the game's
// place, filled with the game's window colour once and presented every
// 33 ms through SDL's window surface on the plain X11 image (XShm), the
// fastest way SDL2 offers (the game's backend puts its changed rectangles
// with XShm itself, xshm_present.h). Ends on a close request (SIGTERM
// included).
#include <SDL.h>

int main(int, char**) {
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0)
    return 1;
  SDL_Window* Window = SDL_CreateWindow("minimal", 192, 114, 800, 600, SDL_WINDOW_BORDERLESS);
  SDL_Surface* Screen = Window ? SDL_GetWindowSurface(Window) : nullptr;
  if (!Screen)
    return 1;
  SDL_FillRect(Screen, nullptr, SDL_MapRGB(Screen->format, 0, 0, 128));
  Uint64 Next = SDL_GetTicks64();
  for (;;) {
    SDL_UpdateWindowSurface(Window);
    Next += 33;
    for (Uint64 Now = SDL_GetTicks64(); Now < Next; Now = SDL_GetTicks64()) {
      SDL_Event E;
      if (SDL_WaitEventTimeout(&E, int(Next - Now)) && E.type == SDL_QUIT) {
        SDL_DestroyWindow(Window);
        SDL_Quit();
        return 0;
      }
    }
  }
}

#pragma once
// SDL key events in the game's key language, Windows virtual-key codes.
#include <SDL2/SDL_keyboard.h>

// The virtual-key code of a key, or 0 for keys the game has no code for. mod is the modifier
// state of the event; NumLock decides between keypad digits and navigation codes.
int virtualKeyOf(SDL_Keycode sym, SDL_Scancode scancode, Uint16 mod);
// Keys that Windows hands out as system keys (F10, Alt and anything held with Alt), which
// never reach the game.
bool isSystemKey(SDL_Scancode scancode, Uint16 mod);

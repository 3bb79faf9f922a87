#pragma once
// SDL key events in the game's key language, Windows virtual-key codes.
#include <SDL2/SDL_keyboard.h>

// The virtual-key code of a key, or 0 for keys the game has no code for. mod is the modifier
// state of the event; NumLock without Shift makes the keypad digits, else navigation codes.
int virtualKeyOf(SDL_Keycode sym, SDL_Scancode scancode, Uint16 mod);
// Keys that Windows hands out as system keys, which never reach the game: F10 always, and Alt
// and anything held with Alt unless Ctrl is held too.
bool isSystemKey(SDL_Scancode scancode, Uint16 mod);

#pragma once
// Browser key events in the game's key language, Windows virtual-key codes.
#include <string_view>

// The virtual-key code of a key event, from its DOM key and code strings, or 0 for keys the game
// has no code for. The keypad goes by key, which tells whether NumLock made it a digit.
int virtualKeyOf(std::string_view key, std::string_view code);
// Keys that stay with the browser and never reach the game: F10 and Alt chords, which Windows
// keeps as system keys, anything held with the Meta key, and reload, full screen and the
// developer tools (F5, F11, F12).
bool browserKeepsKey(std::string_view code, bool ctrl, bool alt, bool meta);

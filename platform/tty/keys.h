#pragma once
// Terminal input as the game's virtual keys.

// What one key code from curses means.
struct TtyKey {
    enum Kind { None, Game, Prefix, Resize } kind = None;
    int vk = 0;
    bool ctrl = false;
};

// The key that makes the next key a Ctrl key, for terminals that cannot send Ctrl with it.
constexpr int prefixControlCode = 0x18;  // Ctrl+X
constexpr const char* prefixKeyName = "Ctrl+X";

// Teaches curses the Ctrl sequences of the terminal's arrows and navigation keys (from its
// terminfo entry, else xterm's) and of xterm's modifyOtherKeys, each as a key code of its own.
void defineControlKeys();
// The meaning of a code from wgetch; codes defineControlKeys made included.
TtyKey translateKey(int code);

#pragma once
// Key commands: the key handler. It also picks the key family the prompts name (view/view.h).

void handleKey(int virtualKey, bool down);
// A key press as the handler dispatches it once the key logs have had it: a played-back record
// goes straight here.
void dispatchGameKey(int vk, bool ctrl);
// Shift, Ctrl and the Windows keys only change other keys: they are neither logged nor dispatched.
bool isModifierKey(int vk);

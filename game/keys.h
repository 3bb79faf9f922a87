#pragma once
// Key commands: the key handler. It also picks the key family the prompts name (view/view.h).

void handleKey(int virtualKey, bool down);
// A key press as the handler dispatches it once the key logs have had it: a played-back record
// goes straight here.
void dispatchGameKey(int vk, bool ctrl);

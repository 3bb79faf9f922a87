#pragma once
// Key commands: the key handler. It also picks the key family the prompts name (view/view.h).

void handleKey(int virtualKey, bool down);

#pragma once
// The platform-free half of every front end's shell: the registered handlers and the game's
// part of a paint. A front end calls these from its own event loop.

void dispatchKey(int virtualKey, bool down);
void dispatchChar(int characterCode);
// Clears the vertex batch and lets the paint handler fill it for a client of this size.
void buildFrame(int width, int height);

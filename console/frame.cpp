/*
 * Keeps the game's handlers and passes events to them, ignoring those with no handler set.
 * buildFrame empties the batch before painting, so nothing of the last frame remains.
 */
#include "console/frame.h"

#include "console/cells.h"
#include "console/console.h"

static KeyHandler keyHandler;
static CharHandler charHandler;
static PaintHandler paintHandler;

void setKeyHandler(KeyHandler handler) { keyHandler = handler; }
void setCharHandler(CharHandler handler) { charHandler = handler; }
void setPaintHandler(PaintHandler handler) { paintHandler = handler; }

void dispatchKey(int virtualKey, bool down) {
    if (keyHandler) keyHandler(virtualKey, down);
}

void dispatchChar(int characterCode) {
    if (charHandler) charHandler(characterCode);
}

void buildFrame(int width, int height) {
    // Clearing keeps the capacity, so this reserve is not repeated each frame.
    if (vertexBatch.capacity() < vertexBatchReserve) vertexBatch.reserve(vertexBatchReserve);
    vertexBatch.clear();
    if (paintHandler) paintHandler(width, height);
}

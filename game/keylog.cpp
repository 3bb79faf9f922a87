#include "game/keylog.h"

// Key logs come with the key commands.
bool openPlayback(const char*, uint32_t&) { return false; }
bool isPlayingBack() { return false; }
bool keyLogStep(int&, bool&) { return true; }
void closeKeyLogs() {}

#include "game/keys.h"

bool useNumpadNames = true;

// The key tables come with the key commands.
void handleKey(int, bool) {}
const char* directionName(int, int) { return ""; }
void setActionPrompt(int, int, const std::string&) {}

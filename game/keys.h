#pragma once
// Key commands: the key handler and the names of direction keys in prompts.
#include <string>

extern bool useNumpadNames;

void handleKey(int virtualKey, bool down);
const char* directionName(int dx, int dy);
void setActionPrompt(int dx, int dy, const std::string& action);

#pragma once
// The keys the planning tools press and read: keypad steps, and files of key names as the
// headless program reads them.
#include <string>
#include <vector>

#include "console/point.h"
#include "game/replay.h"

// The keypad key of a step (the wait for (0, 0)); the map's y grows up the screen.
int keypadKey(Point step);
std::string keyName(const KeyRecord& key);
// The key names of a file; false, with what went wrong in `bad`, when it cannot be read or holds
// a word that is no key.
bool readKeyNames(const char* path, std::vector<KeyRecord>& keys, std::string& bad);

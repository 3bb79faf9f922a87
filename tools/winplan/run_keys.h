#pragma once
// The keys the planning tools press and read: keypad steps, and the key names of the golden list
// (NUMPADn, Ctrl+NUMPADn).
#include <string>
#include <vector>

#include "console/point.h"
#include "game/replay.h"

// The eight steps in the order the tools try them.
extern const Point planSteps[8];

// The keypad key of a step (the wait for (0, 0)); the map's y grows up the screen.
int keypadKey(Point step);
std::string keyName(const KeyRecord& key);
// A key name of the golden list, NUMPADn or Ctrl+NUMPADn; false for any other word.
bool parseKeyName(const std::string& word, KeyRecord& key);
// Every word of a file of key names; false, with the word in `bad`, at one that is none.
bool readKeyNames(const char* path, std::vector<KeyRecord>& keys, std::string& bad);

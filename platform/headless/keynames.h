#pragma once
// Key presses written as Windows virtual-key names, as the command line gives them.
#include <optional>
#include <string>
#include <vector>

#include "platform/headless/headless.h"

// "UP", "numpad5", "A", "7", "Ctrl+N", "#65"; names are case-insensitive.
std::optional<KeyPress> parseKeyPress(const std::string& word);
// Whitespace-separated presses; on failure, badWord holds the first word that is no key.
std::optional<std::vector<KeyPress>> parseKeyPresses(const std::string& text, std::string& badWord);
// The name parseKeyPress reads back as the same press: "Ctrl+UP", "A", "F5", "#7".
std::string keyPressName(const KeyPress& key);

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
// The text of a keys file or of standard input: presses as above, separated by any whitespace,
// and comments from a # that is not a raw code (# followed by a digit) to the end of the line.
// On failure, badWord and badLine (from 1) locate the first word that is no key.
std::optional<std::vector<KeyPress>> parseKeyText(const std::string& text, std::string& badWord,
                                                  int& badLine);
// The text with every byte outside printable ASCII written as \xNN, so that a word read from a
// file can be shown in a message without sending control codes to the terminal; cut after
// maxShown bytes with "..." so that a message stays a line.
std::string printableText(const std::string& text, std::size_t maxShown = 40);
// The name parseKeyPress reads back as the same press: "Ctrl+UP", "A", "F5", "#7".
std::string keyPressName(const KeyPress& key);

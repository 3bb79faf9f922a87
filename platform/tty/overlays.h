#pragma once
// What the terminal writes over the game's status line: its own words about its keys.
#include <string>

#include "platform/common/cell_grid.h"

// While the prefix key waits for its key.
std::string prefixPendingText();
// While the help screen is up: how Ctrl commands are typed here.
std::string helpHintText();
// The text over the bottom row, which is cleared first, at column 1 in white on black.
void overlayStatusLine(CellGrid& cells, const std::string& text);
// Whether the help hint goes over the status line: while the help screen is up, unless a key log
// plays back, whose marker the status line must keep. The tests decide it from the headless
// state with the same rule.
bool helpHintShown(bool messagesShown, bool playingBack, bool helpPopup);
// The same for the game as it is now.
bool helpHintShownNow();

/*
 * Builds the lines that output() writes over a copy of the finished grid, and decides from the
 * game's popups and playback state when the help hint is due.
 */
#include "platform/tty/overlays.h"

#include "game/keylog.h"
#include "game/state.h"
#include "platform/tty/keys.h"
#include "view/view.h"

std::string prefixPendingText() {
    return std::string(prefixKeyName) + ": the next key is pressed with Ctrl (Esc: none)";
}

std::string helpHintText() {
    return std::string("Ctrl keys: as typed, or ") + prefixKeyName + " then the key (see --help)";
}

void overlayStatusLine(CellGrid& cells, const std::string& text) {
    if (cells.rows < 1) return;
    const int row = cells.rows - 1;
    for (int column = 0; column < cells.columns; ++column) cells.at(column, row) = {0, 0x00};
    // Text too long is cut at the right edge: 64 columns show 63 characters, one byte to a cell.
    for (int i = 0; i < int(text.size()) && 1 + i < cells.columns; ++i)
        cells.at(1 + i, row) = {uint8_t(text[std::size_t(i)]), 0x0F};
}

bool helpHintShown(bool messagesShown, bool playingBack, bool helpPopup) {
    return messagesShown && !playingBack && helpPopup;
}

bool helpHintShownNow() {
    bool helpPopup = false;
    // The help screen is recognised by its text.
    for (const Popup& popup : popupList)
        if (popup.kind == PopupKind::FullScreen && popup.text == helpText) helpPopup = true;
    return helpHintShown(showMessages, isPlayingBack(), helpPopup);
}

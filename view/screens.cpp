/*
 * Holds the texts of the full-screen popups, opens them, and works out how many cells a window
 * needs to show them whole. The help and knockout screens empty the popup list first, while the
 * ending screen is added to whatever is there. Sizes come from popupSize, the same measure
 * addPopup uses, so an edited text changes the layout by itself.
 */
#include <algorithm>

#include "game/state.h"
#include "view/view.h"

const char* const helpText =
    "                  Dusklin\n"
    "               by the Dusklin team\n"
    "                December 2026\n"
    "\n"
    "Steal all the gold without being caught.\n"
    "Speak to the ship captain when you're done.\n"
    "You cannot kill anyone.\n"
    "\n"
    "    Space     Toggle messages\n"
    "    Numpad    Move\n"
    "    Numpad 5  Wait\n"
    "    Esc       Quit\n"
    "    Help      F1";

const char* const knockoutText =
    "Unconsciousness prevails\n\n  Ctrl+R   Restart\n  Ctrl+N   New game\n  Esc      Exit";

void showHelp() {
    showMessages = true;
    setStatusMessage("");
    clearPopups();
    addPopup(PopupKind::FullScreen, {0, 0}, helpText);
}

void showKnockoutScreen() {
    clearPopups();
    addPopup(PopupKind::FullScreen, {0, 0}, knockoutText);
}

std::string endingText(bool spotted) {
    std::string text =
        "The ship weighed anchor at dawn, taking me with it\nfrom the city.  I almost wished I was there to "
        "see\nthe looks on their faces, but it was high time to\nmove on.  Other cities and their treasures "
        "awaited\nmy attention.\n";
    if (!spotted) text += "\nGhost: No one got a good look at you!\n";
    text += "\n Press Esc to exit or Ctrl+N to start a new game.";
    return text;
}

void showEndingScreen(bool spotted) { addPopup(PopupKind::FullScreen, {0, 0}, endingText(spotted)); }

Point layoutCells() {
    Point cells{statusLineColumns(), 1};
    // The ending is measured unspotted because that version has the extra lines.
    for (const std::string& text : {std::string(helpText), std::string(knockoutText), endingText(false)}) {
        const Point size = popupSize(PopupKind::FullScreen, text);
        cells.x = std::max(cells.x, size.x);
        // The extra row is the status line: the help text's 13 lines take 15 with the border, so
        // 16 rows.
        cells.y = std::max(cells.y, size.y + 1);
    }
    return cells;
}

#include "view/view.h"

std::vector<Popup> popupList;

// Boxed kinds get a border of one cell on every side.
static Point popupSize(PopupKind kind, const std::string& text) {
    int32_t lines = 1, longest = 0, column = 0;
    for (char c : text) {
        if (c == '\n') {
            ++lines;
            column = 0;
        } else if (++column > longest) {
            longest = column;
        }
    }
    if (kind != PopupKind::SoundWord) return {longest + 2, lines + 2};
    return {longest, lines};
}

void addPopup(PopupKind kind, Point anchor, const std::string& text) {
    popupList.push_back({kind, anchor, popupSize(kind, text), text, {0, 0}});
}

void clearPopups() { popupList.clear(); }

// Placement and drawing come with the map view.
void placePopups(Point, Point, Point) {}
void drawPopups(const CellView&) {}
void fillCells(const CellView&, int, int, int, int, uint8_t, uint8_t) {}

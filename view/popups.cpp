/*
 * Keeps the list of open popups, and sizes, places and draws them. A popup's size is fixed when it
 * is added; its place is chosen afresh by each placePopups call, which has to run before
 * drawPopups for the boxes to stand by their anchors. Placement tries the spots touching the
 * anchor and prefers the one least cut off, then the one lying most directly away from the player.
 */
#include <cmath>

#include "view/view.h"

std::vector<Popup> popupList;

// Boxed kinds get a border of one cell on every side.
Point popupSize(PopupKind kind, const std::string& text) {
    // "ab\ncde" has 2 lines and a longest of 3, so it takes 5 by 4 cells boxed. Empty text still
    // counts as one line, and a trailing newline adds an empty one.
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
    // The {0, 0} is only a placeholder until placePopups runs.
    popupList.push_back({kind, anchor, popupSize(kind, text), text, {0, 0}});
}

void clearPopups() { popupList.clear(); }

struct PopupLook {
    bool boxed;
    uint8_t textAttribute, boxAttribute;
};

// One row per kind, by its number.
// clang-format off
constexpr PopupLook popupLooks[6] = {
//    boxed  text  box
    { true,  0x70, 0x70 },  // sign
    { true,  0xF0, 0xF0 },  // note
    { false, 0x0B, 0x00 },  // sound word
    { true,  0x0F, 0x0D },  // guard
    { true,  0x0F, 0x0B },  // captain
    { true,  0xF0, 0xF0 },  // full screen
};
// clang-format on

// Cells of the box that lie outside the fully visible area, clipping one edge at a time.
static int32_t offScreenArea(Point corner, Point size, Point lowest, Point end) {
    // b is the lower-left corner and t the upper-right, exclusive. Moving each edge inward after
    // counting it keeps corners from being counted twice: a 4 by 3 box one cell out at both left
    // and bottom gives 3 + 3 = 6.
    Point b = corner, t = corner + size;
    int32_t area = 0;
    if (b.x < lowest.x) {
        area += (lowest.x - b.x) * (t.y - b.y);
        b.x = lowest.x;
    }
    if (t.x > end.x) {
        area += (t.x - end.x) * (t.y - b.y);
        t.x = end.x;
    }
    if (b.y < lowest.y) {
        area += (lowest.y - b.y) * (t.x - b.x);
        b.y = lowest.y;
    }
    if (t.y > end.y) {
        area += (t.y - end.y) * (t.x - b.x);
        t.y = end.y;
    }
    return area;
}

// How squarely the box's centre lies along d, seen from the anchor's lower-left corner. The mix of
// single and double precision is deliberate: placement must come out the same everywhere.
static float alignment(Point corner, Point size, Point anchor, Point d) {
    const float vx = float(double(corner.x) + size.x / 2.0 - anchor.x);
    const float vy = float(double(corner.y) + size.y / 2.0 - anchor.y);
    const float squared = vx * vx + vy * vy;
    const float length = std::sqrt(squared);
    // This is the cosine of the angle times the length of d. As d is the same for all candidates
    // of a popup, that length does not change which one wins.
    return float((double(d.x) * double(vx) + double(d.y) * double(vy)) / double(length));
}

static void placePopup(Popup& popup, Point lowest, Point end, Point player) {
    const Point size = popup.size;
    if (popup.kind == PopupKind::FullScreen) {
        // Centred in the visible cells; the anchor and player play no part.
        popup.placedAt = {(lowest.x + end.x - size.x) / 2, (lowest.y + end.y - size.y) / 2};
        return;
    }
    Point d = popup.anchor - player;
    // A player standing on the anchor gives no direction, so the box goes above by preference.
    if (d == Point{0, 0}) d = {0, 1};
    int32_t bestArea = 10000;
    float bestScore = -1000.0f;
    auto consider = [&](Point corner) {
        const int32_t area = offScreenArea(corner, size, lowest, end);
        if (area > bestArea) return;
        const float score = alignment(corner, size, popup.anchor, d);
        // Less area outside beats any score, and on a full tie the earlier candidate stays. With
        // the anchor at (10, 10), the player at (10, 5), a 5 by 3 box and room all round, corners
        // (8, 11) and (7, 11) both score about 4.90, so (8, 11), tried first, is kept and the box
        // is centred over the anchor.
        if (area < bestArea || score > bestScore) {
            bestArea = area;
            bestScore = score;
            popup.placedAt = corner;
        }
    };
    const Point a = popup.anchor;
    // Slides the box along the row above the anchor, then below it, then down its left and right
    // sides. The anchor's own square is never covered.
    for (int32_t i = 0; i < size.x; ++i) consider({a.x - i, a.y + 1});
    for (int32_t j = 0; j < size.x; ++j) consider({a.x - j, a.y - size.y});
    for (int32_t k = 0; k < size.y; ++k) {
        consider({a.x - size.x, a.y - k});
        consider({a.x + 1, a.y - k});
    }
}

void placePopups(Point lowest, Point end, Point player) {
    for (Popup& popup : popupList) placePopup(popup, lowest, end, player);
}

static void drawPopup(const CellView& view, const Popup& popup) {
    // The kind's number is the row index, so a new PopupKind needs its row in popupLooks at the
    // same position.
    const PopupLook& look = popupLooks[int(popup.kind)];
    const int32_t x0 = popup.placedAt.x, y0 = popup.placedAt.y;
    const int32_t x1 = x0 + popup.size.x - 1, y1 = y0 + popup.size.y - 1;
    // Rows grow upward, so text starts at the top row y1 and each newline lowers y. A box moves
    // the start one cell in from its border.
    Point start{x0, y1};
    if (look.boxed) {
        const uint8_t a = look.boxAttribute;
        drawCell(view, x0, y0, a, 192);
        drawCell(view, x1, y0, a, 217);
        drawCell(view, x0, y1, a, 218);
        drawCell(view, x1, y1, a, 191);
        fillCells(view, x0 + 1, y0, x1 - x0 - 1, 1, a, 196);
        fillCells(view, x0 + 1, y1, x1 - x0 - 1, 1, a, 196);
        fillCells(view, x0, y0 + 1, 1, y1 - y0 - 1, a, 179);
        fillCells(view, x1, y0 + 1, 1, y1 - y0 - 1, a, 179);
        fillCells(view, x0 + 1, y0 + 1, x1 - x0 - 1, y1 - y0 - 1, a, 32);
        start = {x0 + 1, y1 - 1};
    }
    Point cursor = start;
    for (char c : popup.text) {
        if (c == '\n') {
            cursor = {start.x, cursor.y - 1};
        } else {
            drawCell(view, cursor.x, cursor.y, look.textAttribute, uint8_t(c));
            ++cursor.x;
        }
    }
}

void drawPopups(const CellView& view) {
    for (const Popup& popup : popupList) drawPopup(view, popup);
}

void fillCells(const CellView& view, int x, int y, int width, int height, uint8_t attribute, uint8_t glyph) {
    for (int i = x; i < x + width; ++i)
        for (int j = y; j < y + height; ++j) drawCell(view, i, j, attribute, glyph);
}

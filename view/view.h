#pragma once
// What the player sees: the map view, popups and speech bubbles, the status line and screens.
#include <cstdint>
#include <string>
#include <vector>

#include "console/cells.h"
#include "console/point.h"

enum class PopupKind : int32_t {
    SignText = 0,
    NoteText = 1,
    SoundWord = 2,
    GuardSpeech = 3,
    CaptainSpeech = 4,
    FullScreen = 5,
};

struct Popup {
    PopupKind kind;
    Point anchor;
    Point size;
    std::string text;
    Point placedAt;
};
extern std::vector<Popup> popupList;

// The cells a popup of that text takes, its border included.
Point popupSize(PopupKind kind, const std::string& text);
void addPopup(PopupKind kind, Point anchor, const std::string& text);
void clearPopups();
void placePopups(Point lowest, Point end, Point player);
void drawPopups(const CellView& view);
void fillCells(const CellView& view, int x, int y, int width, int height, uint8_t attribute, uint8_t glyph);

extern std::string statusMessage;
void setStatusMessage(const std::string& text);
// Prompts name the Ctrl key of a step in the family of the last direction key pressed: the
// numeric keypad's names, or the digits and letters.
extern bool useNumpadNames;
const char* directionName(int dx, int dy);
// Clears the popups and asks for Ctrl and the key of (dx, dy) to do the action.
void setActionPrompt(int dx, int dy, const std::string& action);
void drawStatusLine(int width, int height);
int mapPercent();
void showHelp();
void showKnockoutScreen();
void showEndingScreen(bool spotted);
extern const char* const helpText;
extern const char* const knockoutText;
std::string endingText(bool spotted);
// The cells a window needs for the game's own layout to show whole: the widest and tallest full
// screen with the status line below it, and the status line's lock prompt for the most pins a
// lock has. A smaller window cuts them off.
Point layoutCells();
int statusLineColumns();

// Where the map sits in a window of the given size: the pixel of square (0, 0)'s lower-left
// corner, the cells wholly inside the window (end exclusive) and the squares that reach into it.
struct MapCamera {
    Point origin;
    Point lowest, end;
    Point first, last;
};
MapCamera placeCamera(int width, int height);

extern bool showCharacterChart;
void drawMapView(int width, int height);
void drawCharacterChart(int width, int height);
void drawLoot(const CellView& view);

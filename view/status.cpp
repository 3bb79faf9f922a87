#include "view/view.h"

std::string statusMessage;

void setStatusMessage(const std::string& text) { statusMessage = text; }

// The status line is drawn with the map view.
void drawStatusLine(int, int) {}
int mapPercent() { return 0; }

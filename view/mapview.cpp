#include "view/view.h"

bool showCharacterChart = false;

// The map view is not drawn yet.
void drawMapView(int, int) {}
void drawCharacterChart(int, int) {}
void drawLoot(const CellView&) {}

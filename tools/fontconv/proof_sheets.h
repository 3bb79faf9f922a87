#pragma once
// Pictures for judging the font by eye: the glyph chart and a small scene of joined walls.
#include "console/raster.h"

Picture drawGlyphChart();
Picture drawJoinScene();
Picture zoomPicture(const Picture& picture, int zoom);

#pragma once
// The OpenGL 1.1 drawing that both window front ends share.
#include "platform/common/window_scale.h"

// The window's drawable, in the screen's pixels, the scale the player asked for (at start, the
// one that fits the screen) and the game's area in the drawable at the scale that fits.
struct ScaledDrawable {
    int width = 1, height = 1;
    int chosenScale = 1;
    GameArea area{1, 1, 1, 0};
};
extern ScaledDrawable drawable;
// A new size of the drawable: the game's area and the viewport follow.
void setDrawableSize(int width, int height);
// One scale up or down, within those that fit, keeping the drawable's size; false when the scale
// stays as it was.
bool zoomBy(int step);

// The state that holds for the whole run: no dithering, textures on, and blending that lets a
// glyph's ink cover its opaque background.
void setFixedGlState();
// Builds the font texture with nearest filtering and leaves it bound for the whole run.
unsigned int buildFontTexture();
void deleteFontTexture(unsigned int texture);
// Clears, sets the pixel projection, lets the game fill the vertex batch and draws it in one call.
void drawFrame(int width, int height);

#pragma once
// The OpenGL 1.1 drawing that both window front ends share.

// The state that holds for the whole run: no dithering, textures on, and blending that lets a
// glyph's ink cover its opaque background.
void setFixedGlState();
// Builds the font texture with nearest filtering and leaves it bound for the whole run.
unsigned int buildFontTexture();
void deleteFontTexture(unsigned int texture);
// Clears, sets the pixel projection, lets the game fill the vertex batch and draws it in one call.
void drawFrame(int width, int height);

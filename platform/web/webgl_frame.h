#pragma once
// The vertex batch drawn by WebGL into the page's canvas, as the windows draw it with OpenGL: the
// font texture once, the batch's quads each paint, nearest texels, one unit a pixel.

// True once the canvas has a WebGL context, the shaders and the font texture; false where the
// browser has no WebGL, and the page paints the software picture instead.
bool startWebGl(const char* canvasSelector);
// Draws the batch over a cleared canvas of this size.
void drawBatchWebGl(int width, int height);

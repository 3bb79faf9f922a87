// Frame capture on SDL: the back buffer read as the rows of a 24-bit bitmap file, a pixel of the
// game's for each square of screen pixels it was drawn as.
#include <GL/gl.h>

#include <cstring>

#include "platform/sdl/shell.h"

std::vector<uint8_t> readFramePixels(int bottom, int width, int height, int scale) {
    const std::size_t w = std::size_t(width), h = std::size_t(height), s = std::size_t(scale);
    std::vector<uint8_t> screen(w * s * h * s * 3);
    // OpenGL 1.1 reads only red-green-blue; rows are packed, and bottom row first as a bitmap's.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, bottom, GLsizei(w * s), GLsizei(h * s), GL_RGB, GL_UNSIGNED_BYTE, screen.data());
    const std::size_t rowSize = (w * 3 + 3) / 4 * 4, screenRow = w * s * 3;
    std::vector<uint8_t> pixels(rowSize * h);  // the padding stays zero
    for (std::size_t row = 0; row < h; ++row) {
        const uint8_t* from = screen.data() + (row * s + s / 2) * screenRow + (s / 2) * 3;
        uint8_t* to = pixels.data() + row * rowSize;
        for (std::size_t x = 0; x < w; ++x, from += s * 3, to += 3) {
            to[0] = from[2];
            to[1] = from[1];
            to[2] = from[0];
        }
    }
    return pixels;
}

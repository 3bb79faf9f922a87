// Frame capture on SDL: the back buffer read as the rows of a 24-bit bitmap file, a pixel of the
// game's for each square of screen pixels it was drawn as.
#include <GL/gl.h>

#include "platform/sdl/shell.h"

std::vector<uint8_t> readFramePixels(const GameArea& area) {
    const std::size_t screenWidth = std::size_t(area.width * area.scale);
    const std::size_t screenHeight = std::size_t(area.height * area.scale);
    std::vector<uint8_t> screen(screenWidth * screenHeight * 3);
    // OpenGL 1.1 reads only red-green-blue; packed rows, the bottom one first.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, area.bottom, GLsizei(screenWidth), GLsizei(screenHeight), GL_RGB, GL_UNSIGNED_BYTE,
                 screen.data());
    return gamePixels(screen.data(), screenWidth * 3, area, true);
}

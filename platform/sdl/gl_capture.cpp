// Frame capture on SDL: the back buffer read as the rows of a 24-bit bitmap file.
#include <GL/gl.h>

#include "platform/sdl/shell.h"

std::vector<uint8_t> readFramePixels(int width, int height) {
    const std::size_t rowSize = (std::size_t(width) * 3 + 3) / 4 * 4;
    std::vector<uint8_t> pixels(rowSize * std::size_t(height));
    // GL's rows start at the bottom and, aligned to 4, are padded just as a bitmap's are.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_BGR, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

// Frame capture on SDL: the back buffer read as the rows of a 24-bit bitmap file.
#include <GL/gl.h>

#include <cstring>
#include <utility>

#include "platform/sdl/shell.h"

std::vector<uint8_t> readFramePixels(int width, int height) {
    const std::size_t rowBytes = std::size_t(width) * 3, rowSize = (rowBytes + 3) / 4 * 4;
    std::vector<uint8_t> pixels(rowSize * std::size_t(height));
    // GL's rows start at the bottom, and aligned to 4 they are padded just as a bitmap's are.
    // OpenGL 1.1 reads only red-green-blue, so each pixel is turned round afterwards.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    for (std::size_t row = 0; row < std::size_t(height); ++row) {
        uint8_t* p = pixels.data() + row * rowSize;
        for (std::size_t i = 0; i < rowBytes; i += 3) std::swap(p[i], p[i + 2]);
        std::memset(p + rowBytes, 0, rowSize - rowBytes);  // GL leaves the padding as it was
    }
    return pixels;
}

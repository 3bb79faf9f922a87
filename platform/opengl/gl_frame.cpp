/*
 * Fits the game's area into the window's drawable and paints each frame as one batch of textured
 * quads. Sizing and zooming both end in setDrawableSize, which sets the viewport that drawFrame
 * relies on. A current GL context, the fixed state and the bound font texture must come first.
 */
#include "platform/opengl/gl_frame.h"

#ifdef _WIN32
#include <windows.h>
#endif
#include <GL/gl.h>

#include <algorithm>
#include <vector>

#include "console/cells.h"
#include "console/font_texture.h"
#include "console/frame.h"

ScaledDrawable drawable;

void setDrawableSize(int width, int height) {
    drawable.width = width;
    drawable.height = height;
    const GameArea& area = drawable.area = gameArea(drawable.chosenScale, width, height);
    if (area.width > 0 && area.height > 0)
        glViewport(0, area.bottom, area.width * area.scale, area.height * area.scale);
}

bool zoomBy(int step) {
    const int largest = fittingScale(1000, drawable.width, drawable.height);
    // Steps from the scale in use, not the chosen one: chosen 4 but drawn at 2, a step of -1 gives
    // 1.
    const int next = std::clamp(drawable.area.scale + step, 1, largest);
    if (next == drawable.area.scale) return false;
    drawable.chosenScale = next;
    setDrawableSize(drawable.width, drawable.height);
    return true;
}

void setFixedGlState() {
    glDisable(GL_DITHER);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

unsigned int buildFontTexture() {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // Only level 0 is uploaded, so the default mipmapping filter would leave the texture
    // incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    std::vector<uint8_t> texels;
    buildFontTexels(texels);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, fontTextureSize, fontTextureSize, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 texels.data());
    return texture;
}

void deleteFontTexture(unsigned int texture) {
    const GLuint name = texture;
    glDeleteTextures(1, &name);
}

void drawFrame(int width, int height) {
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, width, 0, height, -1, 1);
    buildFrame(width, height);
    if (!vertexBatch.empty()) {
        // Stride 0 means tightly packed vertices of 24 bytes: two floats, four colour bytes, three
        // floats.
        glInterleavedArrays(GL_T2F_C4UB_V3F, 0, vertexBatch.data());
        glDrawArrays(GL_QUADS, 0, GLsizei(vertexBatch.size()));
        // Emptied only after the draw, which reads the vector's memory.
        vertexBatch.clear();
    }
}

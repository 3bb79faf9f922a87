#include "platform/web/webgl_frame.h"

#include <GLES2/gl2.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#include "console/cells.h"
#include "console/font_texture.h"

namespace {

// A quad's corners (0, 1, 2, 3) as the triangles (0, 1, 3) and (1, 2, 3), as the software picture
// splits them; 16-bit indices reach 16384 quads, so a larger batch is drawn in parts.
constexpr int quadsPerDraw = 16384;

GLuint program = 0, vertexBuffer = 0, indexBuffer = 0, cellIndexBuffer = 0;
GLint sizeUniform = -1;
GLint uvAttribute = -1, colourAttribute = -1, positionAttribute = -1;

// Positions are pixels with y up, as the fixed GL state's pixel projection has them.
constexpr const char* vertexShader = R"(
attribute vec2 uv;
attribute vec4 colour;
attribute vec2 position;
uniform vec2 size;
varying vec2 texel;
varying vec4 tint;
void main() {
    texel = uv;
    tint = colour;
    gl_Position = vec4(position * 2.0 / size - 1.0, 0.0, 1.0);
}
)";
constexpr const char* fragmentShader = R"(
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
uniform sampler2D font;
varying vec2 texel;
varying vec4 tint;
void main() { gl_FragColor = texture2D(font, texel) * tint; }
)";

GLuint compile(GLenum kind, const char* source) {
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    return ok ? shader : 0;
}

void bindVertices(std::size_t firstVertex) {
    const std::size_t base = firstVertex * sizeof(GlyphVertex);
    const auto at = [base](std::size_t offset) { return reinterpret_cast<const void*>(base + offset); };
    glVertexAttribPointer(GLuint(uvAttribute), 2, GL_FLOAT, GL_FALSE, sizeof(GlyphVertex),
                          at(offsetof(GlyphVertex, u)));
    glVertexAttribPointer(GLuint(colourAttribute), 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(GlyphVertex),
                          at(offsetof(GlyphVertex, colour)));
    glVertexAttribPointer(GLuint(positionAttribute), 2, GL_FLOAT, GL_FALSE, sizeof(GlyphVertex),
                          at(offsetof(GlyphVertex, x)));
}

// The batch last drawn, and the size it was drawn for: the canvas keeps its picture, so a paint
// that moves nothing redraws only the cells that changed.
std::vector<GlyphVertex> drawnBatch;
int drawnWidth = 0, drawnHeight = 0;

bool samePlace(const GlyphVertex& a, const GlyphVertex& b) { return a.x == b.x && a.y == b.y; }
bool sameLook(const GlyphVertex& a, const GlyphVertex& b) {
    return a.u == b.u && a.v == b.v && std::memcmp(&a.colour, &b.colour, sizeof a.colour) == 0;
}

void drawWhole() {
    glDisable(GL_SCISSOR_TEST);
    glClear(GL_COLOR_BUFFER_BIT);
    const std::size_t quads = vertexBatch.size() / 4;
    for (std::size_t first = 0; first < quads; first += quadsPerDraw) {
        bindVertices(4 * first);
        const std::size_t count = quads - first < quadsPerDraw ? quads - first : quadsPerDraw;
        glDrawElements(GL_TRIANGLES, GLsizei(6 * count), GL_UNSIGNED_SHORT, nullptr);
    }
}

// The batch's quads by the 16-pixel square their lower-left corner lies in, so that the quads
// reaching into a cell are found among the squares around it.
std::vector<std::vector<uint32_t>> squares;
std::vector<uint16_t> cellIndices;
std::vector<uint32_t> reaching;
struct CellDraw {
    int x, y;
    std::size_t first, count;  // in cellIndices
};
std::vector<CellDraw> cellDraws;

// The cells whose quads changed, each redrawn inside a scissor of its own square: cleared, then
// every quad of the batch that reaches into it, in the batch's order, so that its pixels come out
// as a whole paint gives them. False, drawing nothing, when the batch moved or much of it changed,
// which a whole paint draws as fast.
bool drawChangedCells(int width, int height) {
    const std::size_t vertices = vertexBatch.size();
    if (width != drawnWidth || height != drawnHeight || vertices != drawnBatch.size() || vertices > 65536)
        return false;
    const int columns = width / 16 + 4, rows = height / 16 + 4;
    const auto squareOf = [&](float x, float y) {
        const int c = int(x + 32) / 16, r = int(y + 32) / 16;
        return x < -32 || y < -32 || c >= columns || r >= rows ? -1 : r * columns + c;
    };
    squares.resize(std::size_t(columns) * std::size_t(rows));
    for (auto& square : squares) square.clear();
    std::size_t changed = 0;
    cellDraws.clear();
    for (std::size_t i = 0; i < vertices; i += 4) {
        const GlyphVertex &now = vertexBatch[i], &then = drawnBatch[i];
        if (!samePlace(now, then) || !samePlace(vertexBatch[i + 2], drawnBatch[i + 2])) return false;
        if (const int square = squareOf(now.x, now.y); square >= 0)
            squares[std::size_t(square)].push_back(uint32_t(i));
        if (sameLook(now, then) && sameLook(vertexBatch[i + 2], drawnBatch[i + 2])) continue;
        if (++changed * 4 > vertices / 4) return false;
        const int x = int(now.x), y = int(now.y);
        bool drawn = false;  // a cell's background and glyph change together
        for (const CellDraw& draw : cellDraws) drawn = drawn || (draw.x == x && draw.y == y);
        if (!drawn) cellDraws.push_back({x, y, 0, 0});
    }
    cellIndices.clear();
    for (CellDraw& draw : cellDraws) {
        reaching.clear();
        const int centre = squareOf(float(draw.x), float(draw.y));
        if (centre < 0) continue;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int square = centre + dy * columns + dx;
                if (square < 0 || square >= int(squares.size())) continue;
                for (const uint32_t i : squares[std::size_t(square)]) {
                    const float qx = vertexBatch[i].x, qy = vertexBatch[i].y;
                    if (qx < float(draw.x + 16) && float(draw.x) < qx + 16 && qy < float(draw.y + 16) &&
                        float(draw.y) < qy + 16)
                        reaching.push_back(i);
                }
            }
        std::sort(reaching.begin(), reaching.end());
        draw.first = cellIndices.size();
        for (const uint32_t i : reaching)
            for (const uint32_t corner : {0u, 1u, 3u, 1u, 2u, 3u})
                cellIndices.push_back(uint16_t(i + corner));
        draw.count = cellIndices.size() - draw.first;
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, cellIndexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(cellIndices.size() * sizeof(uint16_t)),
                 cellIndices.data(), GL_STREAM_DRAW);
    bindVertices(0);
    glEnable(GL_SCISSOR_TEST);
    for (const CellDraw& draw : cellDraws) {
        glScissor(draw.x, draw.y, 16, 16);
        glClear(GL_COLOR_BUFFER_BIT);
        if (draw.count)
            glDrawElements(GL_TRIANGLES, GLsizei(draw.count), GL_UNSIGNED_SHORT,
                           reinterpret_cast<const void*>(draw.first * sizeof(uint16_t)));
    }
    glDisable(GL_SCISSOR_TEST);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    return true;
}

}  // namespace

bool startWebGl(const char* canvasSelector) {
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.alpha = EM_FALSE;
    attributes.depth = EM_FALSE;
    attributes.stencil = EM_FALSE;
    attributes.antialias = EM_FALSE;
    // The canvas keeps its picture between paints, for reading it back and for the page's copy.
    attributes.preserveDrawingBuffer = EM_TRUE;
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context =
        emscripten_webgl_create_context(canvasSelector, &attributes);
    if (context <= 0 || emscripten_webgl_make_context_current(context) != EMSCRIPTEN_RESULT_SUCCESS)
        return false;

    const GLuint vertex = compile(GL_VERTEX_SHADER, vertexShader);
    const GLuint fragment = compile(GL_FRAGMENT_SHADER, fragmentShader);
    if (!vertex || !fragment) return false;
    program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked) return false;
    glUseProgram(program);
    sizeUniform = glGetUniformLocation(program, "size");
    uvAttribute = glGetAttribLocation(program, "uv");
    colourAttribute = glGetAttribLocation(program, "colour");
    positionAttribute = glGetAttribLocation(program, "position");
    if (uvAttribute < 0 || colourAttribute < 0 || positionAttribute < 0) return false;
    glEnableVertexAttribArray(GLuint(uvAttribute));
    glEnableVertexAttribArray(GLuint(colourAttribute));
    glEnableVertexAttribArray(GLuint(positionAttribute));

    std::vector<uint16_t> indices;
    indices.reserve(6 * quadsPerDraw);
    for (int q = 0; q < quadsPerDraw; ++q)
        for (const int corner : {0, 1, 3, 1, 2, 3}) indices.push_back(uint16_t(4 * q + corner));
    glGenBuffers(1, &indexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(uint16_t)), indices.data(),
                 GL_STATIC_DRAW);
    glGenBuffers(1, &cellIndexBuffer);
    glGenBuffers(1, &vertexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);

    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, fontTextureSize, fontTextureSize, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 fontTexels().data());

    glDisable(GL_DITHER);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glClearColor(0, 0, 0, 1);
    return glGetError() == GL_NO_ERROR;
}

void drawBatchWebGl(int width, int height) {
    glViewport(0, 0, width, height);
    glUniform2f(sizeUniform, float(width), float(height));
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertexBatch.size() * sizeof(GlyphVertex)), vertexBatch.data(),
                 GL_STREAM_DRAW);
    if (!drawChangedCells(width, height)) drawWhole();
    drawnBatch = vertexBatch;
    drawnWidth = width;
    drawnHeight = height;
}

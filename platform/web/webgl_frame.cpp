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

// What is drawn: the batch's quads, a cell's background and its glyph in one where they come as
// a pair, as a software GL fills each pixel once instead of twice. A pair's quad has its
// background's colour in back; a quad on its own has a back of alpha 0 and blends as the batch's.
struct PaintVertex {
    float u, v;
    Colour tint, back;
    float x, y;
};

// A quad's corners (0, 1, 2, 3) as the triangles (0, 1, 3) and (1, 2, 3), as the software picture
// splits them; 16-bit indices reach 16384 quads, so a larger paint is drawn in parts.
constexpr int quadsPerDraw = 16384;

GLuint program = 0, vertexBuffer = 0, indexBuffer = 0, cellIndexBuffer = 0;
GLint sizeUniform = -1;
GLint uvAttribute = -1, tintAttribute = -1, backAttribute = -1, positionAttribute = -1;

// Positions are pixels with y up, as the fixed GL state's pixel projection has them. Font texels
// are all ink or none, so a pair's pixel is its glyph's colour or its background's, exactly.
constexpr const char* vertexShader = R"(
attribute vec2 uv;
attribute vec4 tint;
attribute vec4 back;
attribute vec2 position;
uniform vec2 size;
varying vec2 texel;
varying vec4 fore;
varying vec4 behind;
void main() {
    texel = uv;
    fore = tint;
    behind = back;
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
varying vec4 fore;
varying vec4 behind;
void main() {
    vec4 ink = texture2D(font, texel);
    gl_FragColor = behind.a > 0.0 ? mix(behind, fore, ink.a) : ink * fore;
}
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
    const std::size_t base = firstVertex * sizeof(PaintVertex);
    const auto at = [base](std::size_t offset) { return reinterpret_cast<const void*>(base + offset); };
    glVertexAttribPointer(GLuint(uvAttribute), 2, GL_FLOAT, GL_FALSE, sizeof(PaintVertex),
                          at(offsetof(PaintVertex, u)));
    glVertexAttribPointer(GLuint(tintAttribute), 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(PaintVertex),
                          at(offsetof(PaintVertex, tint)));
    glVertexAttribPointer(GLuint(backAttribute), 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(PaintVertex),
                          at(offsetof(PaintVertex, back)));
    glVertexAttribPointer(GLuint(positionAttribute), 2, GL_FLOAT, GL_FALSE, sizeof(PaintVertex),
                          at(offsetof(PaintVertex, x)));
}

// The font's glyphs without ink, whose quads leave every pixel as it was, and those all ink.
bool blankGlyph[256], solidGlyph[256];

void findBlankGlyphs() {
    const std::vector<uint8_t>& texels = fontTexels();
    for (int g = 0; g < 256; ++g) {
        bool blank = true, solid = true;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                const std::size_t at = 4 * std::size_t((g / 16 * 16 + y) * fontTextureSize + g % 16 * 16 + x);
                for (int k = 0; k < 4; ++k) {
                    blank = blank && texels[at + std::size_t(k)] == 0;
                    solid = solid && texels[at + std::size_t(k)] == 255;
                }
            }
        blankGlyph[g] = blank;
        solidGlyph[g] = solid;
    }
}

int glyphOf(const GlyphVertex& v) {
    return int(v.u * 16.0f + 0.5f) % 16 + 16 * (int(v.v * 16.0f + 0.5f) % 16);
}
bool samePlace(const GlyphVertex& a, const GlyphVertex& b) { return a.x == b.x && a.y == b.y; }
bool sameColour(Colour a, Colour b) { return std::memcmp(&a, &b, sizeof a) == 0; }
constexpr Colour black{0, 0, 0, 255}, none{0, 0, 0, 0};

// The paint's quads by the 16-pixel square their lower-left corner lies in, so that the quads
// reaching into a cell are found among the squares around it.
struct Squares {
    int columns = 0, rows = 0;
    std::vector<std::vector<uint32_t>> lists;  // first vertices

    void reset(int width, int height) {
        columns = width / 16 + 4;
        rows = height / 16 + 4;
        lists.resize(std::size_t(columns) * std::size_t(rows));
        for (auto& list : lists) list.clear();
    }
    int of(float x, float y) const {
        const int c = int(x + 32) / 16, r = int(y + 32) / 16;
        return x < -32 || y < -32 || c >= columns || r >= rows ? -1 : r * columns + c;
    }
    // Calls reach(first vertex) for each listed quad that overlaps the cell at (x, y).
    template <typename Reach>
    void around(const std::vector<PaintVertex>& quads, float x, float y, Reach reach) const {
        const int centre = of(x, y);
        if (centre < 0) return;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int c = centre % columns + dx, r = centre / columns + dy;
                if (c < 0 || r < 0 || c >= columns || r >= rows) continue;
                for (const uint32_t i : lists[std::size_t(r * columns + c)]) {
                    const float qx = quads[i].x, qy = quads[i].y;
                    if (qx < x + 16 && x < qx + 16 && qy < y + 16 && y < qy + 16) reach(i);
                }
            }
    }
};

std::vector<PaintVertex> paint;  // this paint's quads
int paintedWidth = 0, paintedHeight = 0;
Squares squares;

void addQuad(const GlyphVertex* corners, Colour tint, Colour back) {
    const int32_t first = int32_t(paint.size());
    for (int k = 0; k < 4; ++k) {
        const GlyphVertex& c = corners[k];
        paint.push_back({c.u, c.v, tint, back, c.x, c.y});
    }
    if (const int square = squares.of(corners[0].x, corners[0].y); square >= 0)
        squares.lists[std::size_t(square)].push_back(uint32_t(first));
}

// The batch as drawn: a background and the glyph over it as one quad; less the quads that change
// no pixel of a cleared canvas: glyphs without ink, and black backgrounds over nothing drawn yet,
// as unseen squares are most of a new game's screen.
void buildPaint(int width, int height) {
    paint.clear();
    squares.reset(width, height);
    const std::size_t quads = vertexBatch.size() / 4;
    for (std::size_t q = 0; q < quads; ++q) {
        const GlyphVertex* quad = &vertexBatch[4 * q];
        const int glyph = glyphOf(quad[0]);
        Colour back = none;
        const GlyphVertex* top = quad;
        if (solidGlyph[glyph] && quad[0].colour.a == 255 && q + 1 < quads) {
            const GlyphVertex* next = quad + 4;
            if (next[0].colour.a == 255 && samePlace(quad[0], next[0]) && samePlace(quad[2], next[2])) {
                back = quad[0].colour;
                top = next;
                ++q;
            }
        }
        const Colour backOrTint = back.a ? back : top[0].colour;
        // Black over the cleared canvas with nothing under it leaves it as it is.
        if (sameColour(backOrTint, black) && (back.a || solidGlyph[glyph])) {
            bool under = false;
            squares.around(paint, quad[0].x, quad[0].y, [&](uint32_t) { under = true; });
            if (!under) {
                if (!back.a) continue;  // a lone black block
                back = none;            // the glyph alone
            }
        }
        if (!back.a && blankGlyph[glyphOf(top[0])]) continue;
        addQuad(top, top[0].colour, back);
    }
}

void drawWhole() {
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(paint.size() * sizeof(PaintVertex)), paint.data(),
                 GL_STREAM_DRAW);
    glDisable(GL_SCISSOR_TEST);
    glClear(GL_COLOR_BUFFER_BIT);
    const std::size_t quads = paint.size() / 4;
    for (std::size_t first = 0; first < quads; first += quadsPerDraw) {
        bindVertices(4 * first);
        const std::size_t count = quads - first < quadsPerDraw ? quads - first : quadsPerDraw;
        glDrawElements(GL_TRIANGLES, GLsizei(6 * count), GL_UNSIGNED_SHORT, nullptr);
    }
}

std::vector<uint16_t> cellIndices;
std::vector<uint32_t> reaching;
struct CellDraw {
    int x, y;
    std::size_t first, count;  // in cellIndices
};
std::vector<CellDraw> cellDraws;

// The cells whose quads changed since the last paint, each redrawn inside a scissor of its own
// square: cleared, then every quad that reaches into it, in order, so that its pixels come out as
// a whole paint gives them. False, drawing nothing, when the quads moved or many changed, which a
// whole paint draws as fast.
// What is drawn at one place: its quads' looks, in order, as one number.
struct PlaceLook {
    uint64_t place, look;
    bool operator<(const PlaceLook& other) const { return place < other.place; }
};
std::vector<PlaceLook> looks, lookedBefore;  // by place; this paint's and the last one's

uint64_t placeOf(const PaintVertex& v) {
    return uint64_t(uint32_t(int32_t(v.x) + 65536)) << 32 | uint32_t(int32_t(v.y) + 65536);
}

uint64_t mixLook(uint64_t hash, const PaintVertex& v) {
    uint32_t words[4];
    std::memcpy(&words[0], &v.u, 4);
    std::memcpy(&words[1], &v.v, 4);
    std::memcpy(&words[2], &v.tint, 4);
    std::memcpy(&words[3], &v.back, 4);
    for (const uint32_t word : words) hash = (hash ^ word) * 0x100000001B3ull;
    return hash;
}

// Each place's quads folded into one look, in the paint's order; false when a quad is not a
// whole cell at a whole pixel, which the comparison by places does not cover.
bool gatherLooks() {
    looks.clear();
    for (std::size_t i = 0; i < paint.size(); i += 4) {
        const PaintVertex &a = paint[i], &c = paint[i + 2];
        if (c.x - a.x != 16 || c.y - a.y != 16 || a.x != float(int32_t(a.x)) || a.y != float(int32_t(a.y))) {
            looks.clear();
            return false;
        }
        looks.push_back({placeOf(a), i});
    }
    // Stable, so that a place's quads stay in the paint's order.
    std::stable_sort(looks.begin(), looks.end());
    std::size_t kept = 0;
    for (std::size_t i = 0; i < looks.size();) {
        const uint64_t place = looks[i].place;
        uint64_t hash = 0xCBF29CE484222325ull;
        for (; i < looks.size() && looks[i].place == place; ++i)
            hash = mixLook(hash, paint[std::size_t(looks[i].look)]);
        looks[kept++] = {place, hash};
    }
    looks.resize(kept);
    return true;
}

// The places whose quads changed since the last paint, quads gone included, each redrawn inside
// a scissor of its own cell: cleared, then every quad that reaches into it, in order, so that its
// pixels come out as a whole paint gives them. False, drawing nothing, when the size changed or
// many places changed, as when the map scrolls, which a whole paint draws as fast.
bool drawChangedCells(int width, int height) {
    const bool comparable = gatherLooks() && width == paintedWidth && height == paintedHeight &&
                            !lookedBefore.empty() && paint.size() <= 65536;
    if (!comparable) return false;
    cellDraws.clear();
    const auto changedAt = [](uint64_t place) {
        cellDraws.push_back(
            {int(int64_t(place >> 32) - 65536), int(int64_t(place & 0xFFFFFFFFu) - 65536), 0, 0});
    };
    const std::size_t most = std::max(looks.size(), lookedBefore.size()) / 4;
    std::size_t i = 0, j = 0;
    while (i < looks.size() || j < lookedBefore.size()) {
        if (cellDraws.size() > most) return false;
        if (j == lookedBefore.size() || (i < looks.size() && looks[i].place < lookedBefore[j].place)) {
            changedAt(looks[i++].place);
        } else if (i == looks.size() || lookedBefore[j].place < looks[i].place) {
            changedAt(lookedBefore[j++].place);
        } else {
            if (looks[i].look != lookedBefore[j].look) changedAt(looks[i].place);
            ++i, ++j;
        }
    }
    cellIndices.clear();
    for (CellDraw& draw : cellDraws) {
        reaching.clear();
        squares.around(paint, float(draw.x), float(draw.y), [](uint32_t i) { reaching.push_back(i); });
        std::sort(reaching.begin(), reaching.end());
        draw.first = cellIndices.size();
        for (const uint32_t i : reaching)
            for (const uint32_t corner : {0u, 1u, 3u, 1u, 2u, 3u})
                cellIndices.push_back(uint16_t(i + corner));
        draw.count = cellIndices.size() - draw.first;
    }
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(paint.size() * sizeof(PaintVertex)), paint.data(),
                 GL_STREAM_DRAW);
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
    // The canvas keeps its picture between paints, for redrawing only what changed.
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
    tintAttribute = glGetAttribLocation(program, "tint");
    backAttribute = glGetAttribLocation(program, "back");
    positionAttribute = glGetAttribLocation(program, "position");
    for (const GLint attribute : {uvAttribute, tintAttribute, backAttribute, positionAttribute}) {
        if (attribute < 0) return false;
        glEnableVertexAttribArray(GLuint(attribute));
    }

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
    findBlankGlyphs();

    glDisable(GL_DITHER);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glClearColor(0, 0, 0, 1);
    return glGetError() == GL_NO_ERROR;
}

void drawBatchWebGl(int width, int height) {
    glViewport(0, 0, width, height);
    glUniform2f(sizeUniform, float(width), float(height));
    buildPaint(width, height);
    if (!drawChangedCells(width, height)) drawWhole();
    lookedBefore.swap(looks);
    paintedWidth = width;
    paintedHeight = height;
}

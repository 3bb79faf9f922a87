#include "console/raster.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "console/font_texture.h"

namespace {

// GL rasterizers snap positions to a sub-pixel grid; with 1/256 the coverage test is exact
// integer arithmetic and shared edges never leave gaps or double-blended pixels.
constexpr int64_t subpixel = 256;
constexpr int64_t half = subpixel / 2;
constexpr double positionLimit = 1 << 20;

struct Corner {
    int64_t x, y;
    const GlyphVertex* vertex;
};

// Rounds half away from zero, as llround does, without its library call: a float times 256 has
// too few digits for adding one half to round the sum, and the clamp keeps it well in range.
int64_t snap(float value) {
    if (std::isnan(value)) return 0;
    const double v = std::clamp(double(value), -positionLimit, positionLimit) * subpixel;
    return v < 0 ? -int64_t(0.5 - v) : int64_t(v + 0.5);
}

int64_t floorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
int64_t ceilDiv(int64_t a, int64_t b) { return -floorDiv(-a, b); }

// Twice the signed area of (a, b, p); positive when p lies left of a -> b.
int64_t edge(const Corner& a, const Corner& b, int64_t px, int64_t py) {
    return (b.x - a.x) * (py - a.y) - (b.y - a.y) * (px - a.x);
}

// With counter-clockwise corners and y up, the interior lies left of each edge: an edge going
// down is a left edge, one going leftward is a top edge. Centres on those edges are inside.
int64_t edgeBias(const Corner& from, const Corner& to) {
    const int64_t dx = to.x - from.x, dy = to.y - from.y;
    return (dy < 0 || (dy == 0 && dx < 0)) ? 0 : -1;
}

// One interpolated value over a triangle, evaluated at pixel centres in pixel units.
struct Plane {
    double base = 0, dx = 0, dy = 0;
    double at(double x, double y) const { return base + dx * x + dy * y; }
};

Plane planeThrough(const Corner& a, const Corner& b, const Corner& c, double fa, double fb, double fc) {
    const double ax = double(a.x) / subpixel, ay = double(a.y) / subpixel;
    const double bx = double(b.x) / subpixel - ax, by = double(b.y) / subpixel - ay;
    const double cx = double(c.x) / subpixel - ax, cy = double(c.y) / subpixel - ay;
    const double det = bx * cy - cx * by;
    Plane p;
    p.dx = ((fb - fa) * cy - (fc - fa) * by) / det;
    p.dy = (bx * (fc - fa) - cx * (fb - fa)) / det;
    p.base = fa - p.dx * ax - p.dy * ay;
    return p;
}

// Texture coordinates and colour over a triangle or a rectangle.
struct Shading {
    Plane u, v, colour[4];
    bool flat = false;
    Colour flatColour{};
};

double channel(const GlyphVertex& v, int k) {
    const uint8_t c[4] = {v.colour.r, v.colour.g, v.colour.b, v.colour.a};
    return c[k];
}

Shading shadingThrough(const Corner& a, const Corner& b, const Corner& c) {
    const GlyphVertex &va = *a.vertex, &vb = *b.vertex, &vc = *c.vertex;
    Shading s;
    s.u = planeThrough(a, b, c, va.u, vb.u, vc.u);
    s.v = planeThrough(a, b, c, va.v, vb.v, vc.v);
    const auto same = [](Colour p, Colour q) { return p.r == q.r && p.g == q.g && p.b == q.b && p.a == q.a; };
    s.flat = same(va.colour, vb.colour) && same(va.colour, vc.colour);
    s.flatColour = va.colour;
    // One colour needs no planes; only shading that varies reads them.
    if (!s.flat)
        for (int k = 0; k < 4; ++k)
            s.colour[k] = planeThrough(a, b, c, channel(va, k), channel(vb, k), channel(vc, k));
    return s;
}

int texelIndex(double coordinate) {
    const double t = std::floor(coordinate * fontTextureSize);
    if (!std::isfinite(t) || std::fabs(t) > 1e9) return 0;
    const int i = int(int64_t(t) % fontTextureSize);
    return i < 0 ? i + fontTextureSize : i;
}

int unitByte(double value) {
    if (!(value > 0)) return 0;
    return value >= 255 ? 255 : int(std::lround(value));
}

int mulUnit(int a, int b) { return (a * b + 127) / 255; }

// Texel times colour, then (ONE, ONE_MINUS_SRC_ALPHA) over the pixel.
void blendTexel(uint8_t* out, const uint8_t* texel, const int* colour) {
    // Font texels are all 0 or all 255; those two cases skip the arithmetic they would not change.
    const uint32_t word =
        uint32_t(texel[0]) | uint32_t(texel[1]) << 8 | uint32_t(texel[2]) << 16 | uint32_t(texel[3]) << 24;
    if (word == 0) return;
    if (word == 0xFFFFFFFFu && colour[3] == 255) {
        out[0] = uint8_t(colour[0]), out[1] = uint8_t(colour[1]), out[2] = uint8_t(colour[2]);
        return;
    }
    const int alpha = mulUnit(texel[3], colour[3]);
    for (int k = 0; k < 3; ++k)
        out[k] = uint8_t(std::min(255, mulUnit(texel[k], colour[k]) + mulUnit(out[k], 255 - alpha)));
}

void shadePixel(Picture& picture, int64_t i, int64_t j, const Shading& s,
                const std::vector<uint8_t>& texels) {
    const double x = double(i) + 0.5, y = double(j) + 0.5;
    const int tx = texelIndex(s.u.at(x, y)), ty = texelIndex(s.v.at(x, y));
    const uint8_t* texel = &texels[4 * (std::size_t(ty) * fontTextureSize + std::size_t(tx))];
    int colour[4];
    if (s.flat) {
        colour[0] = s.flatColour.r, colour[1] = s.flatColour.g, colour[2] = s.flatColour.b;
        colour[3] = s.flatColour.a;
    } else {
        for (int k = 0; k < 4; ++k) colour[k] = unitByte(s.colour[k].at(x, y));
    }
    blendTexel(&picture.rgb[3 * (std::size_t(j) * std::size_t(picture.width) + std::size_t(i))], texel,
               colour);
}

void drawTriangle(Picture& picture, Corner a, Corner b, Corner c, const std::vector<uint8_t>& texels) {
    int64_t area = edge(a, b, c.x, c.y);
    if (area == 0) return;
    if (area < 0) {
        std::swap(b, c);
        area = -area;
    }
    const int64_t biasA = edgeBias(b, c), biasB = edgeBias(c, a), biasC = edgeBias(a, b);
    const Shading shading = shadingThrough(a, b, c);

    // Pixel (i, j) has its centre at (i + 0.5, j + 0.5).
    const int64_t minX = std::min({a.x, b.x, c.x}), maxX = std::max({a.x, b.x, c.x});
    const int64_t minY = std::min({a.y, b.y, c.y}), maxY = std::max({a.y, b.y, c.y});
    const int64_t x0 = std::max<int64_t>(0, floorDiv(minX - half, subpixel));
    const int64_t x1 = std::min<int64_t>(picture.width - 1, floorDiv(maxX - half, subpixel) + 1);
    const int64_t y0 = std::max<int64_t>(0, floorDiv(minY - half, subpixel));
    const int64_t y1 = std::min<int64_t>(picture.height - 1, floorDiv(maxY - half, subpixel) + 1);
    for (int64_t j = y0; j <= y1; ++j) {
        const int64_t py = j * subpixel + half;
        for (int64_t i = x0; i <= x1; ++i) {
            const int64_t px = i * subpixel + half;
            if (edge(b, c, px, py) + biasA < 0 || edge(c, a, px, py) + biasB < 0 ||
                edge(a, b, px, py) + biasC < 0)
                continue;
            shadePixel(picture, i, j, shading, texels);
        }
    }
}

// Glyph cells are axis-aligned rectangles whose values vary linearly; both triangles of such a
// quad share one plane, and the top-left rule leaves the centres with left <= x < right and
// bottom < y <= top. Drawing them directly gives the same pixels at a fraction of the cost.
bool isLinearRectangle(const Corner* q) {
    const bool alongX = q[0].y == q[1].y && q[1].x == q[2].x && q[2].y == q[3].y && q[3].x == q[0].x;
    const bool alongY = q[0].x == q[1].x && q[1].y == q[2].y && q[2].x == q[3].x && q[3].y == q[0].y;
    if (!alongX && !alongY) return false;
    const GlyphVertex &v0 = *q[0].vertex, &v1 = *q[1].vertex, &v2 = *q[2].vertex, &v3 = *q[3].vertex;
    if (double(v0.u) + v2.u != double(v1.u) + v3.u || double(v0.v) + v2.v != double(v1.v) + v3.v)
        return false;
    for (int k = 0; k < 4; ++k)
        if (channel(v0, k) + channel(v2, k) != channel(v1, k) + channel(v3, k)) return false;
    return true;
}

// The pixels whose centres an upright rectangle covers, within the picture: columns x0 to x1 and
// rows y0 to y1, the last of each left out. False when it covers none.
struct PixelBox {
    int64_t x0, x1, y0, y1;
};
bool coveredPixels(const Picture& picture, const Corner* q, PixelBox& box) {
    const int64_t left = std::min(q[0].x, q[2].x), right = std::max(q[0].x, q[2].x);
    const int64_t bottom = std::min(q[0].y, q[2].y), top = std::max(q[0].y, q[2].y);
    if (left == right || bottom == top) return false;
    box.x0 = std::max<int64_t>(0, ceilDiv(left - half, subpixel));
    box.x1 = std::min<int64_t>(picture.width, ceilDiv(right - half, subpixel));
    box.y0 = std::max<int64_t>(0, floorDiv(bottom - half, subpixel) + 1);
    box.y1 = std::min<int64_t>(picture.height, floorDiv(top - half, subpixel) + 1);
    return box.x0 < box.x1 && box.y0 < box.y1;
}

void drawRectangle(Picture& picture, const Corner* q, const std::vector<uint8_t>& texels) {
    PixelBox box;
    if (!coveredPixels(picture, q, box)) return;
    const auto [x0, x1, y0, y1] = box;
    const Shading shading = shadingThrough(q[0], q[1], q[3]);

    if (!shading.flat || shading.u.dy != 0 || shading.v.dx != 0) {
        for (int64_t j = y0; j < y1; ++j)
            for (int64_t i = x0; i < x1; ++i) shadePixel(picture, i, j, shading, texels);
        return;
    }
    // Upright glyphs: the texel column follows x alone and the texel row y alone.
    int columns[64];
    const Colour c = shading.flatColour;
    const int colour[4] = {c.r, c.g, c.b, c.a};
    for (int64_t start = x0; start < x1; start += 64) {
        const int64_t end = std::min(x1, start + 64);
        for (int64_t i = start; i < end; ++i)
            columns[i - start] = 4 * texelIndex(shading.u.at(double(i) + 0.5, 0));
        for (int64_t j = y0; j < y1; ++j) {
            const uint8_t* row =
                &texels[4 * fontTextureSize * std::size_t(texelIndex(shading.v.at(0, double(j) + 0.5)))];
            uint8_t* out =
                &picture.rgb[3 * (std::size_t(j) * std::size_t(picture.width) + std::size_t(start))];
            for (int64_t i = start; i < end; ++i, out += 3) blendTexel(out, row + columns[i - start], colour);
        }
    }
}

// Which texels are fully inked (all four bytes 255) and which are empty (all four 0): a bit for
// each texel column of each row. Over those two kinds a glyph row is a span of two colours.
struct TexelMasks {
    uint64_t full[fontTextureSize][fontTextureSize / 64], empty[fontTextureSize][fontTextureSize / 64];
};

void buildMasks(TexelMasks& masks, const std::vector<uint8_t>& texels) {
    for (int y = 0; y < fontTextureSize; ++y)
        for (int w = 0; w < fontTextureSize / 64; ++w) {
            uint64_t full = 0, empty = 0;
            const uint8_t* t = &texels[4 * (std::size_t(y) * fontTextureSize + std::size_t(64 * w))];
            for (int b = 0; b < 64; ++b, t += 4) {
                const uint32_t word =
                    uint32_t(t[0]) | uint32_t(t[1]) << 8 | uint32_t(t[2]) << 16 | uint32_t(t[3]) << 24;
                full |= uint64_t(word == 0xFFFFFFFFu) << b;
                empty |= uint64_t(word == 0) << b;
            }
            masks.full[y][w] = full;
            masks.empty[y][w] = empty;
        }
}

// n bits of a texel row from column c on, c + n within the row: where they lie in the row's
// words, worked out once for all the rows of a cell.
struct RowWindow {
    int word, shift;
    bool spills;  // whether some of the bits lie in the next word
    uint64_t keep;

    RowWindow(int c, int n)
        : word(c / 64),
          shift(c % 64),
          spills(shift != 0 && word + 1 < fontTextureSize / 64),
          keep(n == 64 ? ~uint64_t(0) : (uint64_t(1) << n) - 1) {}
    uint64_t of(const uint64_t* row) const {
        uint64_t bits = row[word] >> shift;
        if (spills) bits |= row[word + 1] << (64 - shift);
        return bits & keep;
    }
};

// An upright rectangle in one opaque colour whose pixel columns sample consecutive texel columns.
struct Span {
    Shading shading;
    int firstColumn = 0;
};

// Whether the pixels from..to - 1 along one axis sample consecutive texels of plane p, checked at
// the two ends where both lie clear of texel boundaries: the samples between lie on the line
// between them and so fall in step. Otherwise pixel by pixel.
bool consecutiveTexels(const Plane& p, bool alongX, int64_t from, int64_t to, int& first) {
    const auto at = [&](int64_t i) { return alongX ? p.at(double(i) + 0.5, 0) : p.at(0, double(i) + 0.5); };
    first = texelIndex(at(from));
    if (first + (to - from) > fontTextureSize) return false;
    const double a = at(from) * fontTextureSize, z = at(to - 1) * fontTextureSize;
    const double fa = std::floor(a), ga = a - fa, gz = z - (fa + double(to - from - 1));
    constexpr double margin = 1e-6;
    if (ga > margin && ga < 1 - margin && gz > margin && gz < 1 - margin) return true;
    for (int64_t i = from; i < to; ++i)
        if (texelIndex(at(i)) != first + int(i - from)) return false;
    return true;
}

bool uprightSpan(const Corner* q, int64_t x0, int64_t x1, Span& span) {
    span.shading = shadingThrough(q[0], q[1], q[3]);
    const Shading& s = span.shading;
    if (!s.flat || s.flatColour.a != 255 || s.u.dy != 0 || s.v.dx != 0) return false;
    return consecutiveTexels(s.u, true, x0, x1, span.firstColumn);
}

bool sameCorners(const Corner* a, const Corner* b) {
    for (int k = 0; k < 4; ++k)
        if (a[k].x != b[k].x || a[k].y != b[k].y) return false;
    return true;
}

// Four pixels of a glyph row in a background and an ink colour, for each of the sixteen ways the
// four can be inked (bit i for pixel i); kept while consecutive cells share their colours.
struct SpanTable {
    bool filled = false;
    Colour back{}, fore{};
    uint8_t bytes[16][12] = {};

    bool holds(Colour b, Colour f) const {
        return filled && b.r == back.r && b.g == back.g && b.b == back.b && f.r == fore.r && f.g == fore.g &&
               f.b == fore.b;
    }
    void fill(Colour b, Colour f) {
        filled = true, back = b, fore = f;
        for (int pattern = 0; pattern < 16; ++pattern)
            for (int i = 0; i < 4; ++i) {
                const Colour c = (pattern >> i & 1) ? f : b;
                bytes[pattern][3 * i] = c.r, bytes[pattern][3 * i + 1] = c.g, bytes[pattern][3 * i + 2] = c.b;
            }
    }
};

// A cell: its background quad then its glyph quad over exactly the same pixels. Each pixel ends
// as the glyph's colour where its texel is inked and the background's where it is empty; rows
// with texels of any other kind are blended pixel by pixel in the two quads' order. False, with
// nothing drawn, when the pair is not of that shape.
bool drawCellPair(Picture& picture, const Corner* back, const Corner* fore,
                  const std::vector<uint8_t>& texels, const TexelMasks& masks, SpanTable& spans) {
    if (!isLinearRectangle(back) || !isLinearRectangle(fore)) return false;
    PixelBox box;
    if (!coveredPixels(picture, back, box)) return true;
    const auto [x0, x1, y0, y1] = box;
    if (x1 - x0 > 64) return false;
    Span b, f;
    if (!uprightSpan(back, x0, x1, b) || !uprightSpan(fore, x0, x1, f)) return false;

    const int n = int(x1 - x0);
    const uint64_t all = n == 64 ? ~uint64_t(0) : (uint64_t(1) << n) - 1;
    const Colour bc = b.shading.flatColour, fc = f.shading.flatColour;
    const int backColour[4] = {bc.r, bc.g, bc.b, bc.a}, foreColour[4] = {fc.r, fc.g, fc.b, fc.a};
    // Glyph rows run upward with the pixel rows; other quads look each row up.
    int backRow0 = 0, foreRow0 = 0;
    const bool rowsInStep = consecutiveTexels(b.shading.v, false, y0, y1, backRow0) &&
                            consecutiveTexels(f.shading.v, false, y0, y1, foreRow0);
    const RowWindow backBits(b.firstColumn, n), foreBits(f.firstColumn, n);
    bool tableReady = false;
    for (int64_t j = y0; j < y1; ++j) {
        const int rb = rowsInStep ? backRow0 + int(j - y0) : texelIndex(b.shading.v.at(0, double(j) + 0.5));
        const int rf = rowsInStep ? foreRow0 + int(j - y0) : texelIndex(f.shading.v.at(0, double(j) + 0.5));
        const uint64_t backFull = backBits.of(masks.full[rb]);
        const uint64_t ink = foreBits.of(masks.full[rf]);
        const uint64_t blank = foreBits.of(masks.empty[rf]);
        uint8_t* out = &picture.rgb[3 * (std::size_t(j) * std::size_t(picture.width) + std::size_t(x0))];
        if (backFull == all && (ink | blank) == all) {
            // Four pixels at a time from the table of the sixteen ways to ink them, then the rest
            // one by one; a cell's width of sixteen as a fixed count.
            if (!tableReady) {
                if (!spans.holds(bc, fc)) spans.fill(bc, fc);
                tableReady = true;
            }
            if (n == 16) {
                for (int k = 0; k < 16; k += 4, out += 12) std::memcpy(out, spans.bytes[ink >> k & 15], 12);
                continue;
            }
            int i = 0;
            for (; i + 4 <= n; i += 4, out += 12) std::memcpy(out, spans.bytes[ink >> i & 15], 12);
            for (; i < n; ++i, out += 3) {
                const Colour c = (ink >> i & 1) ? fc : bc;
                out[0] = c.r, out[1] = c.g, out[2] = c.b;
            }
            continue;
        }
        const uint8_t* backRow =
            &texels[4 * (std::size_t(rb) * fontTextureSize + std::size_t(b.firstColumn))];
        const uint8_t* foreRow =
            &texels[4 * (std::size_t(rf) * fontTextureSize + std::size_t(f.firstColumn))];
        for (int i = 0; i < n; ++i, out += 3) {
            blendTexel(out, backRow + 4 * i, backColour);
            blendTexel(out, foreRow + 4 * i, foreColour);
        }
    }
    return true;
}

}  // namespace

void clearPicture(Picture& picture, int width, int height) {
    picture.width = std::max(0, width);
    picture.height = std::max(0, height);
    picture.rgb.assign(3 * std::size_t(picture.width) * std::size_t(picture.height), 0);
}

// masks: those of texels, or null to build them when a cell first needs them.
static void drawQuadsWith(Picture& picture, const GlyphVertex* vertices, std::size_t count,
                          const std::vector<uint8_t>& texels, const TexelMasks* knownMasks) {
    if (texels.size() < std::size_t(4 * fontTextureSize * fontTextureSize)) return;
    const auto cornersOf = [&](std::size_t q, Corner* corner) {
        bool finite = true;
        for (int k = 0; k < 4; ++k) {
            const GlyphVertex& v = vertices[q + std::size_t(k)];
            finite = finite && std::isfinite(v.x) && std::isfinite(v.y);
            corner[k] = {snap(v.x), snap(v.y), &v};
        }
        return finite;
    };
    // Built on the first pair of quads that could be a cell, once per call.
    std::unique_ptr<TexelMasks> builtMasks;
    const TexelMasks* masks = knownMasks;
    SpanTable spans;
    for (std::size_t q = 0; q + 4 <= count; q += 4) {
        Corner corner[4];
        if (!cornersOf(q, corner)) continue;
        Corner next[4];
        if (q + 8 <= count && cornersOf(q + 4, next) && sameCorners(corner, next)) {
            if (!masks) {
                builtMasks = std::make_unique<TexelMasks>();
                buildMasks(*builtMasks, texels);
                masks = builtMasks.get();
            }
            if (drawCellPair(picture, corner, next, texels, *masks, spans)) {
                q += 4;
                continue;
            }
        }
        if (isLinearRectangle(corner)) {
            drawRectangle(picture, corner, texels);
            continue;
        }
        drawTriangle(picture, corner[0], corner[1], corner[3], texels);
        drawTriangle(picture, corner[1], corner[2], corner[3], texels);
    }
}

void drawQuads(Picture& picture, const GlyphVertex* vertices, std::size_t count,
               const std::vector<uint8_t>& texels) {
    drawQuadsWith(picture, vertices, count, texels, nullptr);
}

void paintPicture(Picture& picture, int width, int height, const std::vector<GlyphVertex>& batch) {
    // The font never changes, so its masks are built once for every picture.
    static const std::unique_ptr<TexelMasks> fontMasks = [] {
        auto masks = std::make_unique<TexelMasks>();
        buildMasks(*masks, fontTexels());
        return masks;
    }();
    clearPicture(picture, width, height);
    drawQuadsWith(picture, batch.data(), batch.size(), fontTexels(), fontMasks.get());
}

std::vector<uint8_t> bitmapRows(const Picture& picture) {
    const std::size_t rowSize = bitmapRowSize(picture.width);
    std::vector<uint8_t> rows(rowSize * std::size_t(picture.height), 0);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const uint8_t* in = pixelAt(picture, x, y);
            uint8_t* out = &rows[std::size_t(y) * rowSize + 3 * std::size_t(x)];
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
        }
    return rows;
}

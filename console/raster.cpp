#include "console/raster.h"

#include <algorithm>
#include <cmath>

#include "console/font_texture.h"

namespace {

// GL rasterizers snap positions to a sub-pixel grid; with 1/256 the coverage test is exact
// integer arithmetic and shared edges never leave gaps or double-blended pixels.
constexpr int64_t subpixel = 256;
constexpr double positionLimit = 1 << 20;

struct Corner {
    int64_t x, y;
    const GlyphVertex* vertex;
};

int64_t snap(float value) {
    const double v = std::clamp(double(value), -positionLimit, positionLimit);
    return std::llround(v * subpixel);
}

int64_t floorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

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

int texelIndex(double coordinate) {
    const double t = std::floor(coordinate * fontTextureSize);
    if (!std::isfinite(t) || std::fabs(t) > 1e9) return 0;
    const int i = int(int64_t(t) % fontTextureSize);
    return i < 0 ? i + fontTextureSize : i;
}

uint8_t unitByte(double value) { return uint8_t(std::clamp(std::lround(value), 0L, 255L)); }

int mulUnit(int a, int b) { return (a * b + 127) / 255; }

void drawTriangle(Picture& picture, Corner a, Corner b, Corner c, const std::vector<uint8_t>& texels) {
    int64_t area = edge(a, b, c.x, c.y);
    if (area == 0) return;
    if (area < 0) {
        std::swap(b, c);
        area = -area;
    }
    const int64_t biasA = edgeBias(b, c), biasB = edgeBias(c, a), biasC = edgeBias(a, b);

    // Pixel (i, j) has its centre at (i + 0.5, j + 0.5).
    const int64_t half = subpixel / 2;
    const int64_t minX = std::min({a.x, b.x, c.x}), maxX = std::max({a.x, b.x, c.x});
    const int64_t minY = std::min({a.y, b.y, c.y}), maxY = std::max({a.y, b.y, c.y});
    const int64_t x0 = std::max<int64_t>(0, floorDiv(minX - half, subpixel));
    const int64_t x1 = std::min<int64_t>(picture.width - 1, floorDiv(maxX - half, subpixel) + 1);
    const int64_t y0 = std::max<int64_t>(0, floorDiv(minY - half, subpixel));
    const int64_t y1 = std::min<int64_t>(picture.height - 1, floorDiv(maxY - half, subpixel) + 1);

    const GlyphVertex &va = *a.vertex, &vb = *b.vertex, &vc = *c.vertex;
    const double scale = 1.0 / double(area);
    auto mix = [&](double wa, double wb, double wc, double pa, double pb, double pc) {
        return (wa * pa + wb * pb + wc * pc) * scale;
    };

    for (int64_t j = y0; j <= y1; ++j) {
        const int64_t py = j * subpixel + half;
        for (int64_t i = x0; i <= x1; ++i) {
            const int64_t px = i * subpixel + half;
            const int64_t wa = edge(b, c, px, py), wb = edge(c, a, px, py), wc = edge(a, b, px, py);
            if (wa + biasA < 0 || wb + biasB < 0 || wc + biasC < 0) continue;

            const double fa = double(wa), fb = double(wb), fc = double(wc);
            const int tx = texelIndex(mix(fa, fb, fc, va.u, vb.u, vc.u));
            const int ty = texelIndex(mix(fa, fb, fc, va.v, vb.v, vc.v));
            const uint8_t* texel = &texels[4 * (std::size_t(ty) * fontTextureSize + std::size_t(tx))];
            const int colour[4] = {
                unitByte(mix(fa, fb, fc, va.colour.r, vb.colour.r, vc.colour.r)),
                unitByte(mix(fa, fb, fc, va.colour.g, vb.colour.g, vc.colour.g)),
                unitByte(mix(fa, fb, fc, va.colour.b, vb.colour.b, vc.colour.b)),
                unitByte(mix(fa, fb, fc, va.colour.a, vb.colour.a, vc.colour.a)),
            };
            const int alpha = mulUnit(texel[3], colour[3]);
            uint8_t* out = &picture.rgb[3 * (std::size_t(j) * std::size_t(picture.width) + std::size_t(i))];
            for (int k = 0; k < 3; ++k) {
                const int source = mulUnit(texel[k], colour[k]);
                out[k] = uint8_t(std::min(255, source + mulUnit(out[k], 255 - alpha)));
            }
        }
    }
}

}  // namespace

void clearPicture(Picture& picture, int width, int height) {
    picture.width = std::max(0, width);
    picture.height = std::max(0, height);
    picture.rgb.assign(3 * std::size_t(picture.width) * std::size_t(picture.height), 0);
}

void drawQuads(Picture& picture, const GlyphVertex* vertices, std::size_t count,
               const std::vector<uint8_t>& texels) {
    if (texels.size() < std::size_t(4 * fontTextureSize * fontTextureSize)) return;
    for (std::size_t q = 0; q + 4 <= count; q += 4) {
        Corner corner[4];
        bool finite = true;
        for (int k = 0; k < 4; ++k) {
            const GlyphVertex& v = vertices[q + k];
            finite = finite && std::isfinite(v.x) && std::isfinite(v.y);
            corner[k] = {snap(v.x), snap(v.y), &v};
        }
        if (!finite) continue;
        drawTriangle(picture, corner[0], corner[1], corner[3], texels);
        drawTriangle(picture, corner[1], corner[2], corner[3], texels);
    }
}

void paintPicture(Picture& picture, int width, int height, const std::vector<GlyphVertex>& batch) {
    clearPicture(picture, width, height);
    drawQuads(picture, batch.data(), batch.size(), fontTexels());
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

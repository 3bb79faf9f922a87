#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "sight/aged.h"
#include "sight/sight.h"
#include "world/map.h"
#include "world/terrain.h"

namespace {

// A square in half-square units: corners at (+-1, +-1). Each side runs from its left end to its
// right end as seen from the centre, with the step to the square behind it.
struct Side {
    Point first, second, step;
};

// clang-format off
constexpr Side sides[4] = {
//    first     second    step
    {{-1, -1}, {-1,  1}, {-1,  0}},  // left
    {{-1,  1}, { 1,  1}, { 0,  1}},  // top
    {{ 1,  1}, { 1, -1}, { 1,  0}},  // right
    {{ 1, -1}, {-1, -1}, { 0, -1}},  // bottom
};
// clang-format on

// What one light lit when it was last cast, and the stamp that keeps each square once in that list.
struct CastRecord {
    std::vector<int32_t>* squares;
    std::vector<uint32_t>* stamps;
    uint32_t stamp;
    const uint8_t* stops;  // by square: non-zero where the square stops light
};

// Lights c and carries the wedge a..b (left to right, seen from the light) on through c's sides.
// No visited set: reaching a square twice only finds it listed already, and the side a wedge came
// in by narrows it to nothing.
void castLight(Point light, Point c, Point a, Point b, int32_t range, CastRecord& lit) {
    if (!inBounds(c)) return;
    const Point d{2 * (c.x - light.x), 2 * (c.y - light.y)};
    if (d.x * d.x + d.y * d.y > range) return;
    const int32_t i = c.x * map.height + c.y;
    uint32_t& stamp = (*lit.stamps)[std::size_t(i)];
    if (stamp != lit.stamp) {
        stamp = lit.stamp;
        lit.squares->push_back(i);
    }
    if (lit.stops[i]) return;
    for (const Side& side : sides) {
        const Point p0 = d + side.first, p1 = d + side.second;
        const Point l = ccw(a, p0) ? a : p0;
        const Point r = ccw(b, p1) ? p1 : b;
        if (ccw(r, l)) castLight(light, c + side.step, l, r, range, lit);
    }
}

// What a square is to light: whether it stops it, and whether it shines and how far.
enum LightBits : uint8_t { stopsLight = 1, lampShines = 2, torchShines = 4 };

// The terrain table is constant data, so it is whole before this is made.
const std::array<uint8_t, terrainCount> lightBitsTable = [] {
    std::array<uint8_t, terrainCount> bits{};
    for (int t = 0; t < terrainCount; ++t)
        bits[std::size_t(t)] =
            uint8_t((terrainTable[t].blocksLight ? stopsLight : 0) |
                    (t == Terrain::LampLit ? lampShines : 0) | (t == Terrain::TorchLit ? torchShines : 0));
    return bits;
}();

int32_t rangeOf(uint8_t bits) {
    return bits & lampShines ? lampLightRange : bits & torchShines ? torchLightRange : -1;
}

// A light's cast reads nothing beyond its range: what it lights follows from its own square and
// whether each square within range stops light. So each light's squares are kept from its last
// cast, and a relight casts again only the lights that changed themselves or that have a square
// which began or ceased to stop light within range; `lit` is then the union of what every light
// lights, as a cast of all of them would leave it.
struct LightMemory {
    int32_t width = -1, height = -1;
    std::vector<uint8_t> bits;                // each square's LightBits when the kept casts were made
    std::vector<uint8_t> stops;               // each square's stopsLight bit alone, for the casts
    std::vector<std::vector<int32_t>> litBy;  // by square: what the light there lit
    std::vector<uint32_t> stamps;
    uint32_t stamp = 0;
    struct Light {
        int32_t square;
        bool changed;  // lit since the last relight, or another kind now
    };
    std::vector<Light> lights;        // this relight's, in map order
    std::vector<int32_t> shadeMoved;  // the squares that began or ceased to stop light
    // Doors open and shut again and lights go out and are lit again, so a light's casts are kept
    // beside its last: each the range and the squares it lit, a word each, the square's index
    // above whether it stopped light. A cast reads nothing but whether the squares it lights stop
    // light, so while none of them has changed it lights the same squares again.
    struct Cast {
        int32_t range;
        std::vector<uint32_t> words;
    };
    std::vector<AgedSlot<Cast>> castsBy;  // by square, the latest first
    uint32_t age = 1;                     // forgetting them all makes the memory older
    std::size_t words = 0;                // all they hold, to bound the memory
};
LightMemory memory;
constexpr std::size_t mostCastsPerLight = 4;
constexpr std::size_t mostWordsRemembered = std::size_t(1) << 20;

// Past this many squares changed (a new map) every light is cast again without asking which.
constexpr std::size_t fewChanges = 16;

bool stillLights(const LightMemory::Cast& cast, int32_t range) {
    if (cast.range != range) return false;
    for (const uint32_t w : cast.words)
        if ((w & 1u) != memory.stops[w >> 1]) return false;
    return true;
}

std::vector<LightMemory::Cast>& castsOf(int32_t square) {
    return itemsNow(memory.castsBy[std::size_t(square)], memory.age,
                    [](const LightMemory::Cast& cast) { memory.words -= cast.words.size(); });
}

void keepCast(int32_t square, int32_t range) {
    std::vector<LightMemory::Cast>& casts = castsOf(square);
    if (casts.size() < mostCastsPerLight) casts.emplace_back();
    std::rotate(casts.begin(), casts.end() - 1, casts.end());
    LightMemory::Cast& cast = casts[0];
    memory.words -= cast.words.size();
    cast.range = range;
    cast.words.clear();
    for (const int32_t i : memory.litBy[std::size_t(square)])
        cast.words.push_back(uint32_t(i) << 1 | memory.stops[std::size_t(i)]);
    memory.words += cast.words.size();
    if (memory.words > mostWordsRemembered) {
        for (AgedSlot<LightMemory::Cast>& kept : memory.castsBy) kept.items.clear();
        memory.words = 0;
    }
}

void castAgain(int32_t square, int32_t range) {
    std::vector<int32_t>& squares = memory.litBy[std::size_t(square)];
    squares.clear();
    std::vector<LightMemory::Cast>& casts = castsOf(square);
    for (std::size_t k = 0; k < casts.size(); ++k) {
        if (!stillLights(casts[k], range)) continue;
        for (const uint32_t w : casts[k].words) squares.push_back(int32_t(w >> 1));
        std::rotate(casts.begin(), casts.begin() + std::ptrdiff_t(k), casts.begin() + std::ptrdiff_t(k) + 1);
        return;
    }
    if (++memory.stamp == 0) {
        std::fill(memory.stamps.begin(), memory.stamps.end(), 0);
        memory.stamp = 1;
    }
    CastRecord record{&squares, &memory.stamps, memory.stamp, memory.stops.data()};
    const Point light{square / map.height, square % map.height};
    for (const Side& side : sides) castLight(light, light, side.first, side.second, range, record);
    keepCast(square, range);
}

bool withinRange(int32_t light, int32_t square, int32_t range) {
    const int32_t dx = 2 * (square / map.height - light / map.height);
    const int32_t dy = 2 * (square % map.height - light % map.height);
    return dx * dx + dy * dy <= range;
}

}  // namespace

void relight() {
    const std::size_t size = map.cells.size();
    const bool sameMap = memory.width == map.width && memory.height == map.height;
    if (!sameMap) {
        memory.width = map.width;
        memory.height = map.height;
        memory.bits.assign(size, 0);
        memory.stops.assign(size, 0);
        memory.litBy.assign(size, {});
        memory.castsBy.assign(size, {});
        memory.words = 0;
        memory.stamps.assign(size, 0);
        memory.stamp = 0;
    }
    memory.lights.clear();
    memory.shadeMoved.clear();
    for (std::size_t i = 0; i < size; ++i) {
        const uint8_t bits = lightBitsTable[std::size_t(map.cells[i].terrain)];
        const uint8_t before = memory.bits[i];
        if (bits & (lampShines | torchShines)) memory.lights.push_back({int32_t(i), bits != before});
        if ((bits ^ before) & stopsLight) {
            memory.shadeMoved.push_back(int32_t(i));
            memory.stops[i] = bits & stopsLight;
        }
        memory.bits[i] = bits;
    }
    const bool castAll = !sameMap || memory.shadeMoved.size() > fewChanges;
    for (const LightMemory::Light& light : memory.lights) {
        const int32_t range = rangeOf(memory.bits[std::size_t(light.square)]);
        bool affected = castAll || light.changed;
        for (std::size_t c = 0; !affected && c < memory.shadeMoved.size(); ++c)
            affected = withinRange(light.square, memory.shadeMoved[c], range);
        if (affected) castAgain(light.square, range);
    }
    for (Cell& cell : map.cells) cell.lit = false;
    for (const LightMemory::Light& light : memory.lights)
        for (const int32_t square : memory.litBy[std::size_t(light.square)])
            map.cells[std::size_t(square)].lit = true;
}

// What was kept is let go as each light is next cast.
void forgetCasts() { ++memory.age; }

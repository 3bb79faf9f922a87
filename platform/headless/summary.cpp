/*
 * Draws the last game of a run as one picture: the map, the player's path tinted over it, marks
 * where events happened, and a legend. drawRunSummary has paintMap paint the map with the game's
 * own routines, paints the legend as text cells, joins the two pixel buffers and then marks
 * squares directly in the result. paintMap changes the live game, so its call stands between
 * takeCheckpoint and restoreCheckpoint. Both paintings go through the shared vertexBatch, which
 * has to be empty before the second starts. The run must hold at least one game.
 */
#include "platform/headless/summary.h"

#include <algorithm>
#include <string>

#include "console/cells.h"
#include "console/frame.h"
#include "game/checkpoint.h"
#include "view/view.h"

namespace {

constexpr int cell = 16;
constexpr int legendRows = 2;

// Wider than a byte, so that tintSquare can pass its int sums in braces without a narrowing error.
struct Rgb {
    int r, g, b;
};
// The markers' colours are palette entries, so that the legend's text can be drawn in them.
constexpr uint8_t spottedAttribute = 0x0C, knockedAttribute = 0x0D, goldAttribute = 0x0E,
                  pathAttribute = 0x0B;

Rgb colourOf(uint8_t attribute) {
    const Colour c = palette[attribute & 15];
    return {c.r, c.g, c.b};
}

// Pixels outside the picture are dropped, so a mark that crosses the edge is simply cut off.
void setPixel(Picture& picture, int x, int y, Rgb c) {
    if (x < 0 || y < 0 || x >= picture.width || y >= picture.height) return;
    uint8_t* p = &picture.rgb[3 * (std::size_t(y) * std::size_t(picture.width) + std::size_t(x))];
    p[0] = uint8_t(c.r);
    p[1] = uint8_t(c.g);
    p[2] = uint8_t(c.b);
}

// Half the square's own colour, half the path's at this brightness (out of 256).
void tintSquare(Picture& picture, Point pixel, Rgb c, int brightness) {
    for (int y = pixel.y; y < pixel.y + cell; ++y)
        for (int x = pixel.x; x < pixel.x + cell; ++x) {
            const uint8_t* p = pixelAt(picture, x, y);
            // A channel of 100 tinted with 200 gives 75 at brightness 64 and 150 at 256. A second
            // tint mixes with the first: the newest weighs half, the one before it a quarter.
            setPixel(picture, x, y,
                     {(p[0] + c.r * brightness / 256) / 2, (p[1] + c.g * brightness / 256) / 2,
                      (p[2] + c.b * brightness / 256) / 2});
        }
}

// A frame round the square: spotted there.
void frameSquare(Picture& picture, Point pixel, Rgb c) {
    // i runs along a side and t through its thickness, so the frame covers pixels 0, 1, 14 and 15
    // of the square.
    for (int i = 0; i < cell; ++i)
        for (int t = 0; t < 2; ++t) {
            setPixel(picture, pixel.x + i, pixel.y + t, c);
            setPixel(picture, pixel.x + i, pixel.y + cell - 1 - t, c);
            setPixel(picture, pixel.x + t, pixel.y + i, c);
            setPixel(picture, pixel.x + cell - 1 - t, pixel.y + i, c);
        }
}

// A cross over the square: knocked down there.
void crossSquare(Picture& picture, Point pixel, Rgb c) {
    // The first stroke starts at pixels 2 and 3, the second at 13 and 12; each is two pixels wide
    // and stays inside the square.
    for (int i = 2; i < cell - 2; ++i)
        for (int t = 0; t < 2; ++t) {
            setPixel(picture, pixel.x + i + t, pixel.y + i, c);
            setPixel(picture, pixel.x + cell - 1 - i - t, pixel.y + i, c);
        }
}

// A block in the middle of the square: gold taken there.
void blockInSquare(Picture& picture, Point pixel, Rgb c) {
    // Pixels 5 to 10 leave five free on each side, so a frame on the same square stays visible.
    for (int y = 5; y < 11; ++y)
        for (int x = 5; x < 11; ++x) setPixel(picture, pixel.x + x, pixel.y + y, c);
}

// The legend's samples are drawn through here as well, so they match the marks on the map. A kind
// that is none of these three draws nothing.
void markEvent(Picture& picture, RunEventKind kind, Point pixel) {
    if (kind == RunEventKind::Spotted) frameSquare(picture, pixel, colourOf(spottedAttribute));
    if (kind == RunEventKind::Knocked) crossSquare(picture, pixel, colourOf(knockedAttribute));
    if (kind == RunEventKind::Gold) blockInSquare(picture, pixel, colourOf(goldAttribute));
}

std::string plural(int32_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// The map as the game's own paint draws it, everything shown: the city without its people or
// words, the player where the game left him, and the status line.
Picture paintMap(int width, int height) {
    // From here on the globals themselves are changed and nothing is put back; the caller must
    // hold a checkpoint.
    game.showAll = true;
    showMessages = false;
    showCharacterChart = false;
    setStatusMessage("");
    clearPopups();
    guardList.clear();
    captainList.clear();
    phantomList.clear();
    buildFrame(width, height);
    Picture picture;
    paintPicture(picture, width, height, vertexBatch);
    vertexBatch.clear();
    return picture;
}

}  // namespace

Picture drawRunSummary(const RunEvents& run) {
    const Checkpoint ended = takeCheckpoint();
    const RunGame& g = run.games.back();
    const int32_t gameIndex = int32_t(run.games.size()) - 1;
    // The map's rows, its status line, then the legend's.
    const int width = map.width * cell, mapHeight = (map.height + 1) * cell;
    const Picture mapPicture = paintMap(width, mapHeight);
    // Uses the same size as the painting and runs before the state is restored, so that the marks
    // land on the squares as they were painted.
    const MapCamera camera = placeCamera(width, mapHeight);
    restoreCheckpoint(ended);

    const int legendHeight = legendRows * cell;
    CellView view;
    setupCellView(view, 0, 0, width, legendHeight);
    vertexBatch.clear();
    const int columns = width / cell;
    fillCells(view, 0, 0, columns, legendRows, 0x00, 32);
    const char* const labels[] = {"path (dim: early, bright: late)", "spotted", "knocked down", "gold taken"};
    const uint8_t attributes[] = {pathAttribute, spottedAttribute, knockedAttribute, goldAttribute};
    // Each entry takes its sample cell, a gap, the text from x + 2 and three empty cells. The
    // first label has 31 characters, so the second entry starts at 1 + 2 + 31 + 3 = 37.
    int x = 1;
    Point samples[4];
    for (int i = 0; i < 4; ++i) {
        samples[i] = {x, 1};
        drawText(view, x + 2, 1, attributes[i], labels[i]);
        x += 2 + int(std::char_traits<char>::length(labels[i])) + 3;
    }
    const std::string line =
        "Game " + std::to_string(gameIndex + 1) + " of " + std::to_string(run.games.size()) + ", seed " +
        std::to_string(g.seed) + ": " + outcomeName(g.outcome) + ", " + std::to_string(g.loot) + " of " +
        std::to_string(g.totalLoot) + " gold, " + plural(g.spotted, "time", "times") + " spotted, " +
        plural(g.livesLost, "life", "lives") + " lost, " + plural(g.turns, "turn", "turns");
    drawText(view, 1, 0, 0x07, line.c_str());
    Picture legend;
    paintPicture(legend, width, legendHeight, vertexBatch);
    vertexBatch.clear();

    Picture picture;
    clearPicture(picture, width, legendHeight + mapHeight);
    // Both pictures have the same width and unpadded rows, so placing one buffer behind the other
    // stacks them. The legend comes first, which is why pixelOf adds legendHeight.
    std::copy(legend.rgb.begin(), legend.rgb.end(), picture.rgb.begin());
    std::copy(mapPicture.rgb.begin(), mapPicture.rgb.end(),
              picture.rgb.begin() + std::ptrdiff_t(legend.rgb.size()));

    auto pixelOf = [&](Point square) {
        return Point{camera.origin.x + square.x * cell, legendHeight + camera.origin.y + square.y * cell};
    };
    // The path: where the game started, then where each key left the player; a square visited
    // again shows its last visit.
    std::vector<Point> path{g.start};
    // Keys are numbered across the whole run. When the game has no keys the loop does not run and
    // the path is the start square alone.
    for (int32_t k = std::max(g.firstKey, 0); k <= g.lastKey; ++k)
        path.push_back(run.steps[std::size_t(k)].player);
    const Rgb pathColour = colourOf(pathAttribute);
    for (std::size_t i = 0; i < path.size(); ++i) {
        // Five squares get 64, 112, 160, 208 and 256. A path of one square takes full brightness,
        // which also avoids dividing by zero.
        const int brightness = path.size() > 1 ? 64 + int(192 * i / (path.size() - 1)) : 256;
        tintSquare(picture, pixelOf(path[i]), pathColour, brightness);
    }
    // Marks go on after the path, or the tint would dull them. The key range leaves out the events
    // of earlier games.
    for (const RunEvent& e : run.events)
        if (e.key >= g.firstKey && e.key <= g.lastKey) markEvent(picture, e.kind, pixelOf(e.where));

    // The samples lie in the legend's cell row 1, whose pixels start at y = cell; the legend opens
    // the buffer, so no offset is added.
    const Point legendPixel[4] = {{samples[0].x * cell, cell},
                                  {samples[1].x * cell, cell},
                                  {samples[2].x * cell, cell},
                                  {samples[3].x * cell, cell}};
    tintSquare(picture, legendPixel[0], pathColour, 256);
    markEvent(picture, RunEventKind::Spotted, legendPixel[1]);
    markEvent(picture, RunEventKind::Knocked, legendPixel[2]);
    markEvent(picture, RunEventKind::Gold, legendPixel[3]);
    return picture;
}

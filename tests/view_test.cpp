/*
 * Draws the map view, popups, status line and full screens into the global vertexBatch and checks
 * the result cell by cell, along with the camera and placement arithmetic behind it. A test sets
 * globals such as game, map, popupList and showMessages and calls a draw function; decodeBatch
 * then turns the vertices back into a Picture of glyphs and attributes. Cells are 16 pixels
 * square, and rows count upward from the status line at y 0. The globals outlive a test, so a
 * reset has to come before the test's own settings.
 */
#include "view/view.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "console/cells.h"
#include "game/keylog.h"
#include "game/state.h"
#include "tests/game_reset.h"
#include "world/map.h"
#include "world/population.h"
#include "world/terrain.h"

namespace {

// What one cell of the batch shows: the glyph from the foreground quad's texture corner and the
// attribute from the two quads' palette colours.
struct Drawn {
    // -1 in both fields means that no cell was drawn, which differs from {0, 0x00}, a cell drawn
    // as glyph 0 in black on black. The low four bits of an attribute are the foreground and the
    // high four the paper, so 0x1E is colour 14 on colour 1.
    int glyph = -1;
    int attribute = -1;
    bool operator==(const Drawn&) const = default;
};

// GoogleTest finds this through the namespace of Drawn and prints mismatches with it. The stream
// goes back to decimal so that later numbers in the same message do not come out in hexadecimal.
std::ostream& operator<<(std::ostream& out, const Drawn& d) {
    return out << "glyph " << d.glyph << " attr 0x" << std::hex << d.attribute << std::dec;
}

// Cells keyed by the pixel of their lower-left corner; a later cell replaces an earlier one.
using Picture = std::map<std::pair<int, int>, Drawn>;

// Steps through the batch in drawing order, eight vertices (two quads) to a cell, so the map ends
// up holding what is finally visible. The batch is not emptied here: a test that draws twice has
// to clear it in between, or cells of the first picture remain wherever the second draws nothing.
Picture decodeBatch() {
    EXPECT_EQ(vertexBatch.size() % 8, 0u);
    Picture picture;
    // The size check above does not end the test, so the bound i + 8 keeps readCell inside a batch
    // whose last cell is incomplete.
    for (std::size_t i = 0; i + 8 <= vertexBatch.size(); i += 8) {
        const DrawnCell cell = readCell(&vertexBatch[i]);
        EXPECT_GE(cell.attribute, 0) << "colour not in the palette";
        picture[{cell.x, cell.y}] = {cell.glyph, cell.attribute};
    }
    return picture;
}

// px and py must be the exact lower-left pixel of a cell. With the map's origin at x -136, a
// lookup at x 0 finds nothing, although cell 8 covers that pixel. A missing key becomes Drawn{},
// so comparing with Drawn{} asserts that nothing was drawn.
Drawn at(const Picture& picture, int px, int py) {
    auto it = picture.find({px, py});
    return it == picture.end() ? Drawn{} : it->second;
}

// A status line cell at column x.
Drawn statusAt(const Picture& picture, int x) { return at(picture, 16 * x, 0); }

// A column without a cell has glyph -1, which turns into a character no expected text contains, so
// a gap shows as a mismatch and not as a shorter string.
std::string statusText(const Picture& picture, int x, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += char(statusAt(picture, x + i).glyph);
    return s;
}

// A map of plain ground with nothing on it and every toggle off.
void openGround(int width, int height, Point player) {
    // The player is placed after the reset, and callers set terrain and toggles after this call,
    // because the reset would undo them.
    resetGameGlobals(width, height);
    game.player = player;
}

}  // namespace

// ---- camera and ranges --------------------------------------------------------------------

TEST(MapCamera, OriginAndRangesOnACitySizedMap) {
    // origin is the pixel of map cell (0, 0). lowest to end bound the cells that fit whole and may
    // go beyond the map, as in -3 to 102; first to last are the map's cells that reach into the
    // window at all. end and last are exclusive. For player x 40 the origin is 512 - 640 - 8 =
    // -136: cell 8 at pixel -8 is first, cell 9 at pixel 8 is lowest, and cell 72 at 1016 is cut
    // off, giving end 72 and last 73. Vertically, (768 + 16 - 688) / 2 = 48.
    const struct {
        int w, h;
        Point player, origin, lowest, end, first, last;
    } cases[] = {
        // Start window: x follows the player between the map's edges, y is fixed.
        {1024, 768, {0, 20}, {0, 48}, {0, 0}, {64, 45}, {0, 0}, {64, 43}},
        {1024, 768, {40, 0}, {-136, 48}, {9, 0}, {72, 45}, {8, 0}, {73, 43}},
        {1024, 768, {97, 42}, {-544, 48}, {34, 0}, {98, 45}, {34, 0}, {98, 43}},
        // Too short for the map and the status row: the map slides by the few pixels missing.
        {1024, 700, {40, 20}, {-136, 16}, {9, 0}, {72, 42}, {8, 0}, {73, 43}},
        {1024, 700, {40, 42}, {-136, 12}, {9, 0}, {72, 43}, {8, 0}, {73, 43}},
        // Wider than the map: centred; truncation loses cell -1 at origin 16 but not at 66.
        {1600, 768, {50, 20}, {16, 48}, {0, 0}, {99, 45}, {0, 0}, {98, 43}},
        {1700, 768, {50, 20}, {66, 48}, {-3, 0}, {102, 45}, {0, 0}, {98, 43}},
        // Small and odd sizes.
        {100, 50, {0, 0}, {0, 16}, {0, 0}, {6, 2}, {0, 0}, {7, 3}},
        {100, 50, {50, 20}, {-758, -295}, {48, 19}, {53, 21}, {47, 18}, {54, 22}},
        {1023, 767, {40, 10}, {-137, 47}, {9, 0}, {72, 45}, {8, 0}, {73, 43}},
        {1023, 767, {97, 10}, {-545, 47}, {35, 0}, {98, 45}, {34, 0}, {98, 43}},
        {17, 17, {0, 0}, {0, 8}, {0, 0}, {1, 0}, {0, 0}, {2, 1}},
        {17, 17, {97, 42}, {-1551, -664}, {97, 42}, {98, 42}, {96, 41}, {98, 43}},
    };
    for (const auto& c : cases) {
        openGround(98, 43, c.player);
        const MapCamera m = placeCamera(c.w, c.h);
        const std::string where = std::to_string(c.w) + "x" + std::to_string(c.h) + " player " +
                                  std::to_string(c.player.x) + "," + std::to_string(c.player.y);
        EXPECT_EQ(m.origin, c.origin) << where << ": " << m.origin.x << "," << m.origin.y;
        EXPECT_EQ(m.lowest, c.lowest) << where << ": " << m.lowest.x << "," << m.lowest.y;
        EXPECT_EQ(m.end, c.end) << where << ": " << m.end.x << "," << m.end.y;
        EXPECT_EQ(m.first, c.first) << where << ": " << m.first.x << "," << m.first.y;
        EXPECT_EQ(m.last, c.last) << where << ": " << m.last.x << "," << m.last.y;
    }
}

TEST(MapCamera, PlayerStaysInsideTheStartWindowAsHeWalks) {
    openGround(98, 43, {0, 20});
    // One map serves all steps because placeCamera reads game.player anew. The origin may run from
    // 0, the map flush left, to 1024 - 16 * 98 = -544, flush right. At x 97 the player's cell
    // spans pixels 1008 to 1024 and just meets the upper limit.
    for (int x = 0; x < 98; ++x) {
        game.player.x = x;
        const MapCamera m = placeCamera(1024, 768);
        EXPECT_LE(m.origin.x, 0) << x;
        EXPECT_GE(m.origin.x, -544) << x;
        EXPECT_EQ(m.origin.y, 48) << x;
        const int px = m.origin.x + 16 * x;
        EXPECT_GE(px, 0) << x;
        EXPECT_LE(px + 16, 1024) << x;
    }
}

TEST(MapView, DrawsExactlyTheSquaresThatReachIntoTheWindow) {
    openGround(98, 43, {40, 20});
    // With both toggles on, unseen and unlit squares show as plain ground too, so a missing cell
    // can only mean that the square was not drawn.
    game.showAll = game.allLit = true;
    drawMapView(1024, 768);
    const Picture p = decodeBatch();
    // This is the origin placeCamera gives for this window and player. Column 8 starts at -136 +
    // 128 = -8 and column 72 at 1016, so a window edge cuts each of them, while column 7 ends at
    // -8 and column 73 starts at 1032.
    const int ox = -136, oy = 48;
    const Drawn ground{250, 0x07};
    EXPECT_EQ(at(p, ox + 16 * 8, oy), ground);    // partly visible at the left edge
    EXPECT_EQ(at(p, ox + 16 * 7, oy), Drawn{});   // wholly outside
    EXPECT_EQ(at(p, ox + 16 * 72, oy), ground);   // partly visible at the right edge
    EXPECT_EQ(at(p, ox + 16 * 73, oy), Drawn{});  // wholly outside
    EXPECT_EQ(at(p, ox + 16 * 8, oy + 16 * 42), ground);
    EXPECT_EQ(at(p, ox + 16 * 8, oy + 16 * 43), Drawn{});  // above the map
    EXPECT_EQ(at(p, ox + 16 * 40, oy + 16 * 20), (Drawn{1, 0x07}));
}

TEST(MapView, StatusLineIsDrawnLastOverTheMap) {
    // In a short window the map's lowest visible row shares pixels with the status row.
    openGround(98, 43, {50, 20});
    game.showAll = game.allLit = true;
    addPopup(PopupKind::SignText, {50, 19}, "x");
    drawMapView(100, 50);
    // The vertical origin is -295, and -295 % 16 is -7, so cells on the map's grid never start at
    // y 0. The search below depends on this: a corner at (0, 0) can then only be the status line's
    // first cell.
    ASSERT_LT(placeCamera(100, 50).origin.y % 16, 0);
    std::size_t firstStatus = vertexBatch.size();
    for (std::size_t i = 0; i < vertexBatch.size(); i += 8)
        if (vertexBatch[i].y == 0.0f && vertexBatch[i].x == 0.0f) {
            firstStatus = i;
            break;
        }
    ASSERT_LT(firstStatus, vertexBatch.size());
    // A vertex off y 0 from here on would mean that map or popup cells were added after the status
    // line and could cover it.
    for (std::size_t i = firstStatus; i < vertexBatch.size(); i += 8) EXPECT_EQ(vertexBatch[i].y, 0.0f) << i;
}

// ---- terrain colours ----------------------------------------------------------------------

TEST(MapView, TerrainColouring) {
    // The near square lies within sight of the player, the far one well beyond its range.
    const Point nearSquare{5, 10}, farSquare{40, 10};
    // The cases fix an order of precedence. A square never seen is blank in 0x01 unless showAll is
    // on. Under visibleOnly a seen square out of view turns 0x08, whatever its light. Otherwise an
    // unlit square turns 0x01 unless allLit is on, though walls and signs keep their colour. Out
    // of view, ground and chairs also lose their glyph to 32, while walls, torches and lamps keep
    // theirs, so the remembered torch is {157, 0x08} even with allLit.
    const struct {
        const char* name;
        bool near;
        int32_t terrain;
        bool seen, lit;
        bool showAll, visibleOnly, allLit;
        Drawn expected;
    } cases[] = {
        {"never seen", false, Terrain::StoneFloor, false, true, false, false, false, {32, 0x01}},
        {"never seen, wall", false, Terrain::Wall, false, true, false, false, false, {32, 0x01}},
        {"never seen, showAll", false, Terrain::StoneFloor, false, true, true, false, false, {249, 0x03}},
        {"seen and lit", false, Terrain::StoneFloor, true, true, false, false, false, {249, 0x03}},
        {"seen, unlit", false, Terrain::StoneFloor, true, false, false, false, false, {249, 0x01}},
        {"seen, unlit, allLit", false, Terrain::StoneFloor, true, false, false, false, true, {249, 0x03}},
        {"unlit wall keeps colour", false, Terrain::Wall, true, false, false, false, false, {9, 0x07}},
        {"unlit sign keeps colour", false, Terrain::Sign, true, false, false, false, false, {226, 0x07}},
        {"unlit lamp goes dark", false, Terrain::LampLit, true, false, false, false, false, {12, 0x01}},
        {"visibleOnly, remembered ground",
         false,
         Terrain::Ground,
         true,
         true,
         false,
         true,
         false,
         {32, 0x08}},
        {"visibleOnly, remembered chair", false, Terrain::Chair, true, true, false, true, false, {32, 0x08}},
        {"visibleOnly, remembered wall", false, Terrain::Wall, true, true, false, true, false, {9, 0x08}},
        {"visibleOnly, remembered torch",
         false,
         Terrain::TorchLit,
         true,
         true,
         false,
         true,
         true,
         {157, 0x08}},
        {"visibleOnly, in view", true, Terrain::StoneFloor, true, true, false, true, false, {249, 0x03}},
        // Out of view beats unlit: remembered ground is blanked, not dyed blue.
        {"visibleOnly, remembered unlit ground",
         false,
         Terrain::Ground,
         true,
         false,
         false,
         true,
         false,
         {32, 0x08}},
        {"visibleOnly, remembered unlit lamp",
         false,
         Terrain::LampLit,
         true,
         false,
         false,
         true,
         false,
         {12, 0x08}},
        {"visibleOnly, in view, unlit",
         true,
         Terrain::StoneFloor,
         true,
         false,
         false,
         true,
         false,
         {249, 0x01}},
    };
    for (const auto& c : cases) {
        openGround(64, 20, {3, 10});
        const Point square = c.near ? nearSquare : farSquare;
        // Taken after openGround, which sizes the map anew for each case.
        Cell& cell = cellAt(square);
        cell.terrain = c.terrain;
        cell.seen = c.seen;
        // Matches the distance chosen above, so the stored flag and the real line of sight agree.
        cell.visible = c.near;
        cell.lit = c.lit;
        game.showAll = c.showAll;
        game.visibleOnly = c.visibleOnly;
        game.allLit = c.allLit;
        drawMapView(1024, 400);  // the whole map fits: origin (0, 48)
        // The map is 320 pixels high, so the vertical origin is (400 + 16 - 320) / 2 = 48, and the
        // near square (5, 10) is looked up at pixel (80, 208).
        EXPECT_EQ(at(decodeBatch(), 16 * square.x, 48 + 16 * square.y), c.expected) << c.name;
    }
}

// ---- loot and the player ------------------------------------------------------------------

TEST(MapView, LootColouring) {
    // Loot follows the same order as terrain, with out of view (0x08) before unlit (0x01), but it
    // keeps its glyph 15 when remembered, where ground would be blanked to 32. Loot on a square
    // never seen stays hidden unless showAll is on.
    const struct {
        const char* name;
        bool near, seen, lit;
        bool showAll, visibleOnly, allLit;
        Drawn expected;
    } cases[] = {
        {"never seen", false, false, true, false, false, false, {32, 0x01}},
        {"never seen, showAll", false, false, false, true, false, true, {15, 0x0E}},
        {"seen and lit", false, true, true, false, false, false, {15, 0x0E}},
        {"seen, unlit", false, true, false, false, false, false, {15, 0x01}},
        {"seen, unlit, allLit", false, true, false, false, false, true, {15, 0x0E}},
        {"visibleOnly, remembered", false, true, true, false, true, false, {15, 0x08}},
        {"visibleOnly, remembered unlit", false, true, false, false, true, false, {15, 0x08}},
        {"visibleOnly, in view", true, true, true, false, true, false, {15, 0x0E}},
    };
    for (const auto& c : cases) {
        openGround(64, 20, {3, 10});
        const Point square = c.near ? Point{5, 10} : Point{40, 10};
        Cell& cell = cellAt(square);
        cell.seen = c.seen;
        cell.visible = c.near;
        cell.lit = c.lit;
        game.showAll = c.showAll;
        game.visibleOnly = c.visibleOnly;
        game.allLit = c.allLit;
        addLoot(square, 1);
        drawMapView(1024, 400);
        EXPECT_EQ(at(decodeBatch(), 16 * square.x, 48 + 16 * square.y), c.expected) << c.name;
    }
}

TEST(MapView, PlayerColourAndHiding) {
    // Hiding comes first: in a bush the square's own glyph shows, even with noise and full light.
    // Then noise gives 0x0B, light gives 0x07, and darkness leaves 0x09. Water hides the player
    // only while he has breath, so breath 3 shows the water's glyph 247 and breath 0 shows the
    // player again.
    const struct {
        const char* name;
        int32_t terrain;
        int32_t breath;
        bool lit, allLit, madeNoise;
        Drawn expected;
    } cases[] = {
        {"in the dark", Terrain::Ground, 7, false, false, false, {1, 0x09}},
        {"in light", Terrain::Ground, 7, true, false, false, {1, 0x07}},
        {"allLit", Terrain::Ground, 7, false, true, false, {1, 0x07}},
        {"noise beats light", Terrain::Ground, 7, true, false, true, {1, 0x0B}},
        {"noise in the dark", Terrain::Ground, 7, false, false, true, {1, 0x0B}},
        {"hidden in a bush", Terrain::Bush, 7, true, true, true, {5, 0x02}},
        {"under water", Terrain::Water, 3, true, true, false, {247, 0x09}},
        {"out of breath", Terrain::Water, 0, true, true, false, {1, 0x07}},
    };
    for (const auto& c : cases) {
        openGround(64, 20, {3, 10});
        Cell& cell = cellAt(game.player);
        cell.terrain = c.terrain;
        cell.lit = c.lit;
        game.breath = c.breath;
        game.allLit = c.allLit;
        game.madeNoise = c.madeNoise;
        game.showAll = true;  // the square under a hidden player shows in its own colours
        drawMapView(1024, 400);
        EXPECT_EQ(at(decodeBatch(), 16 * 3, 48 + 16 * 10), c.expected) << c.name;
    }
}

TEST(MapView, PlayerCoversLootButNotInHiding) {
    // A table hides the player, so the loot on his square stays visible as {15, 0x0E}. On open
    // ground his own cell is the one that remains.
    for (bool hidden : {false, true}) {
        openGround(64, 20, {3, 10});
        game.allLit = game.showAll = true;
        game.breath = 7;
        cellAt(game.player).terrain = hidden ? Terrain::Table : Terrain::Ground;
        addLoot(game.player, 1);
        drawMapView(1024, 400);
        const Drawn expected = hidden ? Drawn{15, 0x0E} : Drawn{1, 0x07};
        EXPECT_EQ(at(decodeBatch(), 16 * 3, 48 + 16 * 10), expected) << hidden;
    }
}

// ---- popups on the map ----------------------------------------------------------------------

TEST(MapView, PopupsArePlacedEveryFrameAndDrawnOnlyWithMessages) {
    openGround(64, 20, {10, 5});
    addPopup(PopupKind::SoundWord, game.player, "Creak");
    // No frame would choose this place, so finding (8, 6) afterwards proves that drawMapView
    // placed the popup although messages were off. The word is five cells wide and centred on
    // column 10, so it starts at 10 - 2 = 8, one row above the player.
    popupList[0].placedAt = {-50, -50};
    showMessages = false;
    drawMapView(1024, 400);
    EXPECT_EQ(popupList[0].placedAt, (Point{8, 6}));
    Picture p = decodeBatch();
    EXPECT_NE(at(p, 16 * 8, 48 + 16 * 6).glyph, 'C');

    // Without this the second decode would read both frames, and cells of the first could stand in
    // for cells the second failed to draw.
    vertexBatch.clear();
    showMessages = true;
    drawMapView(1024, 400);
    p = decodeBatch();
    std::string word;
    for (int x = 8; x < 13; ++x) word += char(at(p, 16 * x, 48 + 16 * 6).glyph);
    EXPECT_EQ(word, "Creak");
    EXPECT_EQ(at(p, 16 * 8, 48 + 16 * 6).attribute, 0x0B);
}

// ---- glyph chart ----------------------------------------------------------------------------

TEST(CharacterChart, ReplacesTheWholePicture) {
    openGround(98, 43, {40, 20});
    showCharacterChart = true;
    setStatusMessage("hidden");
    drawMapView(1024, 768);
    // Switched off before the checks, because the global would make later calls of drawMapView
    // draw the chart as well.
    showCharacterChart = false;
    const Picture p = decodeBatch();
    // 256 glyphs and 16 digits along each of four sides make 320 cells. Picture keeps only the
    // topmost cell of a place, so map cells hidden beneath the chart would go unnoticed without
    // this count.
    EXPECT_EQ(vertexBatch.size(), 8u * (16 * 16 + 4 * 16));  // no map, no status line
    // The chart is 35 cells wide and 18 high, with labels in columns 0 and 34 and rows 0 and 17,
    // which puts its corner at (232, 240). Glyphs stand in every second column from 2, and rows
    // count upward, so glyph 0x41, with d 4 and k 1, is at cell (4, 5).
    const int ox = (1024 - 16 * 35) / 2, oy = (768 - 16 * 18) / 2;
    auto cell = [&](int x, int y) { return at(p, ox + 16 * x, oy + 16 * y); };
    const char* digits = "0123456789abcdef";
    for (int d = 0; d < 16; ++d) {
        const Drawn label{digits[d], 0x09};
        EXPECT_EQ(cell(2 + 2 * d, 0), label) << d;
        EXPECT_EQ(cell(2 + 2 * d, 17), label) << d;
        EXPECT_EQ(cell(0, d + 1), label) << d;
        EXPECT_EQ(cell(34, d + 1), label) << d;
        for (int k = 0; k < 16; ++k)
            EXPECT_EQ(cell(2 + 2 * k, d + 1), (Drawn{16 * d + k, 0x0F})) << d << "," << k;
    }
}

TEST(CharacterChart, CentredByTruncationInASmallWindow) {
    resetGameGlobals();
    drawCharacterChart(100, 50);
    // Origin ((100 - 560) / 2, (50 - 288) / 2) = (-230, -119): the first cell drawn is the
    // partly visible (14, 7), which holds glyph 16 * 6 + 6.
    const Picture p = decodeBatch();
    // -230 + 224 = -6 and -119 + 112 = -7, so ten by nine pixels of this cell reach into the
    // window.
    EXPECT_EQ(at(p, -230 + 16 * 14, -119 + 16 * 7), (Drawn{102, 0x0F}));
    // Column 12 ends at pixel -22. Column 13 would prove nothing, because the odd columns of the
    // chart are empty in a window of any size.
    EXPECT_EQ(at(p, -230 + 16 * 12, -119 + 16 * 7), Drawn{});  // clipped on the left
    EXPECT_EQ(at(p, -230 + 16 * 34, -119 + 16 * 7), Drawn{});  // clipped on the right
}

// ---- popups -------------------------------------------------------------------------------

TEST(Popups, SizeAtCreation) {
    // A sound word is as large as its text, while the other kinds add a frame of one cell on each
    // side: the longest line of "ab\nlonger\nc" has 6 characters in 3 lines, giving 8 by 5. A
    // trailing newline counts as one more empty line, so "ends\n" is 4 high. Empty text still has
    // one line.
    const struct {
        PopupKind kind;
        const char* text;
        Point size;
    } cases[] = {
        {PopupKind::SoundWord, "", {0, 1}},
        {PopupKind::SignText, "", {2, 3}},
        {PopupKind::SoundWord, "Creak", {5, 1}},
        {PopupKind::GuardSpeech, "Who's there?", {14, 3}},
        {PopupKind::NoteText, "ab\nlonger\nc", {8, 5}},
        {PopupKind::CaptainSpeech, "ends\n", {6, 4}},
        {PopupKind::FullScreen, helpText, {45, 15}},
        {PopupKind::FullScreen, knockoutText, {26, 7}},
    };
    for (const auto& c : cases) {
        clearPopups();
        addPopup(c.kind, {3, 4}, c.text);
        ASSERT_EQ(popupList.size(), 1u);
        EXPECT_EQ(popupList[0].size, c.size)
            << c.text << ": " << popupList[0].size.x << "," << popupList[0].size.y;
        EXPECT_EQ(popupList[0].anchor, (Point{3, 4}));
        EXPECT_EQ(popupList[0].text, c.text);
    }
}

TEST(Popups, Placement) {
    // Kept in a variable because the table stores only its c_str() pointer, which has to stay
    // valid through the loop.
    const std::string wideWord = std::string(39, 'x') + "\nx";
    // placedAt is the box's lower-left cell, and lowest to end are the visible cells, end
    // exclusive. "Hey!" makes a 6 by 3 box, so beside a speaker at (30, 10) it starts at 31 on the
    // right or at 30 - 6 = 24 on the left, one row lower to centre it. When nothing fits, fewer
    // cells outside wins: the 4 by 3 box at (-1, 0) on a 4 by 2 screen has 3 + 4 - 1 = 6 cells
    // outside, its corner counted once.
    const struct {
        const char* name;
        PopupKind kind;
        const char* text;
        Point anchor, player, lowest, end;
        Point placedAt;
    } cases[] = {
        // A word of odd width sits centred above the player.
        {"odd sound word", PopupKind::SoundWord, "abc", {20, 10}, {20, 10}, {0, 0}, {64, 45}, {19, 11}},
        // The box centre is measured from the anchor's lower-left corner, so an even word leans left.
        {"even sound word", PopupKind::SoundWord, "Crek", {20, 10}, {20, 10}, {0, 0}, {64, 45}, {18, 11}},
        {"speaker right of the player",
         PopupKind::GuardSpeech,
         "Hey!",
         {30, 10},
         {20, 10},
         {0, 0},
         {64, 45},
         {31, 9}},
        {"speaker left of the player",
         PopupKind::GuardSpeech,
         "Hey!",
         {30, 10},
         {40, 10},
         {0, 0},
         {64, 45},
         {24, 9}},
        {"speaker above the player",
         PopupKind::CaptainSpeech,
         "Ahoy",
         {30, 20},
         {30, 10},
         {0, 0},
         {64, 45},
         {27, 21}},
        // Left of the player at the screen's left edge: the box moves above instead of off screen.
        {"speaker at the left edge",
         PopupKind::GuardSpeech,
         "Hey!",
         {0, 10},
         {5, 10},
         {0, 0},
         {64, 45},
         {0, 11}},
        // No room on the preferred right side, but the left side fits.
        {"no room on the right", PopupKind::GuardSpeech, "Hey!", {8, 1}, {2, 1}, {0, 0}, {10, 3}, {2, 0}},
        // Nothing fits: the fewest cells outside wins over better alignment to the right.
        {"nothing fits", PopupKind::GuardSpeech, "Hey!", {1, 1}, {0, 1}, {0, 0}, {4, 4}, {0, 2}},
        // A box out past two edges counts the cells in the corner once; counted twice, the
        // other box of the same row would win.
        {"left and top edges", PopupKind::GuardSpeech, "ab", {3, 1}, {5, 1}, {0, 0}, {4, 2}, {-1, 0}},
        {"left and bottom edges", PopupKind::GuardSpeech, "ab", {3, 1}, {4, 2}, {0, 0}, {5, 2}, {-1, -1}},
        // Left and right tie on area and score: the left one is tried first and stays.
        {"left before right", PopupKind::GuardSpeech, "ab\ncd", {3, 2}, {3, 3}, {0, 0}, {7, 4}, {-1, 0}},
        // The two best scores differ only beyond single precision, so the earlier one stays.
        {"rounded scores tie",
         PopupKind::SoundWord,
         wideWord.c_str(),
         {45, 25},
         {63, 26},
         {0, 0},
         {64, 45},
         {8, 23}},
        {"full screen", PopupKind::FullScreen, helpText, {0, 0}, {50, 20}, {0, 0}, {64, 45}, {9, 15}},
        // Centring truncates toward zero, also for a negative sum.
        {"full screen, truncated",
         PopupKind::FullScreen,
         helpText,
         {0, 0},
         {0, 0},
         {-5, 0},
         {3, 2},
         {-23, -6}},
    };
    for (const auto& c : cases) {
        clearPopups();
        addPopup(c.kind, c.anchor, c.text);
        // Full screens are centred in the cell range: (0 + 64 - 45) / 2 = 9 and (0 + 45 - 15) / 2
        // = 15. In the truncated case (-5 + 3 - 45) / 2 is -23.5 and becomes -23, where rounding
        // down would give -24.
        placePopups(c.lowest, c.end, c.player);
        const Point got = popupList[0].placedAt;
        EXPECT_EQ(got, c.placedAt) << c.name << ": " << got.x << "," << got.y;
    }
}

// Both popups go through one call, so a best score or place carried over from the first would
// spoil the second. The expected places are those each popup gets alone in the table above.
TEST(Popups, PlacementKeepsEachPopupsOwnResult) {
    resetGameGlobals();
    addPopup(PopupKind::SoundWord, {20, 10}, "abc");
    addPopup(PopupKind::GuardSpeech, {30, 10}, "Hey!");
    placePopups({0, 0}, {64, 45}, {20, 10});
    EXPECT_EQ(popupList[0].placedAt, (Point{19, 11}));
    EXPECT_EQ(popupList[1].placedAt, (Point{31, 9}));
}

TEST(Popups, AHugeBoxKeepsItsPreviousPlace) {
    // Every candidate has more than 10000 cells outside a one-cell screen.
    std::string text;
    // Sixty newlines make 61 lines, so with its frame the sign is 202 by 63, or 12726 cells, and
    // at most one of them can lie on the screen.
    for (int line = 0; line < 60; ++line) text += std::string(200, 'x') + "\n";
    resetGameGlobals();
    addPopup(PopupKind::SignText, {5, 5}, text);
    // Differs from any default, so the check can tell a place that was kept from one that was
    // reset.
    popupList[0].placedAt = {7, 7};
    placePopups({0, 0}, {1, 1}, {5, 4});
    EXPECT_EQ(popupList[0].placedAt, (Point{7, 7}));
}

namespace {

CellView wideView() {
    CellView view;
    // The view starts at pixel (0, 0), so cell (x, y) is drawn at (16 * x, 16 * y), the form the
    // lookups below use.
    setupCellView(view, 0, 0, 1024, 768);
    return view;
}

// Draws one popup at (x0, y0) and returns the picture by cell.
std::map<std::pair<int, int>, Drawn> drawOne(PopupKind kind, const char* text, Point at0) {
    resetGameGlobals();
    addPopup(kind, {0, 0}, text);
    // Set by hand, with no call of placePopups, so that these tests check the drawing apart from
    // the placement.
    popupList[0].placedAt = at0;
    drawPopups(wideView());
    std::map<std::pair<int, int>, Drawn> cells;
    // The division is exact because the view's origin is 0 and each cell starts at a multiple of
    // 16.
    for (const auto& [pixel, cell] : decodeBatch()) cells[{pixel.first / 16, pixel.second / 16}] = cell;
    return cells;
}

}  // namespace

TEST(Popups, BoxedDrawingByKind) {
    // Signs, notes and full screens use one attribute for text and frame. Speech has its text in
    // 0x0F and a frame whose colour tells the kinds apart, 0x0D for a guard and 0x0B for the
    // captain.
    const struct {
        PopupKind kind;
        int text, box;
    } cases[] = {
        {PopupKind::SignText, 0x70, 0x70},    {PopupKind::NoteText, 0xF0, 0xF0},
        {PopupKind::GuardSpeech, 0x0F, 0x0D}, {PopupKind::CaptainSpeech, 0x0F, 0x0B},
        {PopupKind::FullScreen, 0xF0, 0xF0},
    };
    for (const auto& c : cases) {
        // "ab\nc": a 4 x 4 box at (10, 20), top text row 22.
        auto cells = drawOne(c.kind, "ab\nc", {10, 20});
        // Asks count first because operator[] on a missing key would insert an entry, and a
        // default one at that.
        auto cell = [&](int x, int y) { return cells.count({x, y}) ? cells[{x, y}] : Drawn{}; };
        const int k = int(c.kind);
        // The box is 4 by 4, so 16 distinct cells mean that it has no holes and nothing lies
        // outside it, provided the cells checked below are all there.
        EXPECT_EQ(cells.size(), 16u) << k;
        // Rows count upward, so placedAt is the lower-left corner: 192 and 217 belong at the
        // bottom, 218 and 191 at the top.
        EXPECT_EQ(cell(10, 20), (Drawn{192, c.box})) << k;
        EXPECT_EQ(cell(13, 20), (Drawn{217, c.box})) << k;
        EXPECT_EQ(cell(10, 23), (Drawn{218, c.box})) << k;
        EXPECT_EQ(cell(13, 23), (Drawn{191, c.box})) << k;
        for (int x = 11; x <= 12; ++x) {
            EXPECT_EQ(cell(x, 20), (Drawn{196, c.box})) << k;
            EXPECT_EQ(cell(x, 23), (Drawn{196, c.box})) << k;
        }
        for (int y = 21; y <= 22; ++y) {
            EXPECT_EQ(cell(10, y), (Drawn{179, c.box})) << k;
            EXPECT_EQ(cell(13, y), (Drawn{179, c.box})) << k;
        }
        EXPECT_EQ(cell(11, 22), (Drawn{'a', c.text})) << k;
        EXPECT_EQ(cell(12, 22), (Drawn{'b', c.text})) << k;
        EXPECT_EQ(cell(11, 21), (Drawn{'c', c.text})) << k;
        EXPECT_EQ(cell(12, 21), (Drawn{32, c.box})) << k;  // rest of a short line is interior
    }
}

TEST(Popups, SoundWordHasNoBox) {
    // The first line goes on the top row, 20 + 2 - 1 = 21. The size is 2 by 2, yet only three
    // cells are drawn: without a box the rest of a short line is left alone and the map shows
    // through.
    auto cells = drawOne(PopupKind::SoundWord, "Ka\nb", {10, 20});
    EXPECT_EQ(cells.size(), 3u);
    EXPECT_EQ((cells[{10, 21}]), (Drawn{'K', 0x0B}));
    EXPECT_EQ((cells[{11, 21}]), (Drawn{'a', 0x0B}));
    EXPECT_EQ((cells[{10, 20}]), (Drawn{'b', 0x0B}));
}

TEST(Popups, EmptyText) {
    // The size is 0 by 1, so there is no cell to draw.
    EXPECT_TRUE(drawOne(PopupKind::SoundWord, "", {10, 20}).empty());
    // The frame is 2 by 3 with no room inside, so the text row consists of the two side pieces
    // alone.
    auto cells = drawOne(PopupKind::GuardSpeech, "", {10, 20});
    const std::map<std::pair<int, int>, Drawn> expected = {
        {{10, 20}, {192, 0x0D}}, {{11, 20}, {217, 0x0D}}, {{10, 21}, {179, 0x0D}},
        {{11, 21}, {179, 0x0D}}, {{10, 22}, {218, 0x0D}}, {{11, 22}, {191, 0x0D}},
    };
    EXPECT_EQ(cells, expected);
}

TEST(Popups, LaterPopupsCoverEarlierOnes) {
    resetGameGlobals();
    addPopup(PopupKind::SignText, {0, 0}, "aaa");
    addPopup(PopupKind::SoundWord, {0, 0}, "Z");
    // The sign's text starts one cell inside its frame, at (11, 21), exactly where the sound word
    // is put. The word comes later in the list and has to win.
    popupList[0].placedAt = {10, 20};
    popupList[1].placedAt = {11, 21};
    drawPopups(wideView());
    EXPECT_EQ(at(decodeBatch(), 16 * 11, 16 * 21), (Drawn{'Z', 0x0B}));
}

TEST(Popups, FillCells) {
    // Zero and negative sizes in either direction draw nothing.
    const struct {
        int w, h;
        std::size_t cells;
    } cases[] = {{3, 2, 6}, {1, 1, 1}, {0, 5, 0}, {5, 0, 0}, {-2, 3, 0}, {3, -1, 0}};
    for (const auto& c : cases) {
        vertexBatch.clear();
        fillCells(wideView(), 4, 5, c.w, c.h, 0x1E, 'q');
        EXPECT_EQ(vertexBatch.size(), 8 * c.cells) << c.w << "x" << c.h;
        if (c.cells) {
            const Picture p = decodeBatch();
            EXPECT_EQ(at(p, 16 * 4, 16 * 5), (Drawn{'q', 0x1E}));
            // The corner opposite (4, 5). Together with the vertex count, this catches a swapped
            // width and height, which 3 by 2 would reveal.
            EXPECT_EQ(at(p, 16 * (4 + c.w - 1), 16 * (5 + c.h - 1)), (Drawn{'q', 0x1E}));
        }
    }
}

// ---- status line --------------------------------------------------------------------------

namespace {

// Clears the batch first, so each call yields only its own row. The batch stays filled afterwards,
// for tests that need the drawing order and not just the final picture.
Picture drawStatus(int w) {
    vertexBatch.clear();
    drawStatusLine(w, 768);
    return decodeBatch();
}

// The lock a test points the game at lives only as long as the test.
struct ForgetLock {
    // game outlives the test's local lock, and a later test would follow a dangling pointer. Doing
    // this in a destructor covers a test that leaves early on a failed assertion as well.
    ~ForgetLock() { game.lockBeingPicked = nullptr; }
};

}  // namespace

TEST(StatusLine, ClearsTheWholeRowIncludingAPartCell) {
    // cleared is the width divided by 16, rounded up: 1023 pixels need 64 columns, 1025 need 65
    // and 40 need 3.
    const struct { int w, cleared; } cases[] = {{1024, 64}, {1023, 64}, {1025, 65}, {40, 3}};
    for (const auto& c : cases) {
        openGround(10, 10, {1, 1});
        const Picture p = drawStatus(c.w);
        // The clear comes first, one black glyph 0 per column from the left.
        ASSERT_GE(vertexBatch.size(), 8u * c.cleared) << c.w;
        // Read from the batch and not from the picture, where gauges drawn later have replaced
        // many of the cleared cells.
        for (int i = 0; i < c.cleared; ++i) {
            const DrawnCell cell = readCell(&vertexBatch[8 * std::size_t(i)]);
            EXPECT_EQ(cell.x, 16 * i) << c.w;
            EXPECT_EQ(cell.y, 0) << c.w;
            EXPECT_EQ(cell.attribute, 0x00) << c.w;
            EXPECT_EQ(cell.glyph, 0) << c.w;
        }
        for (const auto& [pixel, cell] : p) {
            EXPECT_EQ(pixel.second, 0) << c.w;
            // A gauge may not reach past the cleared columns, or its old cells would not be wiped
            // by the next frame.
            EXPECT_LT(pixel.first, 16 * c.cleared) << c.w;
        }
    }
}

TEST(StatusLine, LifeMarks) {
    // Octal \3 is the heart for a life left and \7 the mark for one lost. The two always add up to
    // five, so life 2 gives two hearts and three marks.
    const struct {
        int life;
        const char* marks;
    } cases[] = {{5, "\3\3\3\3\3"}, {2, "\3\3\7\7\7"}, {0, "\7\7\7\7\7"}};
    for (const auto& c : cases) {
        openGround(10, 10, {1, 1});
        game.life = c.life;
        const Picture p = drawStatus(1024);
        EXPECT_EQ(statusText(p, 1, 4), "Life");
        EXPECT_EQ(statusAt(p, 1).attribute, 0x04);
        EXPECT_EQ(statusText(p, 6, 5), c.marks) << c.life;
        for (int j = 0; j < 5; ++j) EXPECT_EQ(statusAt(p, 6 + j).attribute, 0x04);
        // Column 11 keeps its cleared cell, which shows that no sixth mark was drawn.
        EXPECT_EQ(statusAt(p, 11), (Drawn{0, 0x00}));
    }
}

TEST(StatusLine, AirGauge) {
    // The number of full marks is one less than the breath, so breath 6 fills all five and breath
    // 1 fills none but still shows the gauge. The gauge disappears at breath 0 and on dry ground.
    const struct {
        int32_t terrain, breath;
        int full;  // -1: no gauge
    } cases[] = {
        {Terrain::Water, 6, 5},  {Terrain::Water, 3, 2},   {Terrain::Water, 1, 0},
        {Terrain::Water, 0, -1}, {Terrain::Ground, 6, -1},
    };
    for (const auto& c : cases) {
        openGround(10, 10, {1, 1});
        cellAt(1, 1).terrain = c.terrain;
        game.breath = c.breath;
        const Picture p = drawStatus(1024);  // 64 columns: "Air" at 15, marks at 19..23
        if (c.full < 0) {
            for (int x = 15; x < 24; ++x) EXPECT_EQ(statusAt(p, x), (Drawn{0, 0x00})) << c.breath << " " << x;
            continue;
        }
        EXPECT_EQ(statusText(p, 15, 3), "Air") << c.breath;
        EXPECT_EQ(statusAt(p, 15).attribute, 0x0B);
        for (int k = 0; k < 5; ++k) {
            const Drawn mark = k < c.full ? Drawn{10, 0x0B} : Drawn{7, 0x03};
            EXPECT_EQ(statusAt(p, 19 + k), mark) << "breath " << c.breath << " mark " << k;
        }
        EXPECT_EQ(statusAt(p, 24), (Drawn{0, 0x00}));
    }
}

TEST(StatusLine, LootEndsOneCellBeforeTheRightEdge) {
    // Loot is signed and the total unsigned, and the last case checks both: -3 keeps its sign, and
    // 4000000000 does not fit a signed 32-bit number.
    const struct {
        int w;
        int32_t loot;
        uint32_t total;
        const char* text;
    } cases[] = {
        {1024, 0, 90, "Loot 0/90"},  {1024, 90, 90, "Loot 90/90"},
        {1023, 7, 90, "Loot 7/90"},  {640, 123, 1000, "Loot 123/1000"},
        {500, 12, 90, "Loot 12/90"}, {496, -3, 4000000000u, "Loot -3/4000000000"},
    };
    for (const auto& c : cases) {
        openGround(10, 10, {1, 1});
        game.loot = c.loot;
        totalLoot = c.total;
        const Picture p = drawStatus(c.w);
        // Only whole columns count here, unlike in the clearing: 1023 pixels give 63, so the text
        // ends in column 61 and column 62 stays empty.
        const int columns = c.w / 16, n = int(std::strlen(c.text));
        EXPECT_EQ(statusAt(p, columns - 2), (Drawn{c.text[n - 1], 0x0E})) << c.text << " at " << c.w;
        EXPECT_EQ(statusAt(p, columns - 1).glyph, 0) << c.text << " at " << c.w;
        // In narrower windows the map share, drawn later, can cover the start of the text. At 496
        // pixels the 18 characters start at 31 - 18 - 1 = 12, the very column where "Map 0%"
        // starts, so only the last character is checked.
        if (c.w >= 640) {
            EXPECT_EQ(statusText(p, columns - n - 1, n), c.text) << c.w;
        }
    }
}

TEST(StatusLine, MapShareCentred) {
    openGround(7, 3, {1, 1});
    for (int i = 0; i < 10; ++i) map.cells[std::size_t(i)].seen = true;
    EXPECT_EQ(mapPercent(), 47);  // 10 of 21, rounded down
    const Picture p = drawStatus(1024);
    EXPECT_EQ(statusText(p, 28, 7), "Map 47%");  // (64 - 7) / 2
    EXPECT_EQ(statusAt(p, 28).attribute, 0x08);
}

namespace {

// Opens an empty key log for playback, so the status line shows its mark.
void startPlayback() {
    // Other builds may run this test at the same moment; each run writes a file of its own.
    const auto path = std::filesystem::temp_directory_path() /
                      ("dusklin_view_status_playback_" + std::to_string(std::random_device{}()) + ".log");
    const char header[keyLogHeaderSize] = {0, 0, 0, 0, 9, 0, 0, 0};  // version 0, seed 9
    // The stream is a temporary and closes at the end of this statement, so the header is in the
    // file before openPlayback reads it.
    std::ofstream(path, std::ios::binary).write(header, sizeof header);
    uint32_t seed = 0;
    // ASSERT macros need a function that returns void, so success is not reported by a return
    // value. The caller wraps the call in ASSERT_NO_FATAL_FAILURE, since a failure here ends only
    // this function.
    ASSERT_TRUE(openPlayback(path.string().c_str(), seed));
    ASSERT_EQ(seed, 9u);
    std::filesystem::remove(path);  // the open log is still read on this system
}

}  // namespace

TEST(StatusLine, LaterGaugesCoverEarlierOnesInNarrowWindows) {
    // One character per column: '.' an untouched cell, 'h' a heart, '~' a full air mark; the
    // attribute of each column as a hex digit. Drawn in the order Life, Air, Loot, Map, PLAYBACK.
    const struct {
        // At 320 pixels there are 20 columns: hearts start at 6, the map share at (20 - 6) / 2 = 7
        // and the loot at 20 - 8 - 1 = 11, so one heart and "ot 0/0" remain. At 512 the gap
        // between "Air" and its marks is not drawn, so a heart shows through in column 10.
        const char* name;
        int w;
        bool water, playback;
        uint32_t total;
        std::string glyphs, attributes;
    } cases[] = {
        {"map over loot", 320, false, false, 0, ".Life.hMap 0%ot 0/0.", "0444404888888EEEEEE0"},
        {"air over life, map over air", 512, true, false, 0, ".Life.hAirh~~Map 0%....Loot 0/0.",
         "0444404BBB4BB8888880000EEEEEEEE0"},
        {"loot over air", 448, true, false, 4000000000u, ".Life.AirhLMap 0%4000000000.",
         "044440BBB4E888888EEEEEEEEEE0"},
        {"playback mark", 1024, false, true, 0,
         ".Life.hhhhh" + std::string(18, '.') + "Map 0%....." + "PLAYBACK......." + "Loot 0/0.",
         "04444044444" + std::string(18, '0') + "88888800000" + "FFFFFFFF0000000" + "EEEEEEEE0"},
        {"playback over all", 320, false, true, 0, ".Life.hMap 0PLAYBACK", "044440488888FFFFFFFF"},
    };
    for (const auto& c : cases) {
        openGround(10, 10, {1, 1});
        if (c.water) cellAt(1, 1).terrain = Terrain::Water;
        game.breath = 6;
        totalLoot = c.total;
        if (c.playback) {
            ASSERT_NO_FATAL_FAILURE(startPlayback()) << c.name;
        }
        const Picture p = drawStatus(c.w);
        // Closed before the first check that can end the test, so that playback does not stay on
        // for whatever runs next.
        closeKeyLogs();
        const int columns = c.w / 16;
        // Guards the table itself: a row of the wrong length would shift the expectations or be
        // read past its end.
        ASSERT_EQ(int(c.glyphs.size()), columns) << c.name;
        ASSERT_EQ(int(c.attributes.size()), columns) << c.name;
        for (int x = 0; x < columns; ++x) {
            const char g = c.glyphs[std::size_t(x)];
            // A '.' is a cleared cell with glyph 0, whereas a blank in the row is a space
            // belonging to a drawn text, glyph 32.
            const int glyph = g == '.' ? 0 : g == 'h' ? 3 : g == '~' ? 10 : g;
            const int attribute = std::stoi(std::string(1, c.attributes[std::size_t(x)]), nullptr, 16);
            EXPECT_EQ(statusAt(p, x), (Drawn{glyph, attribute})) << c.name << ", column " << x;
        }
    }
}

TEST(StatusLine, MapPercent) {
    openGround(98, 43, {1, 1});
    EXPECT_EQ(mapPercent(), 0);
    for (Cell& cell : map.cells) cell.seen = true;
    EXPECT_EQ(mapPercent(), 100);
    cellAt(97, 42).seen = false;
    // 4213 of 4214 squares is 99.98 percent. Rounding down keeps 100 for a map seen completely.
    EXPECT_EQ(mapPercent(), 99);
    // A map without squares must give 0 and not divide by zero.
    resize(0, 0);  // before the first game
    EXPECT_EQ(mapPercent(), 0);
}

TEST(StatusLine, LockPrompt) {
    // The values count from 0 and show one higher, so {2, 0, 1} is entered as 3, 1, 2. The length
    // also sets the range "1-3" in the prompt.
    Combination combination{{2, 0, 1}};
    const Lock lock{{0, 0}, {0, 1}, &combination};
    // Declared after the lock and therefore destroyed before it, so game's pointer is cleared
    // while the lock still exists.
    const ForgetLock forget;
    for (int progress = 0; progress <= 3; ++progress) {
        openGround(10, 10, {1, 1});
        game.lockBeingPicked = &lock;
        game.pickProgress = progress;
        const Picture p = drawStatus(1024);
        const std::string prompt = "Pick lock by pressing 1-3 (Esc to cancel):";
        EXPECT_EQ(statusText(p, 1, int(prompt.size())), prompt);
        EXPECT_EQ(statusAt(p, 1).attribute, 0x07);
        // Entered in the order 3, 1, 2, each at the column of its own value.
        const int column[3] = {48, 44, 46};
        const char glyph[3] = {'3', '1', '2'};
        // The prompt fills columns 1 to 42 and the digits start at 44, two columns for each value,
        // so value 2 is at 48. A digit turns 0x0A once entered: at progress 2 the 3 and the 1 are
        // lit and the 2 is still 0x08.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(statusAt(p, column[i]), (Drawn{glyph[i], i < progress ? 0x0A : 0x08}))
                << "progress " << progress << " digit " << i;
        for (int x : {45, 47, 49}) EXPECT_EQ(statusAt(p, x), (Drawn{0, 0x00}));
        // Column 62 is where the loot total would end.
        EXPECT_EQ(statusAt(p, 62).glyph, 0);  // no gauges
    }
}

TEST(StatusLine, MessageTakesPrecedence) {
    Combination combination{{0, 1, 2, 3}};
    const Lock lock{{0, 0}, {0, 1}, &combination};
    const ForgetLock forget;
    // A shown message beats the lock prompt, and the prompt beats the gauges. With messages off
    // the text is skipped although it is set, so the line falls back to the prompt or the gauges.
    const struct {
        bool picking, shown;
        const char* expectedAtOne;
    } cases[] = {
        {true, true, "Door"},
        {true, false, "Pick"},
        {false, true, "Door"},
        {false, false, "Life"},
    };
    for (const auto& c : cases) {
        openGround(10, 10, {1, 1});
        game.lockBeingPicked = c.picking ? &lock : nullptr;
        showMessages = c.shown;
        setStatusMessage("Door opened.");
        const Picture p = drawStatus(1024);
        EXPECT_EQ(statusText(p, 1, 4), c.expectedAtOne) << c.picking << c.shown;
        if (c.expectedAtOne[0] == 'D') {
            EXPECT_EQ(statusText(p, 1, 12), "Door opened.");
            EXPECT_EQ(statusAt(p, 1).attribute, 0x07);
            EXPECT_EQ(statusAt(p, 44), (Drawn{0, 0x00}));  // no lock digits
            EXPECT_EQ(statusAt(p, 62), (Drawn{0, 0x00}));  // no loot
        }
    }
}

// Rows are steps up, level and down; columns left, none and right. Only the signs count.
TEST(StatusLine, PromptNamesTheStepInTheLastKeyFamily) {
    const struct {
        Point step;
        const char *numpad, *letter;
    } cases[] = {
        {{-1, 1}, "Home", "7"}, {{0, 1}, "Up", "8"},    {{1, 1}, "PgUp", "9"},  {{-1, 0}, "Left", "U"},
        {{0, 0}, "5", "I"},     {{1, 0}, "Right", "O"}, {{-1, -1}, "End", "J"}, {{0, -1}, "Down", "K"},
        {{1, -1}, "PgDn", "L"}, {{-5, 7}, "Home", "7"}, {{3, -2}, "PgDn", "L"},
    };
    for (const auto& c : cases) {
        // The names must follow the flag alone, so each step is tried in both families. The last
        // two steps, such as (-5, 7), have to give the same key as (-1, 1).
        for (bool numpad : {true, false}) {
            openGround(10, 10, {1, 1});
            useNumpadNames = numpad;
            // Put there so that the empty list below proves that setting a prompt removes old
            // popups.
            addPopup(PopupKind::SoundWord, {1, 1}, "Creak");
            setActionPrompt(c.step.x, c.step.y, "open the door");
            const std::string key = numpad ? c.numpad : c.letter;
            EXPECT_EQ(statusMessage, "Press Ctrl+" + key + " to open the door.")
                << c.step.x << ", " << c.step.y << (numpad ? " numpad" : " letters");
            EXPECT_TRUE(popupList.empty());
        }
    }
}

// ---- screens ------------------------------------------------------------------------------

TEST(Screens, HelpReplacesMessageAndPopups) {
    openGround(10, 10, {1, 1});
    // Messages start switched off because showHelp has to turn them on, or the help would be in
    // the list without being drawn.
    showMessages = false;
    setStatusMessage("something");
    addPopup(PopupKind::SoundWord, {1, 1}, "Creak");
    showHelp();
    EXPECT_TRUE(showMessages);
    EXPECT_EQ(statusMessage, "");
    ASSERT_EQ(popupList.size(), 1u);
    EXPECT_EQ(popupList[0].kind, PopupKind::FullScreen);
    EXPECT_EQ(popupList[0].anchor, (Point{0, 0}));
    EXPECT_EQ(popupList[0].size, (Point{45, 15}));
}

TEST(Screens, KnockoutAndEnding) {
    // Lambdas without captures convert to plain function pointers, which lets the endings with
    // their argument sit beside showKnockoutScreen. An unseen player's ending is two rows higher
    // for its extra lines. The width is the 50 characters of the first line plus the frame.
    const struct {
        void (*show)();
        Point size;
        const char* firstLine;
    } cases[] = {
        {showKnockoutScreen, {26, 7}, "Unconsciousness prevails"},
        {[] { showEndingScreen(false); }, {52, 11}, "The ship weighed anchor at dawn, taking me with it"},
        {[] { showEndingScreen(true); }, {52, 9}, "The ship weighed anchor at dawn, taking me with it"},
    };
    for (const auto& c : cases) {
        resetGameGlobals();
        addPopup(PopupKind::SoundWord, {1, 1}, "x");
        c.show();
        // Taken from the back because an ending is added behind the popups already there, so index
        // 0 may still be the sound word.
        const Popup& screen = popupList.back();
        EXPECT_EQ(screen.kind, PopupKind::FullScreen);
        EXPECT_EQ(screen.size, c.size) << c.firstLine;
        EXPECT_EQ(screen.text.substr(0, screen.text.find('\n')), c.firstLine);
    }
    // The knock-out clears what was said before; the ending comes after its action cleared them.
    clearPopups();
    addPopup(PopupKind::SoundWord, {1, 1}, "x");
    showKnockoutScreen();
    EXPECT_EQ(popupList.size(), 1u);
}

TEST(Screens, EndingMentionsTheGhostOnlyWhenUnseen) {
    for (bool spotted : {false, true}) {
        resetGameGlobals();
        showEndingScreen(spotted);
        const std::string& text = popupList.back().text;
        // The newlines on both sides make the search match the sentence only as a whole line.
        EXPECT_EQ(text.find("\nGhost: No one got a good look at you!\n") != std::string::npos, !spotted);
        // The text after the last newline has to be the key hint, which also rules out a trailing
        // newline that would add an empty row to the box.
        EXPECT_EQ(text.substr(text.rfind('\n') + 1), " Press Esc to exit or Ctrl+N to start a new game.");
    }
}

TEST(Screens, HelpLayout) {
    const std::string text = helpText;
    std::vector<std::string> lines;
    std::size_t from = 0;
    for (std::size_t nl; (nl = text.find('\n', from)) != std::string::npos; from = nl + 1)
        lines.push_back(text.substr(from, nl - from));
    // The loop stops at the last newline, so the line after it is added here. The 13 lines and two
    // frame rows give the height of 15 expected for the help popup.
    lines.push_back(text.substr(from));
    ASSERT_EQ(lines.size(), 13u);
    // Centred in the 43 columns inside the frame: (43 - 7) / 2 = 18.
    EXPECT_EQ(lines[0], std::string(18, ' ') + "Dusklin");
    EXPECT_EQ(lines[1].find_first_not_of(' '), 15u);
    EXPECT_EQ(lines[2].find_first_not_of(' '), 16u);
    // A line longer than 43 would widen the box beyond 45 and push the centred lines off the
    // middle.
    EXPECT_LE(lines[1].size(), 43u);
    EXPECT_LE(lines[2].size(), 43u);
    EXPECT_EQ(lines[3], "");
    // At 43 characters this line fills the width on its own.
    EXPECT_EQ(lines[5], "Speak to the ship captain when you're done.");
    EXPECT_EQ(lines[12], "    Help      F1");
}

/*
 * Tests the live game state for contradictions and returns a readable message for each one it
 * finds, so an empty list means that none of the tests failed. The state comes from globals such
 * as game, guardList, popupList and vertexBatch, while InvariantInput brings the window size and
 * the playback counts. The checks append to one shared vector and do not stop each other, so a
 * single call can report several breaches. The status line is tested by really drawing it into
 * vertexBatch and then cutting the batch back to its former length.
 */
#include "tests/invariants.h"

#include <cstdio>

#include "characters/characters_local.h"
#include "console/cells.h"
#include "game/keylog.h"
#include "game/state.h"
#include "view/view.h"
#include "world/map.h"
#include "world/population.h"
#include "world/terrain.h"

namespace {

std::string text(Point p) {
    std::string s = "(";
    return s.append(std::to_string(p.x)).append(", ").append(std::to_string(p.y)).append(")");
}

struct Box {
    Point low, high;  // high exclusive
};

// Both ends are exclusive, so a box may touch the end: one of width 5 at x = 3 has high.x = 8 and
// still fits when end.x is 8.
bool inside(const Box& box, Point lowest, Point end) {
    return box.low.x >= lowest.x && box.low.y >= lowest.y && box.high.x <= end.x && box.high.y <= end.y;
}

// Whether any of the corners the placement tries puts the whole box inside; then the one it
// picked must be inside too, as it keeps the fewest cells outside.
bool someCandidateFits(const Popup& popup, Point lowest, Point end) {
    const Point a = popup.anchor, s = popup.size;
    auto fits = [&](Point corner) { return inside({corner, {corner.x + s.x, corner.y + s.y}}, lowest, end); };
    // Slides the box along the two rows bordering the anchor, keeping the anchor's column covered.
    // With anchor (10, 5) and size (4, 3), the corners have x from 10 down to 7 and y of 6 or 2.
    for (int i = 0; i < s.x; ++i)
        if (fits({a.x - i, a.y + 1}) || fits({a.x - i, a.y - s.y})) return true;
    // The same to the left and right of the anchor, keeping its row covered: in that example x is
    // 6 or 11 and y runs from 5 down to 3. No candidate covers the anchor itself.
    for (int k = 0; k < s.y; ++k)
        if (fits({a.x - s.x, a.y - k}) || fits({a.x + 1, a.y - k})) return true;
    return false;
}

void checkPopups(const InvariantInput& input, std::vector<std::string>& broken) {
    // The glyph chart replaces the whole picture: no popup is placed or drawn under it.
    if (showCharacterChart) return;
    const MapCamera camera = placeCamera(input.width, input.height);
    for (const Popup& popup : popupList) {
        const Box box{popup.placedAt, {popup.placedAt.x + popup.size.x, popup.placedAt.y + popup.size.y}};
        if (inside(box, camera.lowest, camera.end)) continue;
        // Sticking out is a breach only if it was avoidable, so a popup too large for the window
        // is not reported. A full-screen popup is judged by its size alone, since its anchor does
        // not limit where it may go.
        const bool couldFit = popup.kind == PopupKind::FullScreen
                                  ? popup.size.x <= camera.end.x - camera.lowest.x &&
                                        popup.size.y <= camera.end.y - camera.lowest.y
                                  : someCandidateFits(popup, camera.lowest, camera.end);
        if (couldFit)
            broken.push_back("popup \"" + popup.text.substr(0, 20) + "\" at " + text(popup.placedAt) +
                             " size " + text(popup.size) + " sticks out of the window cells " +
                             text(camera.lowest) + " to " + text(camera.end));
    }
}

void checkStatusLine(const InvariantInput& input, std::vector<std::string>& broken) {
    if (statusMessage.find('\n') != std::string::npos)
        broken.push_back("the status message has a line break: \"" + statusMessage + "\"");
    // Drawn after the frame's own cells and taken off again, so the batch is left as it was.
    const std::size_t frameEnd = vertexBatch.size();
    drawStatusLine(input.width, input.height);
    // A cell takes eight consecutive elements of the batch. Testing i + 8 against the size keeps
    // readCell from starting on an incomplete cell at the end.
    for (std::size_t i = frameEnd; i + 8 <= vertexBatch.size(); i += 8) {
        const DrawnCell cell = readCell(&vertexBatch[i]);
        if (cell.y != 0) {
            broken.push_back("the status line draws a cell at pixel row " + std::to_string(cell.y));
            // One stray cell is enough; a wrapped line would otherwise add a message for each of
            // its cells.
            break;
        }
    }
    vertexBatch.erase(vertexBatch.begin() + std::ptrdiff_t(frameEnd), vertexBatch.end());
}

// Relies on the order of the terrain numbers: everything from Wall up to, but not including,
// Grille counts as wall. A terrain inserted between them becomes a wall here too.
bool isWall(int32_t terrain) { return terrain >= Terrain::Wall && terrain < Terrain::Grille; }
bool isGrille(int32_t terrain) { return terrain == Terrain::Grille || terrain == Terrain::Grille + 1; }

// Walls, grilles and fixtures hold no one; water holds only the player. Openings may be shut on
// whoever stands in them.
const char* forbiddenGround(int32_t terrain, bool player) {
    // Must come first, so that terrainType below is only asked about numbers from 0 to
    // terrainCount - 1.
    if (terrain < 0 || terrain >= terrainCount) return "an unknown terrain";
    if (isWall(terrain)) return "a wall";
    if (isGrille(terrain)) return "a grille";
    if (terrainType(terrain).fixture) return "a fixture";
    if (!player && terrain == Terrain::Water) return "water";
    return nullptr;
}

void checkStanding(const char* who, Point square, bool player, std::vector<std::string>& broken) {
    if (!inBounds(square)) {
        broken.push_back(std::string(who) + " stands off the map at " + text(square));
        // Leaves before cellAt is called with a square outside the map.
        return;
    }
    if (const char* ground = forbiddenGround(cellAt(square).terrain, player))
        broken.push_back(std::string(who) + " stands on " + ground + " at " + text(square));
}

void checkCharacters(std::vector<std::string>& broken) {
    if (map.width == 0) return;  // before the first game
    checkStanding("the player", game.player, true, broken);
    for (std::size_t i = 0; i < guardList.size(); ++i) {
        const std::string name = "guard " + std::to_string(i);
        checkStanding(name.c_str(), guardList[i].position, false, broken);
        // Starting at i + 1 reports each pair once and never compares a guard with itself. Three
        // guards on one square give three messages: 0 with 1, 0 with 2 and 1 with 2.
        for (std::size_t j = i + 1; j < guardList.size(); ++j)
            if (guardList[j].position == guardList[i].position)
                broken.push_back(name + " and guard " + std::to_string(j) + " share " +
                                 text(guardList[i].position));
        for (const Captain& captain : captainList)
            if (captain.position == guardList[i].position)
                broken.push_back(name + " and the Captain share " + text(captain.position));
    }
    // Captains are compared only with each other here, as the guard loop has already paired them
    // with the guards.
    for (std::size_t i = 0; i < captainList.size(); ++i) {
        checkStanding("the Captain", captainList[i].position, false, broken);
        for (std::size_t j = i + 1; j < captainList.size(); ++j)
            if (captainList[j].position == captainList[i].position)
                broken.push_back("two Captains share " + text(captainList[i].position));
    }
    for (const Phantom& phantom : phantomList) checkStanding("the Phantom", phantom.position, false, broken);
}

void checkLifeAndLoot(std::vector<std::string>& broken) {
    if (game.life < 0 || game.life > game.maxLife)
        broken.push_back("life " + std::to_string(game.life) + " outside 0.." + std::to_string(game.maxLife));
    // Gold only moves from the piles to the player, so the two together are the level's total.
    int64_t left = 0;
    for (const Loot& pile : lootList) left += pile.value;
    // The negative test has to come before the cast: as uint32_t, -1 would turn into 4294967295.
    if (game.loot < 0 || uint32_t(game.loot) > totalLoot)
        broken.push_back("loot " + std::to_string(game.loot) + " outside 0.." + std::to_string(totalLoot));
    // The sum is made in 64 bits, so it cannot wrap round to a matching total. With a total of 100
    // and piles worth 30, a loot of 70 passes, while 80 makes 110 and is reported.
    if (game.loot + left != int64_t(totalLoot))
        broken.push_back("loot " + std::to_string(game.loot) + " and piles left " + std::to_string(left) +
                         " do not make the total " + std::to_string(totalLoot));
}

}  // namespace

std::vector<std::string> brokenInvariants(const InvariantInput& input) {
    std::vector<std::string> broken;
    checkLifeAndLoot(broken);
    checkCharacters(broken);
    checkPopups(input, broken);
    checkStatusLine(input, broken);
    // Rests on each press using up at least one record byte. With 40 record bytes, playback may
    // still be on after 40 presses, but at 41 it is reported.
    if (input.playback && isPlayingBack() && input.pressesSincePlaybackBegan > input.logRecordBytes)
        broken.push_back("playback still on after " + std::to_string(input.pressesSincePlaybackBegan) +
                         " presses of a log of " + std::to_string(input.logRecordBytes) + " record bytes");
    return broken;
}

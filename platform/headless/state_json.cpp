/*
 * Collects the live game state and the painted frame into one ordered JSON object and lays it out
 * as text. describeState reads the game's globals directly, so it must run while they still hold
 * the state to report; only the status line comes from the frame, where statusLineOf reads the
 * glyphs back from the vertices. Game strings pass through gameText before they enter the JSON.
 * formatState then hands the object to emit, which decides what gets a line of its own.
 */
#include "platform/headless/state_json.h"

#include <map>

#include "game/keylog.h"
#include "game/state.h"
#include "view/view.h"
#include "world/map.h"
#include "world/population.h"

Json pointJson(Point p) { return Json::array({p.x, p.y}); }

// The JSON library's dump() throws on invalid UTF-8 by default, so raw bytes from 0x80 up cannot
// go in as they are.
std::string gameText(const std::string& bytes) {
    std::string utf8;
    for (char c : bytes) {
        // char may be signed; without the cast a high byte would be negative and the shift below
        // would give wrong bits.
        const unsigned char b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            utf8 += char(b);
        } else {
            // Two bytes are enough for any value up to 0xFF: 0xDB becomes 0xC3 0x9B.
            utf8 += char(0xC0 | (b >> 6));
            utf8 += char(0x80 | (b & 0x3F));
        }
    }
    return utf8;
}

static const char* popupKindName(PopupKind kind) {
    switch (kind) {
        case PopupKind::SignText:
            return "SignText";
        case PopupKind::NoteText:
            return "NoteText";
        case PopupKind::SoundWord:
            return "SoundWord";
        case PopupKind::GuardSpeech:
            return "GuardSpeech";
        case PopupKind::CaptainSpeech:
            return "CaptainSpeech";
        case PopupKind::FullScreen:
            return "FullScreen";
    }
    return "?";
}

// A cell is two quads of four vertices, background first; the foreground quad's first vertex
// sits at the cell's lower-left corner with the glyph's lower-left texture corner.
std::string statusLineOf(const Frame& frame) {
    // cellsPerCell counts vertices, two quads of four. The column count rounds up, so a partly
    // visible last column is included: width 100 gives 7.
    const int cellsPerCell = 8, columns = (frame.width + 15) / 16;
    std::map<int, int> glyphs;
    for (std::size_t i = 0; i + cellsPerCell <= frame.vertices.size(); i += cellsPerCell) {
        const DrawnCell cell = readCell(&frame.vertices[i]);
        // Keeps only cells on the bottom row that sit on the 16 pixel grid. The test for negative
        // x is needed because -16 % 16 is also 0.
        if (cell.y != 0 || cell.x < 0 || cell.x % 16 != 0 || cell.x / 16 >= columns) continue;
        // A cell drawn later at the same place replaces the earlier one, as it does on the screen.
        glyphs[cell.x / 16] = cell.glyph;
    }
    std::string bytes;
    for (int column = 0; column < columns; ++column) {
        const auto found = glyphs.find(column);
        // A column where nothing was drawn becomes a space, so a character's position in the text
        // is its column.
        bytes += found == glyphs.end() ? ' ' : char(found->second);
    }
    return gameText(bytes);
}

static Json mapJson() {
    Json terrain = Json::array(), lit = Json::array(), visible = Json::array(), seen = Json::array();
    static const char hex[] = "0123456789abcdef";
    // Rows run from the highest y to 0, so the first string of each list is row map.height - 1.
    for (int32_t y = map.height - 1; y >= 0; --y) {
        std::string t, l, v, s;
        for (int32_t x = 0; x < map.width; ++x) {
            const Cell& cell = cellAt(x, y);
            // Terrain takes two hex digits per cell, high digit first, so cell x starts at
            // character 2 * x; in the other three lists it is character x.
            t += hex[(cell.terrain >> 4) & 15];
            t += hex[cell.terrain & 15];
            l += cell.lit ? '1' : '0';
            v += cell.visible ? '1' : '0';
            s += cell.seen ? '1' : '0';
        }
        terrain.push_back(t);
        lit.push_back(l);
        visible.push_back(v);
        seen.push_back(s);
    }
    Json m;
    m["width"] = map.width;
    m["height"] = map.height;
    m["terrain"] = terrain;
    m["lit"] = lit;
    m["visible"] = visible;
    m["seen"] = seen;
    return m;
}

Json describeState(const Frame& frame) {
    Json s;
    s["seed"] = currentSeed;
    s["player"] = pointJson(game.player);
    s["lastMove"] = pointJson(game.lastMove);
    s["life"] = game.life;
    s["maxLife"] = game.maxLife;
    s["loot"] = game.loot;
    s["totalLoot"] = totalLoot;
    s["breath"] = game.breath;
    s["madeNoise"] = game.madeNoise;
    s["spotted"] = game.spotted;
    s["gameOver"] = game.gameOver;
    s["allLit"] = game.allLit;
    s["visibleOnly"] = game.visibleOnly;
    s["showAll"] = game.showAll;
    s["showMessages"] = showMessages;
    s["playback"] = isPlayingBack();
    // The key is written even when no lock is being picked, with null as its value.
    s["lockBeingPicked"] = game.lockBeingPicked ? pointJson(game.lockBeingPicked->position) : Json(nullptr);
    s["pickProgress"] = game.pickProgress;
    s["pickAttempts"] = game.pickAttempts;
    s["statusMessage"] = gameText(statusMessage);
    s["statusLine"] = statusLineOf(frame);
    Json popups = Json::array();
    for (const Popup& p : popupList) {
        Json j;
        j["kind"] = popupKindName(p.kind);
        j["anchor"] = pointJson(p.anchor);
        j["size"] = pointJson(p.size);
        j["text"] = gameText(p.text);
        j["placedAt"] = pointJson(p.placedAt);
        popups.push_back(j);
    }
    s["popups"] = popups;
    Json piles = Json::array();
    for (const Loot& l : lootList) piles.push_back({{"position", pointJson(l.position)}, {"value", l.value}});
    s["lootPiles"] = piles;
    describeCharacters(s);
    s["map"] = mapJson();
    return s;
}

// Lets emit keep a point such as [3,5] on one line. An empty array would pass too, but emit tests
// for that first.
static bool allNumbers(const Json& array) {
    for (const Json& element : array)
        if (!element.is_number()) return false;
    return true;
}

// Objects are opened over several lines at depths 0 and 1 only, which covers the state itself and
// its map; deeper ones are dumped on one line. An array that holds anything but numbers gets a
// line per element. The map's terrain is reached at depth 2, so its rows are indented by 6 spaces
// and its closing bracket by 4.
static void emit(std::string& out, const Json& value, int depth) {
    const std::string indent(std::size_t(2 * (depth + 1)), ' '), closing(std::size_t(2 * depth), ' ');
    if (value.is_object() && !value.empty() && depth < 2) {
        out += "{\n";
        bool first = true;
        for (const auto& item : value.items()) {
            if (!first) out += ",\n";
            first = false;
            out += indent + Json(item.key()).dump() + ": ";
            emit(out, item.value(), depth + 1);
        }
        out += "\n" + closing + "}";
    } else if (value.is_array() && !value.empty() && !allNumbers(value)) {
        out += "[\n";
        for (std::size_t i = 0; i < value.size(); ++i)
            out += indent + value[i].dump() + (i + 1 < value.size() ? ",\n" : "\n");
        out += closing + "]";
    } else {
        // Plain values, number arrays and empty containers end here, as do objects at depth 2 or
        // more.
        out += value.dump();
    }
}

std::string formatState(const Json& state) {
    std::string out;
    emit(out, state, 0);
    return out + "\n";
}

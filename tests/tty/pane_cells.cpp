// Compares a tmux pane (capture-pane -p -e -N) with the headless program's --cells, cell by cell:
// each cell's character and colours as dusklin-tty would have drawn them.
//
//   pane_cells CAPTURE CELLS.json STATE.json MODE utf8|ascii
//
// STATE.json is the headless state of the same picture, which tells whether dusklin-tty writes its
// help hint over the status line. MODE is a colour mode as DUSKLIN_COLOURS names it. Exit 0 when they match,
// 1 with the first differences on standard error, 2 when an input cannot be read.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "platform/common/cell_grid.h"
#include "platform/tty/colours.h"
#include "platform/tty/overlays.h"
#include "platform/tty/terminal.h"
#include "view/view.h"

// A colour as tmux reports it: the default, an index, or 24-bit.
struct SeenColour {
    enum Kind { Default, Index, Rgb } kind = Default;
    int value = 0;
    bool operator==(const SeenColour&) const = default;
};

struct SeenCell {
    char32_t character = U' ';
    SeenColour fg, bg;
    bool bold = false;
};

static std::string describe(const SeenColour& c) {
    char text[32];
    if (c.kind == SeenColour::Default) return "default";
    if (c.kind == SeenColour::Index)
        std::snprintf(text, sizeof text, "index %d", c.value);
    else
        std::snprintf(text, sizeof text, "#%06x", c.value);
    return text;
}

// The extended colour after 38 or 48, from the parameters at i; moves i past it.
static SeenColour extendedColour(const std::vector<int>& p, std::size_t& i) {
    SeenColour c;
    if (i + 2 < p.size() + 1 && i + 1 < p.size() && p[i + 1] == 5 && i + 2 < p.size()) {
        c = {SeenColour::Index, p[i + 2]};
        i += 2;
    } else if (i + 1 < p.size() && p[i + 1] == 2 && i + 4 < p.size()) {
        c = {SeenColour::Rgb, p[i + 2] << 16 | p[i + 3] << 8 | p[i + 4]};
        i += 4;
    }
    return c;
}

static void applySgr(const std::string& parameters, SeenCell& state) {
    std::vector<int> p;
    std::string number;
    for (char ch : parameters + ";") {
        if (ch == ';' || ch == ':') {
            p.push_back(number.empty() ? 0 : std::stoi(number));
            number.clear();
        } else {
            number += ch;
        }
    }
    for (std::size_t i = 0; i < p.size(); ++i) {
        const int v = p[i];
        if (v == 0)
            state.fg = state.bg = {}, state.bold = false;
        else if (v == 1)
            state.bold = true;
        else if (v == 22)
            state.bold = false;
        else if (v >= 30 && v <= 37)
            state.fg = {SeenColour::Index, v - 30};
        else if (v >= 90 && v <= 97)
            state.fg = {SeenColour::Index, v - 90 + 8};
        else if (v >= 40 && v <= 47)
            state.bg = {SeenColour::Index, v - 40};
        else if (v >= 100 && v <= 107)
            state.bg = {SeenColour::Index, v - 100 + 8};
        else if (v == 39)
            state.fg = {};
        else if (v == 49)
            state.bg = {};
        else if (v == 38)
            state.fg = extendedColour(p, i);
        else if (v == 48)
            state.bg = extendedColour(p, i);
    }
}

static std::vector<std::vector<SeenCell>> readPane(const std::string& text) {
    std::vector<std::vector<SeenCell>> rows(1);
    SeenCell state;
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char b = static_cast<unsigned char>(text[i]);
        if (b == '\n') {
            rows.emplace_back();
            ++i;
        } else if (b == 0x1B && i + 1 < text.size() && text[i + 1] == '[') {
            std::size_t end = i + 2;
            while (end < text.size() && !(text[end] >= 0x40 && text[end] <= 0x7E)) ++end;
            if (end < text.size() && text[end] == 'm') applySgr(text.substr(i + 2, end - i - 2), state);
            i = end + 1;
        } else {
            // UTF-8, every character one cell wide.
            int length = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
            char32_t c = length == 1 ? b : b & (0x3F >> (length - 1));
            for (int k = 1; k < length && i + std::size_t(k) < text.size(); ++k)
                c = c << 6 | (static_cast<unsigned char>(text[i + std::size_t(k)]) & 0x3F);
            SeenCell cell = state;
            cell.character = c;
            rows.back().push_back(cell);
            i += std::size_t(length);
        }
    }
    return rows;
}

// The colour dusklin-tty asks for, as tmux reports it back.
static SeenColour expectedColour(ColourMode mode, int paletteIndex, bool foreground) {
    const int n = terminalColour(mode, paletteIndex, foreground).number;
    if (mode == ColourMode::Direct && n >= 8) return {SeenColour::Rgb, n};
    return {SeenColour::Index, n};
}

static std::string utf8(char32_t c) {
    std::string s;
    if (c < 0x80)
        s += char(c);
    else if (c < 0x800)
        s += char(0xC0 | (c >> 6)), s += char(0x80 | (c & 0x3F));
    else
        s += char(0xE0 | (c >> 12)), s += char(0x80 | ((c >> 6) & 0x3F)), s += char(0x80 | (c & 0x3F));
    return s;
}

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fputs("usage: pane_cells CAPTURE CELLS.json STATE.json MODE utf8|ascii\n", stderr);
        return 2;
    }
    std::ifstream paneFile(argv[1], std::ios::binary), cellsFile(argv[2]), stateFile(argv[3]);
    const auto mode = parseColourMode(argv[4]);
    if (!paneFile || !cellsFile || !stateFile || !mode) {
        std::fputs("pane_cells: cannot read the inputs\n", stderr);
        return 2;
    }
    const bool isUtf8 = std::string(argv[5]) == "utf8";
    std::stringstream pane;
    pane << paneFile.rdbuf();
    const auto seen = readPane(pane.str());
    nlohmann::json cells, state;
    try {
        cells = nlohmann::json::parse(cellsFile);
        state = nlohmann::json::parse(stateFile);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "pane_cells: %s\n", e.what());
        return 2;
    }
    CellGrid grid;
    grid.columns = cells["columns"];
    grid.rows = cells["rows"];
    for (const auto& row : cells["cells"])
        for (const auto& c : row)
            grid.cells.push_back({uint8_t(int(c[0])), uint8_t(int(c[1]) | int(c[2]) << 4)});
    bool helpPopup = false;
    for (const auto& popup : state["popups"])
        if (popup["kind"] == "FullScreen" && popup["text"] == helpText) helpPopup = true;
    if (helpHintShown(state["showMessages"], state["playback"], helpPopup))
        overlayStatusLine(grid, helpHintText());
    const int columns = grid.columns, rows = grid.rows;
    int differences = 0;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const GridCell cell = grid.at(column, row);
            const int f = cell.attribute & 15, b = cell.attribute >> 4;
            const char32_t character = cellCharacter(cell, isUtf8);
            const SeenColour fg = expectedColour(*mode, f, true), bg = expectedColour(*mode, b, false);
            const bool bold = terminalColour(*mode, f, true).bold;
            // tmux leaves out what a line ends in when it was cleared: blank in the default colours.
            const bool there =
                std::size_t(row) < seen.size() && std::size_t(column) < seen[std::size_t(row)].size();
            const SeenCell got = there ? seen[std::size_t(row)][std::size_t(column)] : SeenCell{};
            bool same = got.character == character;
            if (character == U' ') {
                // A blank shows only its paper; a cleared one is the terminal's default, black.
                same = same && (got.bg == bg || (got.bg.kind == SeenColour::Default && b == 0));
            } else {
                same = same && got.fg == fg && got.bg == bg && got.bold == bold;
            }
            if (!same && ++differences <= 10)
                std::fprintf(
                    stderr,
                    "row %d column %d: expected '%s' %s on %s%s (glyph %d), the pane has '%s' %s on %s%s\n",
                    row, column, utf8(character).c_str(), describe(fg).c_str(), describe(bg).c_str(),
                    bold ? " bold" : "", int(cell.glyph), utf8(got.character).c_str(),
                    describe(got.fg).c_str(), describe(got.bg).c_str(), got.bold ? " bold" : "");
        }
    }
    if (differences) {
        std::fprintf(stderr, "%d of %d cells differ\n", differences, rows * columns);
        return 1;
    }
    return 0;
}

#include "actions/actions.h"
#include "sight/sight.h"
#include "world/map.h"
#include "world/population.h"
#include "world/terrain.h"

// Closed and open (or unlit and lit) forms are neighbouring ids, the even one first.
static int32_t partner(int32_t id) { return id % 2 == 0 ? id + 1 : id - 1; }

void toggleSquare(Point square) {
    if (inBounds(square)) {
        const int32_t id = cellAt(square).terrain;
        if (id >= Terrain::PortcullisClosed && id <= Terrain::LampLit) {
            cellAt(square).terrain = partner(id);
        } else if (id == Terrain::SwitchOff || id == Terrain::SwitchOn) {
            if (Switch* s = findSwitch(square)) flipSwitch(*s);
        }
    }
    // Light must be current whenever anyone looks, and only toggling changes terrain in play.
    relight();
}

void flipSwitch(Switch& s) {
    s.on = !s.on;
    if (inBounds(s.position)) cellAt(s.position).terrain = Terrain::SwitchOff + (s.on ? 1 : 0);
    for (Point p : s.controlledSquares) {
        if (!inBounds(p)) continue;
        int32_t& id = cellAt(p).terrain;
        // Levers work doors, windows, portcullises and lamps; a torch on a lever stays as it is.
        const bool opening = id >= Terrain::PortcullisClosed && id <= lastOpening;
        const bool lamp = id == Terrain::LampUnlit || id == Terrain::LampLit;
        if (opening || lamp) id = partner(id);
    }
}

#include "actions/actions.h"
#include "game/run_notes.h"
#include "sight/sight.h"
#include "world/map.h"
#include "world/population.h"
#include "world/terrain.h"

void toggleSquare(Point square) {
    if (inBounds(square)) {
        const int32_t id = cellAt(square).terrain;
        if (hasPartner(id)) {
            cellAt(square).terrain = partner(id);
            noteToggled(square);
        } else if (id == Terrain::SwitchOff || id == Terrain::SwitchOn) {
            if (Switch* s = findSwitch(square)) {
                flipSwitch(*s);
                noteToggled(square);
            }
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
        if (isOpening(id) || isLamp(id)) id = partner(id);
    }
}

#include "actions/actions.h"
#include "characters/characters.h"
#include "console/console.h"
#include "game/lifecycle.h"
#include "game/run_notes.h"
#include "game/state.h"
#include "view/view.h"
#include "world/map.h"
#include "world/population.h"
#include "world/terrain.h"

// Things that open and close, four ids each from 28 on: closed and open in one orientation,
// then closed and open in the other. A lever-worked one has no latch of its own, but it can
// still be shut by hand; windows are never lever-worked.
struct Opening {
    const char* noLatch;  // refusal for a closed, switch-worked one; null when never refused
    const char* closeAction;
    const char* closedMessage;
};
// clang-format off
static const Opening openings[4] = {
    { "This portcullis is operated via a switch elsewhere.", "close the portcullis again",   "The portcullis is now closed."   },  // 28..31
    { nullptr,                                               "close the window again",       "The window is now closed."       },  // 32..35
    { "The door has no visible latch.",                      "close the door again",         "The door is now closed."         },  // 36..39
    { "The secret door has no visible latch.",               "close the secret door again",  "The secret door is now closed."  },  // 40..43
};
// clang-format on

// Lights, two ids each from 44 on: unlit, lit. Torches always answer to the hand; lamps on a
// lever never do, lit or not.
struct Light {
    const char* controlled;  // refusal for a switch-worked one; null when never refused
    const char* litMessage;
    const char* unlitMessage;
};
// clang-format off
static const Light lights[2] = {
    { nullptr,                             "The torch is now lit.",  "The torch is now unlit."  },  // 44, 45
    { "The lamp is controlled elsewhere.", "The lamp is now lit.",   "The lamp is now unlit."   },  // 46, 47
};
// clang-format on

static void toggleAsTurn(Point t, const char* message) {
    beginPlayerAction();
    toggleSquare(t);
    setStatusMessage(message);
    advanceTurn();
}

// Opening leaves a prompt naming the Ctrl key that closes it again: an open thing no longer
// bars a plain step, so a bump cannot close it.
static void openAsTurn(Point t, int dx, int dy, const char* closeAction) {
    beginPlayerAction();
    toggleSquare(t);
    setActionPrompt(dx, dy, closeAction);
    advanceTurn();
}

static void hailAsTurn(Captain& captain, int dx, int dy, const char* action) {
    beginPlayerAction();
    hailCaptain(captain);
    setActionPrompt(dx, dy, action);
    advanceTurn();
}

static void talkToCaptain(Captain& captain, int dx, int dy, bool confirmed) {
    if (uint32_t(game.loot) < totalLoot) {
        hailAsTurn(captain, dx, dy, "set sail once you have all the gold");
    } else if (!confirmed) {
        hailAsTurn(captain, dx, dy, "set sail and leave the city");
    } else {
        beginPlayerAction();
        showEndingScreen(game.spotted);
        game.allLit = true;
        game.showAll = true;
        game.gameOver = true;
        noteSailedAway();
    }
}

static void readSign(Point t) {
    const Sign* sign = findSign(t);
    if (!sign) return;
    showMessages = true;
    setStatusMessage("Reading the sign");
    clearPopups();
    addPopup(PopupKind::SignText, t, sign->text);
}

static void readNote(Point t) {
    if (!cellAt(t).lit && !game.allLit) {
        showMessages = true;
        clearPopups();
        setStatusMessage("It's too dark to read the note.");
        return;
    }
    const Note* note = findNote(t);
    if (!note) return;
    showMessages = true;
    clearPopups();
    setStatusMessage("Reading the note");
    addPopup(PopupKind::NoteText, t, note->text);
}

static void actOn(Point t, int dx, int dy, bool confirmed, const Lock* lock) {
    const Cell& cell = cellAt(t);
    const int32_t id = cell.terrain;
    if (id == Terrain::Water) {
        if (confirmed) {
            movePlayer(dx, dy, true);
        } else {
            setActionPrompt(dx, dy, "dive into the water");
        }
    } else if (isOpening(id)) {
        const Opening& o = openings[(id - Terrain::PortcullisClosed) / 4];
        if (isOpenOrLit(id)) {
            toggleAsTurn(t, o.closedMessage);
        } else if (o.noLatch && cell.switchControlled) {
            setStatusMessage(o.noLatch);
        } else if (lock) {
            startLockPicking(*lock);
        } else {
            openAsTurn(t, dx, dy, o.closeAction);
        }
    } else if (isLight(id)) {
        const Light& l = lights[(id - Terrain::TorchUnlit) / 2];
        if (l.controlled && cell.switchControlled) {
            setStatusMessage(l.controlled);
        } else {
            toggleAsTurn(t, isOpenOrLit(id) ? l.unlitMessage : l.litMessage);
        }
    } else if (id == Terrain::SwitchOff || id == Terrain::SwitchOn) {
        toggleAsTurn(t, "Flipped the switch.");
    } else if (id == Terrain::Sign) {
        readSign(t);
    } else if (id == Terrain::Note) {
        readNote(t);
    }
    // Ground, floors, walls, grilles, bushes, tables and chairs do nothing.
}

void interact(int dx, int dy, bool confirmed) {
    if (game.life <= 0) return;
    const Point t = game.player + Point{dx, dy};
    if (!inBounds(t)) return;
    // The Captain answers for himself; the square he stands on is left alone.
    if (Captain* captain = captainAt(t)) {
        talkToCaptain(*captain, dx, dy, confirmed);
        requestRedraw();
        return;
    }
    const Lock* lock = findLock(t, {dx, dy});
    actOn(t, dx, dy, confirmed, lock);
    requestRedraw();
}

void startLockPicking(const Lock& lock) {
    clearPopups();
    setStatusMessage("");
    game.lockBeingPicked = &lock;
    game.pickProgress = 0;
    game.pickAttempts = 0;
    requestRedraw();
}

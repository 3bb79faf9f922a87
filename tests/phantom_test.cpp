/*
 * Checks how a phantom walks its route, how it leaves others' paths alone and when it is drawn.
 * Each test lays out a small map, adds one phantom by its route, runs an update or draw pass, then
 * reads the result from phantomList, a guard or the drawn cell. Map, player and game flags are
 * shared globals, so the ground is laid before they are changed.
 */
#include <gtest/gtest.h>

#include <vector>

#include "actions/actions.h"
#include "sight/paths.h"
#include "tests/characters_fixture.h"

// The index moves on in the same turn as the next step, so no turn is lost at an end. On turn
// three the phantom stands on (3, 1): the index goes from 1 to 0 and it steps to (2, 1).
TEST(Phantom, WalksItsRouteOneStepATurnAndStartsItAgain) {
    drawnMap({"XXXXXX", ".....@", "XXXXXX"});
    addPhantom({{1, 1}, {3, 1}});
    const struct {
        Point position;
        int32_t routeIndex;
    } turns[] = {{{2, 1}, 1}, {{3, 1}, 1}, {{2, 1}, 0}, {{1, 1}, 0}, {{2, 1}, 1}};
    for (const auto& t : turns) {
        updatePhantoms();
        EXPECT_EQ(phantomList[0].position, t.position);
        EXPECT_EQ(phantomList[0].routeIndex, t.routeIndex);
    }
}

TEST(Phantom, StaysWhenThereIsNoStep) {
    // Row y counts up from the bottom line of the drawing, so (1, 2) is the walled-in gap and (0,
    // 0) lies on the open strip beside the player.
    drawnMap({"XXX", "X.X", "XXX", "..@"});
    addPhantom({{1, 2}, {0, 0}});
    updatePhantoms();
    EXPECT_EQ(phantomList[0].position, (Point{1, 2}));
    EXPECT_EQ(phantomList[0].target, (Point{0, 0}));
}

TEST(Phantom, StandsInNobodysWay) {
    openGround(7, 5, {5, 3});
    addPhantom({{2, 1}});
    // Anything in the way of the straight walk would make the way round by (2, 2) cheaper.
    EXPECT_EQ(stepToward({1, 1}, {3, 1}), (Point{1, 0}));
    EXPECT_FALSE(isStepBlocked({3, 1}, {2, 1}));
    EXPECT_FALSE(hasFixtureOrOccupant({2, 1}));
    Guard& guard = putGuard({1, 1});
    guard.route = {{1, 1}, {3, 1}};
    updateGuards();
    EXPECT_EQ(guard.position, (Point{2, 1}));
}

// Without showAll, direction follows the sign of lastMove times offset: (1, 0) and (-2, 2) give
// -2, behind, while (0, 3) gives 0 and stays hidden. showAll lifts the rules on direction, light
// and having been seen, but not those on adjacent squares or the view.
TEST(Phantom, IsGlimpsedOnlyOverTheShoulderInTheDark) {
    const struct {
        const char* name;
        Point lastMove, offset;
        bool seen, lit, allLit, showAll, inView;
        bool drawn;
    } cases[] = {
        {"behind, after a step east", {1, 0}, {-3, 0}, true, false, false, false, true, true},
        {"behind at an angle", {1, 0}, {-2, 2}, true, false, false, false, true, true},
        {"behind, after a diagonal step", {1, 1}, {0, -3}, true, false, false, false, true, true},
        {"after waiting", {0, 0}, {-3, 0}, true, false, false, false, true, false},
        {"square to the step", {1, 0}, {0, 3}, true, false, false, false, true, false},
        {"ahead", {1, 0}, {3, 0}, true, false, false, false, true, false},
        {"ahead, all shown", {1, 0}, {3, 0}, true, false, false, true, true, true},
        {"on a lit square", {1, 0}, {-3, 0}, true, true, false, false, true, false},
        {"on a lit square, all shown", {1, 0}, {-3, 0}, true, true, false, true, true, true},
        {"everything lit", {1, 0}, {-3, 0}, true, false, true, false, true, false},
        {"never seen", {1, 0}, {-3, 0}, false, false, false, false, true, false},
        {"never seen, all shown", {1, 0}, {-3, 0}, false, false, false, true, true, true},
        {"two behind", {1, 0}, {-2, 0}, true, false, false, false, true, true},
        {"right behind", {1, 0}, {-1, 0}, true, false, false, false, true, false},
        {"beside, all shown", {1, 0}, {-1, -1}, true, false, false, true, true, false},
        {"out of the view", {1, 0}, {-3, 0}, true, false, false, true, false, false},
    };
    for (const auto& c : cases) {
        openGround(20, 20, {10, 10});
        game.lastMove = c.lastMove;
        game.allLit = c.allLit;
        game.showAll = c.showAll;
        const Point at = game.player + c.offset;
        addPhantom({at});
        cellAt(at).seen = c.seen;
        cellAt(at).lit = c.lit;
        CellView view = cornerView();
        // The phantom stands in column 7, so this view ends one column short of it.
        if (!c.inView) setupCellView(view, 0, 0, 16 * 7, 16 * 20);  // columns 0 to 6
        drawPhantoms(view);
        const DrawnCell drawn = drawnAt(at);
        EXPECT_EQ(drawn.glyph, c.drawn ? 2 : -1) << c.name;
        if (c.drawn) {
            EXPECT_EQ(drawn.attribute, 0x08) << c.name;
        }
    }
}

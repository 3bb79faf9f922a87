// The characters in the state JSON: the guards, the Captain and the Phantoms with what decides
// their next turn.
#include "characters/characters_local.h"
#include "platform/headless/state_json.h"

// The names go into the JSON as they stand, so renaming one changes the output. Without a default
// case the compiler can warn about an enumerator that has no name here; a value outside the enum
// gives "?".
const char* guardStateName(GuardState state) {
    switch (state) {
        case GuardState::Patrolling:
            return "Patrolling";
        case GuardState::Watching:
            return "Watching";
        case GuardState::Listening:
            return "Listening";
        case GuardState::Chasing:
            return "Chasing";
        case GuardState::Investigating:
            return "Investigating";
        case GuardState::Searching:
            return "Searching";
        case GuardState::Fixing:
            return "Fixing";
    }
    return "?";
}

// What a guard and the Captain share.
template <typename Walker>
static Json walkerJson(const Walker& w) {
    // Json keeps its keys in insertion order, so the order of these assignments is the order in
    // the output.
    Json j;
    j["position"] = pointJson(w.position);
    j["state"] = guardStateName(w.state);
    j["target"] = pointJson(w.target);
    j["lastStep"] = pointJson(w.lastStep);
    j["counter"] = w.counter;
    j["routeIndex"] = w.routeIndex;
    j["spoke"] = w.spoke;
    j["heardNoise"] = w.heardNoise;
    return j;
}

void describeCharacters(Json& state) {
    // Made as arrays from the start, so that an empty list comes out as [] and not as null.
    Json guards = Json::array(), captains = Json::array(), phantoms = Json::array();
    for (const Guard& g : guardList) {
        Json j = walkerJson(g);
        j["alarmed"] = g.alarmed;
        guards.push_back(j);
    }
    for (const Captain& c : captainList) {
        Json j = walkerJson(c);
        j["greetCooldown"] = c.greetCooldown;
        captains.push_back(j);
    }
    // The braced key and value pairs become one object, pushed as a single element.
    for (const Phantom& p : phantomList)
        phantoms.push_back({{"position", pointJson(p.position)},
                            {"target", pointJson(p.target)},
                            {"routeIndex", p.routeIndex}});
    state["guards"] = guards;
    state["captains"] = captains;
    state["phantoms"] = phantoms;
}

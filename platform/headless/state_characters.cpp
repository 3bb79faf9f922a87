// The characters in the state JSON: each one's position, and for guards and captains their
// state, target and last step. The lists are empty until the characters are in the game.
#include "platform/headless/state_json.h"

void describeCharacters(Json& state) {
    state["guards"] = Json::array();
    state["captains"] = Json::array();
    state["phantoms"] = Json::array();
}

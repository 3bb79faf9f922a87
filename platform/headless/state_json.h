#pragma once
// The game after the last key and the picture it caused, as JSON.
#include <nlohmann/json.hpp>
#include <string>

#include "platform/headless/headless.h"

using Json = nlohmann::ordered_json;

Json describeState(const Frame& frame);
// One line per field, per list element and per map row, so that a changed state diffs well.
std::string formatState(const Json& state);
// The guards, the Captain and the Phantoms, added to state under their own keys.
void describeCharacters(Json& state);
enum class GuardState : int32_t;
const char* guardStateName(GuardState state);

// Each byte of a game text as the code point of the same number, in UTF-8.
std::string gameText(const std::string& bytes);
// The bottom cell row of the frame, one character per cell, the glyph code as its code point.
std::string statusLineOf(const Frame& frame);
Json pointJson(Point p);

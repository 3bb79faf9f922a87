// Runs and verdicts as the JSON the verifier prints and the HTTP API answers with.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "server/store.h"

// What the verifier prints: the verdict's fields, or {"refusal": ...}.
nlohmann::ordered_json verdictJson(const Verdict& verdict);
// The verdict from the verifier's line; refused with `problem` when the line is no verdict.
Verdict parseVerdict(const std::string& line, const std::string& problem);
// A run as the API shows it: id, name, status, submitted, then the verdict's fields once verified
// (spotted and assisted as booleans), or "error" with the refusal.
nlohmann::ordered_json entryJson(const RunEntry& entry);

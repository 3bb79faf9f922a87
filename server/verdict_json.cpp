/*
 * Converts verdicts to ordered JSON and back, and flattens a run with its verdict into one object.
 * parseVerdict looks for a refusal first, so a line that also holds other fields still counts as
 * refused. entryJson copies what verdictJson gives, so a field added there shows up in both.
 */
#include "server/verdict_json.h"

using Json = nlohmann::ordered_json;

Json verdictJson(const Verdict& v) {
    if (v.refused) return Json{{"refusal", v.refusal}};
    // A spotted count of 3 goes out as true and comes back from parseVerdict as 1.
    return Json{{"seed", v.seed},   {"outcome", v.outcome},     {"loot", v.loot},
                {"turns", v.turns}, {"livesLeft", v.livesLeft}, {"spotted", v.spotted != 0},
                {"keys", v.keys},   {"digest", v.digest},       {"assisted", v.assisted}};
}

Verdict parseVerdict(const std::string& line, const std::string& problem) {
    Verdict v;
    // With exceptions off, malformed text gives a discarded value, which is no object and so ends
    // in the refusal below.
    const Json j = Json::parse(line, nullptr, false);
    try {
        if (j.is_object() && j.contains("refusal")) {
            v.refused = true;
            v.refusal = j.at("refusal").get<std::string>();
            return v;
        }
        if (j.is_object()) {
            v.seed = j.at("seed").get<uint32_t>();
            v.outcome = j.at("outcome").get<std::string>();
            v.loot = j.at("loot").get<int32_t>();
            v.turns = j.at("turns").get<int32_t>();
            v.livesLeft = j.at("livesLeft").get<int32_t>();
            v.spotted = j.at("spotted").get<bool>() ? 1 : 0;
            v.keys = j.at("keys").get<int32_t>();
            v.digest = j.at("digest").get<std::string>();
            v.assisted = j.at("assisted").get<bool>();
            return v;
        }
    } catch (const Json::exception&) {
    }
    // Starts afresh, since `v` may be half filled when a field is missing or has the wrong type.
    Verdict failed;
    failed.refused = true;
    failed.refusal = problem;
    return failed;
}

Json entryJson(const RunEntry& e) {
    Json j{{"id", e.id}, {"name", e.name}, {"status", e.status}, {"submitted", e.submitted}};
    if (e.status == "refused") {
        j["error"] = e.verdict.refusal;
    } else if (e.status == "verified") {
        const Json verdict = verdictJson(e.verdict);
        for (auto& [key, value] : verdict.items()) j[key] = value;
    }
    return j;
}

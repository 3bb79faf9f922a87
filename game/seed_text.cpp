/*
 * Reads a decimal seed digit by digit, storing it only on success.
 */
#include "game/seed_text.h"

bool parseSeed(const char* text, uint32_t& seed) {
    if (!text || !*text) return false;
    uint64_t value = 0;
    for (const char* c = text; *c; ++c) {
        if (*c < '0' || *c > '9') return false;
        value = value * 10 + uint64_t(*c - '0');
        // Checked after each digit, so value cannot wrap 64 bits.
        if (value > UINT32_MAX) return false;
    }
    seed = uint32_t(value);
    return true;
}

#pragma once
// Seeds as the front ends' command lines and addresses give them.
#include <cstdint>

// Decimal digits only, from 0 to 4294967295; false, with seed untouched, for anything else.
bool parseSeed(const char* text, uint32_t& seed);

#pragma once
// The Unicode character that each code page 437 code shows; 0 for code 0.
#include <cstdint>

extern const uint16_t cp437Unicode[256];

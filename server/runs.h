// What the server decides about runs without a database: names, log hashes, the daily seed and
// the order of a board.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "server/store.h"

// 1 to 24 characters, each a letter, a digit, a space, '-' or '_'.
bool validName(const std::string& name);
std::string sha256Hex(const std::string& bytes);

// A date as "YYYY-MM-DD", checked to be a day of the calendar.
bool validDate(const std::string& date);
std::string todayUtc();
// The day's seed: the first four bytes of the SHA-256 of its "YYYY-MM-DD", big-endian. Every
// instance derives the same seed from the same date, and the seeds of days look unrelated.
uint32_t dailySeed(const std::string& date);

// True when a ranks above b: sailed away first, never spotted before spotted, then fewest turns;
// every other run below, by most loot, then fewest turns; the earlier submission breaks ties.
bool ranksAbove(const RunEntry& a, const RunEntry& b);
void rankBoard(std::vector<RunEntry>& runs);

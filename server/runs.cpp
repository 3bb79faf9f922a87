/*
 * Checks names and dates, hashes with SHA-256 and orders boards, keeping no state between calls.
 * The raw digest serves two ends: spelled as hex it is the public hash, and its first four bytes
 * make a day's seed. The board's order lives in one comparison, which the sort applies.
 */
#include "server/runs.h"

#include <openssl/evp.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <tuple>

bool validName(const std::string& name) {
    if (name.empty() || name.size() > 24) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' ||
               c == '-' || c == '_';
    });
}

static std::string sha256(const std::string& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_sha256(), nullptr);
    return std::string(reinterpret_cast<const char*>(digest), size);
}

std::string sha256Hex(const std::string& bytes) {
    static const char hex[] = "0123456789abcdef";
    std::string text;
    // Unsigned, so that a byte such as 0xAF gives the indexes 10 and 15, never a negative one.
    for (unsigned char c : sha256(bytes)) {
        text += hex[c >> 4];
        text += hex[c & 15];
    }
    return text;
}

bool validDate(const std::string& date) {
    using namespace std::chrono;
    if (date.size() != 10 || date[4] != '-' || date[7] != '-') return false;
    // With only digits left, stoi can't throw or accept a sign.
    for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (date[i] < '0' || date[i] > '9') return false;
    const year_month_day day{year(std::stoi(date.substr(0, 4))),
                             month(unsigned(std::stoi(date.substr(5, 2)))),
                             std::chrono::day(unsigned(std::stoi(date.substr(8, 2))))};
    // Turns down 2023-02-29, while 2024-02-29 passes.
    return day.ok();
}

std::string todayUtc() {
    using namespace std::chrono;
    const year_month_day day{floor<days>(system_clock::now())};
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", int(day.year()), unsigned(day.month()),
                  unsigned(day.day()));
    return text;
}

uint32_t dailySeed(const std::string& date) {
    const std::string digest = sha256(date);
    uint32_t seed = 0;
    // Bytes 12 34 56 78 in hex give 0x12345678; the cast keeps a byte above 127 from spreading
    // sign bits over the earlier ones.
    for (int i = 0; i < 4; ++i) seed = seed << 8 | static_cast<unsigned char>(digest[std::size_t(i)]);
    return seed;
}

bool ranksAbove(const RunEntry& a, const RunEntry& b) {
    const Verdict &x = a.verdict, &y = b.verdict;
    const bool aSailed = x.outcome == "sailed", bSailed = y.outcome == "sailed";
    if (aSailed != bSailed) return aSailed;
    if (aSailed) {
        // Only zero or not counts: unspotted in 900 turns beats spotted once in 400.
        if ((x.spotted != 0) != (y.spotted != 0)) return x.spotted == 0;
        if (x.turns != y.turns) return x.turns < y.turns;
    } else {
        if (x.loot != y.loot) return x.loot > y.loot;
        if (x.turns != y.turns) return x.turns < y.turns;
    }
    // Fixed-width UTC text sorts by time; the id separates runs of the same second.
    return std::tie(a.submitted, a.id) < std::tie(b.submitted, b.id);
}

void rankBoard(std::vector<RunEntry>& runs) { std::stable_sort(runs.begin(), runs.end(), ranksAbove); }

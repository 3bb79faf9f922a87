#pragma once
// The files dusklin-headless and dusklin-replay (its Windows twin) read and write alike.
#include <cstdint>
#include <string>

// Writes text to the file as it stands, no line ends rewritten; false when it could not.
bool writeText(const std::string& fileName, const std::string& text);

// Why a key log would not be played to its end: refused before it is opened when it is no
// regular file (kind says what it is), or cannot be opened or sized, or holds more than
// maxPlaybackBytes (size says how many).
enum class LogRefusal { none, notAFile, unreadable, tooLong };
struct LogCheck {
    LogRefusal refusal = LogRefusal::none;
    std::string kind;
    std::uintmax_t size = 0;
};
LogCheck checkPlaybackLog(const std::string& path);

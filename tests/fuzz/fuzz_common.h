#pragma once
// What both fuzz targets share: where a key log is written for playback, and playing one back
// to its end with the invariants after every key.
#include <cstddef>
#include <cstdint>
#include <string>

// A path of this process's own in the temporary folder, so parallel fuzz jobs do not collide.
std::string scratchLogPath(const char* name);
bool writeFile(const std::string& path, const uint8_t* data, std::size_t size);
// Plays the log at path from a fresh start as the headless program does, one neutral key per
// record until the playback ends; false when the log gives no playback.
bool playLogToItsEnd(const std::string& path, int64_t recordBytes);

#pragma once
// The files dusklin-headless and dusklin-replay (its Windows twin) read and write alike.
#include <string>

// Writes text to the file as it stands, no line ends rewritten; false when it could not.
bool writeText(const std::string& fileName, const std::string& text);

// Why a key log would not be played to its end, in one sentence naming it: it is no regular file
// (found before it is opened), cannot be opened or sized, holds more than maxPlaybackBytes, or
// is shorter than its header; empty when it plays back.
std::string playbackRefusal(const std::string& path);

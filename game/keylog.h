#pragma once
// Key logs: a seed and the key presses of a run, for playback and recording.
#include <cstdint>

// Opens path for playback and reads its header; true with the log's seed when it was opened.
bool openPlayback(const char* path, uint32_t& seed);
bool isPlayingBack();
// The key log step of the key handler: false when the press is consumed, otherwise vk and ctrl
// hold the key to dispatch.
bool keyLogStep(int& vk, bool& ctrl);
void closeKeyLogs();

#pragma once
// Key logs: the seed of a run's first game and its key presses, for playback and recording.
// A log is a 32-bit version (0) and a 32-bit seed, little-endian, then one byte per key press,
// preceded by ctrlMarker when Ctrl was held.
#include <cstdint>
#include <string>

constexpr int32_t keyLogVersion = 0;
constexpr int ctrlMarker = 17;  // VK_CONTROL, which is never logged as a key itself
constexpr int keyLogHeaderSize = 8;

// What path names when it is no file a log can be played from: "a folder", "a FIFO" (whose open
// would wait for a writer), "a device" (such as /dev/zero, which never ends), "a socket" or
// "not a regular file"; empty for a regular file or a name that is not there.
std::string unplayableFileKind(const char* path);
// Opens path for playback and reads its header; true with the log's seed when playback is on.
// A file that cannot be opened, is no regular file, or is shorter than its header, gives no
// playback.
bool openPlayback(const char* path, uint32_t& seed);
bool isPlayingBack();
// Bytes of the played log read so far, header included, or -1 without playback. A front end that
// records a replayed run takes the records read this way as the run's first keys.
long playbackOffset();
// What is wrong with path as a key log to play back, and what the game does about it, in one
// sentence for the player; empty when it plays back as it should. The sentence calls the log
// "the key log 'PATH'", or logName where the player knows it by another name.
std::string playbackProblem(const char* path);
std::string playbackProblem(const char* path, const std::string& logName);
// The largest key log played back by the headless program and the page: its header and a million
// key bytes, some minutes of turns.
constexpr long maxPlaybackKeyBytes = 1000000;
constexpr long maxPlaybackBytes = keyLogHeaderSize + maxPlaybackKeyBytes;
// The sentence for a log of that many bytes, named as playbackProblem names it, when it is more
// than those programs play back; empty when it is not.
std::string playbackSizeProblem(const std::string& name, unsigned long long size);
// Opens path for recording and writes the header with the seed of the run's first game.
// False when the file cannot be created, or path is a FIFO or a socket, whose open would wait
// for a reader that may never come.
bool startRecording(const char* path, uint32_t seed);
// Records on into the log at path after its first length bytes, which are kept; what follows
// them is cut off. False, as startRecording, when the file cannot be opened.
bool resumeRecording(const char* path, long length);
// Why the last startRecording failed, for the player: the system's reason, or what path was.
std::string recordingOpenProblem();
bool isRecording();
// True once after a key could not be written to the recording, with the error's errno; the
// rest of the run is then not recorded.
bool takeRecordingFailure(int& error);
// The key log step of the key handler: false when the press is consumed, otherwise vk and ctrl
// hold the key to dispatch.
bool keyLogStep(int& vk, bool& ctrl);
// The recording first, then the playback.
void closeKeyLogs();

#pragma once
// Frame capture: every painted frame to a numbered 24-bit bitmap file in the working directory.
#include <cstddef>
#include <cstdint>
#include <string>

extern bool frameCaptureOn;
extern int32_t captureCounter;

void toggleFrameCapture();
// "dusklin%04d.bmp" with the counter, which then advances; never reset during a run.
std::string nextCaptureFileName();
// pixels: rows bottom to top, each pixel blue, green, red, each row padded to a multiple of 4 bytes.
// Returns false when the file cannot be created; the frame is then skipped.
bool writeBitmapFile(const char* fileName, int width, int height, const uint8_t* pixels, std::size_t size);

struct Picture;
// A software-drawn frame to one bitmap file; the front ends without a screen to copy use this.
bool captureFrame(const Picture& picture, const char* fileName);

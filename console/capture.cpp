#include "console/capture.h"

bool frameCaptureOn = false;
int32_t captureCounter = 0;

void toggleFrameCapture() { frameCaptureOn = !frameCaptureOn; }

// File writing comes with frame capture.
std::string nextCaptureFileName() { return {}; }
bool writeBitmapFile(const char*, int, int, const uint8_t*, std::size_t) { return false; }

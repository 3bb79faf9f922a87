/*
 * Builds an uncompressed BMP file by hand: a 54-byte header filled through a moving pointer, then
 * the pixel rows exactly as supplied. captureFrame first has bitmapRows turn a picture into such
 * rows.
 */
#include "console/capture.h"

#include <cstdio>

#include "console/raster.h"

bool frameCaptureOn = false;
int32_t captureCounter = 0;

void toggleFrameCapture() { frameCaptureOn = !frameCaptureOn; }

std::string nextCaptureFileName() {
    char name[32];
    // Four digits are a minimum: 7 gives 0007, while 12345 keeps all five. Even the longest number
    // fits the 32 bytes.
    std::snprintf(name, sizeof name, "dusklin%04d.bmp", int(captureCounter));
    // Wraps instead of overflowing; two billion frames are not a concern, undefined behaviour is.
    captureCounter = int32_t(uint32_t(captureCounter) + 1u);
    return name;
}

namespace {

// Writes the low byte first, whatever the host's byte order, and leaves out just past it for the
// next field.
void put16(uint8_t*& out, uint32_t value) {
    *out++ = uint8_t(value);
    *out++ = uint8_t(value >> 8);
}

void put32(uint8_t*& out, uint32_t value) {
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

}  // namespace

bool writeBitmapFile(const char* fileName, int width, int height, const uint8_t* pixels, std::size_t size) {
    // The total size must fit the header's 32-bit field, hence the 54 taken off. Null pixels pass
    // only with size 0.
    if (!fileName || (size > 0 && !pixels) || size > 0xFFFFFFFFu - 54) return false;
    std::FILE* file = std::fopen(fileName, "wb");
    if (!file) return false;

    uint8_t header[54];
    uint8_t* out = header;
    // File header.
    *out++ = 'B';
    *out++ = 'M';
    put32(out, uint32_t(54 + size));
    put16(out, 0);
    put16(out, 0);
    put32(out, 54);
    // Info header: bottom-up rows (positive height), 24 bits, uncompressed.
    put32(out, 40);
    put32(out, uint32_t(width));
    put32(out, uint32_t(height));
    put16(out, 1);
    put16(out, 24);
    put32(out, 0);
    put32(out, uint32_t(size));
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);

    std::fwrite(header, 1, sizeof header, file);
    if (size > 0) std::fwrite(pixels, 1, size, file);
    std::fclose(file);
    return true;
}

bool captureFrame(const Picture& picture, const char* fileName) {
    const std::vector<uint8_t> rows = bitmapRows(picture);
    return writeBitmapFile(fileName, picture.width, picture.height, rows.data(), rows.size());
}

/*
 * Writes a picture to a PNG file and reads one back through libpng's simplified png_image
 * interface. Both directions use 8-bit RGB and a negative row stride, because a picture's rows run
 * bottom-up in memory while a PNG starts at the top. Each function opens and closes its own file
 * and reports through a PngResult, which pngResultText puts into words.
 */
#include "platform/common/png_file.h"

#include <png.h>

#include <cstdio>
#include <cstring>

// Keeps a damaged or hostile file from asking for gigabytes.
constexpr png_uint_32 largestSide = 16384;
// This is 67108864 pixels, about 201 MB at three bytes each. The side limit alone would let
// through 16384 x 16384, four times as many.
constexpr std::size_t largestPixels = std::size_t(64) << 20;

const char* pngResultText(PngResult result) {
    switch (result) {
        case PngResult::Ok:
            return "ok";
        case PngResult::CannotOpen:
            return "cannot open the file";
        case PngResult::NotPng:
            return "not a PNG file";
        case PngResult::Damaged:
            return "damaged PNG file";
        case PngResult::TooLarge:
            return "picture too large";
        case PngResult::CannotWrite:
            return "cannot write the file";
    }
    return "unknown";
}

PngResult writePng(const char* fileName, const Picture& picture) {
    // libpng gets rgb.data() without a length, so the size must match here: a 2 x 2 picture holds
    // exactly 12 bytes. Testing before fopen also leaves an existing file untouched when the
    // picture is unusable.
    if (picture.width <= 0 || picture.height <= 0 ||
        picture.rgb.size() != 3 * std::size_t(picture.width) * std::size_t(picture.height))
        return PngResult::CannotWrite;
    std::FILE* file = std::fopen(fileName, "wb");
    if (!file) return PngResult::CannotOpen;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(picture.width);
    image.height = png_uint_32(picture.height);
    image.format = PNG_FORMAT_RGB;
    // Our rows run bottom-up; a negative stride tells the writer to start from the last one.
    const png_int_32 stride = -png_int_32(3 * picture.width);
    const int ok = png_image_write_to_stdio(&image, file, 0, picture.rgb.data(), stride, nullptr);
    png_image_free(&image);
    // Closing flushes what is still buffered, so a full disk may show only here; Ok needs both
    // results.
    const bool closed = std::fclose(file) == 0;
    return ok && closed ? PngResult::Ok : PngResult::CannotWrite;
}

PngResult readPng(const char* fileName, Picture& picture) {
    picture = Picture{};
    std::FILE* file = std::fopen(fileName, "rb");
    if (!file) return PngResult::CannotOpen;
    png_byte signature[8];
    const bool isPng = std::fread(signature, 1, 8, file) == 8 && png_sig_cmp(signature, 0, 8) == 0;
    if (!isPng) {
        std::fclose(file);
        return PngResult::NotPng;
    }
    // libpng checks the signature itself, so it must start again from the first byte.
    std::rewind(file);

    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    PngResult result = PngResult::Damaged;
    if (png_image_begin_read_from_stdio(&image, file)) {
        if (image.width == 0 || image.height == 0 || image.width > largestSide ||
            image.height > largestSide || std::size_t(image.width) * image.height > largestPixels) {
            result = PngResult::TooLarge;
        } else {
            image.format = PNG_FORMAT_RGB;
            // Filled apart from picture, so that a file which breaks off halfway leaves picture
            // empty.
            Picture read;
            read.width = int32_t(image.width);
            read.height = int32_t(image.height);
            read.rgb.resize(PNG_IMAGE_SIZE(image));
            const png_int_32 stride = -png_int_32(PNG_IMAGE_ROW_STRIDE(image));
            if (png_image_finish_read(&image, nullptr, read.rgb.data(), stride, nullptr)) {
                picture = std::move(read);
                result = PngResult::Ok;
            }
        }
    }
    png_image_free(&image);
    std::fclose(file);
    return result;
}

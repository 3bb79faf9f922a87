#pragma once
// PNG files of pictures: written top row first as PNG wants, read back for comparisons.
#include "console/raster.h"

enum class PngResult { Ok, CannotOpen, NotPng, Damaged, TooLarge, CannotWrite };

const char* pngResultText(PngResult result);

// 8-bit RGB, no interlace.
PngResult writePng(const char* fileName, const Picture& picture);
// Any PNG, converted to 8-bit RGB (alpha composited on black). On failure the picture is empty.
PngResult readPng(const char* fileName, Picture& picture);

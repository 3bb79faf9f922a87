/*
 * Checks writing and reading of PNG files through Picture, whose rows run from the bottom up while
 * the file's run from the top down. The tests write generated pictures to a temporary directory
 * and read them back, or use libpng directly where our own reader and writer could share a
 * mistake. Broken files are made by cutting or patching the bytes of a good one, and each must
 * give its own result code and an emptied picture.
 */
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/common/png_file.h"
#include "tests/temp_dir.h"

namespace {

std::vector<uint8_t> readBytes(const std::string& path) {
    // Binary mode stops platforms such as Windows from translating line endings, which would
    // corrupt PNG data. A file that can't be opened yields an empty vector.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    // Opening this way replaces any earlier content, and the stream is flushed and closed on
    // return, so the file can be read straight afterwards.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Every pixel different, so a flipped or shifted row shows.
Picture gradient(int width, int height) {
    Picture p;
    clearPicture(p, width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Three bytes a pixel with no padding between rows: in a picture 5 wide, (2, 1) starts
            // at byte 3 * 7 = 21 and holds 81, 52, 5. Larger values wrap at 256, but red repeats
            // only after 32 columns and green after 128 rows, so pixels still differ at 16 by 16.
            uint8_t* c = &p.rgb[3 * std::size_t(y * width + x)];
            c[0] = uint8_t(40 * x + 1);
            c[1] = uint8_t(50 * y + 2);
            c[2] = uint8_t(x * y + 3);
        }
    return p;
}

}  // namespace

TEST(Png, RoundTripKeepsEveryPixel) {
    TempDir dir;
    // Rows of 3, 15 and 9 bytes are not multiples of four, so stray row padding would show.
    const struct { int width, height; } sizes[] = {{1, 1}, {5, 3}, {3, 7}};
    for (auto s : sizes) {
        const Picture picture = gradient(s.width, s.height);
        ASSERT_EQ(writePng(dir.file("round.png").c_str(), picture), PngResult::Ok);
        Picture back;
        ASSERT_EQ(readPng(dir.file("round.png").c_str(), back), PngResult::Ok);
        EXPECT_EQ(back.width, s.width);
        EXPECT_EQ(back.height, s.height);
        EXPECT_EQ(back.rgb, picture.rgb) << s.width << "x" << s.height;
    }
}

// A round trip can't tell whether reader and writer both have the rows upside down, so here libpng
// does the reading.
TEST(Png, FileStartsWithTheTopRow) {
    TempDir dir;
    const Picture picture = gradient(4, 3);
    ASSERT_EQ(writePng(dir.file("top.png").c_str(), picture), PngResult::Ok);
    // Decoded the ordinary way, top row first.
    png_image image;
    // libpng's simplified interface needs the structure zeroed and its version set before the
    // first call.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, dir.file("top.png").c_str()));
    // Set after the header is read, because that call fills in the file's own format, and before
    // PNG_IMAGE_SIZE, which depends on it: 4 * 3 pixels of 3 bytes make 36.
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> topDown(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, topDown.data(), 0, nullptr));
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(std::memcmp(&topDown[std::size_t(12 * row)], pixelAt(picture, 0, 2 - row), 12), 0) << row;
}

TEST(Png, GreyFilesReadAsRgb) {
    TempDir dir;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = 2;
    image.height = 1;
    image.format = PNG_FORMAT_GRAY;
    const uint8_t grey[2] = {17, 230};
    ASSERT_TRUE(png_image_write_to_file(&image, dir.file("grey.png").c_str(), 0, grey, 0, nullptr));
    Picture picture;
    ASSERT_EQ(readPng(dir.file("grey.png").c_str(), picture), PngResult::Ok);
    EXPECT_EQ(picture.rgb, (std::vector<uint8_t>{17, 17, 17, 230, 230, 230}));
}

namespace {

// A valid file with its header's width and height replaced, checksum fixed up.
std::vector<uint8_t> withSize(std::vector<uint8_t> png, uint32_t width, uint32_t height) {
    // Signature (8), IHDR length (4), "IHDR" (4), width, height, 5 more bytes, then the checksum.
    auto put = [&](std::size_t at, uint32_t v) {
        // PNG stores numbers with the high byte first: 20000 becomes 00 00 4E 20.
        for (int k = 0; k < 4; ++k) png[at + std::size_t(k)] = uint8_t(v >> (24 - 8 * k));
    };
    put(16, width);
    put(20, height);
    // Has to come after both put() calls, since the checksum covers the chunk type and its 13 data
    // bytes, 17 from offset 12. With a stale checksum the file would count as damaged and the size
    // limit would go untested.
    put(29, uint32_t(crc32(0, &png[12], 17)));
    return png;
}

}  // namespace

TEST(Png, BadFilesGiveClearResults) {
    TempDir dir;
    ASSERT_EQ(writePng(dir.file("good.png").c_str(), gradient(16, 16)), PngResult::Ok);
    const std::vector<uint8_t> good = readBytes(dir.file("good.png"));
    ASSERT_GT(good.size(), 60u);

    std::vector<uint8_t> badData = good;
    badData[good.size() - 20] ^= 0xFF;  // inside the image data or its checksum
    // A bare signature already counts as a PNG, only a damaged one. The 20000 by 1 case has few
    // pixels, so it shows that a single long side is enough to be refused.
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        PngResult result;
    } cases[] = {
        {"empty.png", {}, PngResult::NotPng},
        {"text.png", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}, PngResult::NotPng},
        {"signature.png", std::vector<uint8_t>(good.begin(), good.begin() + 8), PngResult::Damaged},
        {"half.png", std::vector<uint8_t>(good.begin(), good.begin() + std::ptrdiff_t(good.size() / 2)),
         PngResult::Damaged},
        {"data.png", badData, PngResult::Damaged},
        {"huge.png", withSize(good, 100000, 100000), PngResult::TooLarge},
        {"wide.png", withSize(good, 20000, 1), PngResult::TooLarge},
    };
    for (const auto& c : cases) {
        writeBytes(dir.file(c.name), c.bytes);
        // Starts out filled, so the checks below prove that a failed read empties the picture.
        Picture picture = gradient(2, 2);
        EXPECT_EQ(readPng(dir.file(c.name).c_str(), picture), c.result) << c.name;
        EXPECT_EQ(picture.width, 0) << c.name;
        EXPECT_TRUE(picture.rgb.empty()) << c.name;
    }
    Picture picture;
    EXPECT_EQ(readPng(dir.file("none.png").c_str(), picture), PngResult::CannotOpen);
    EXPECT_STRNE(pngResultText(PngResult::Damaged), pngResultText(PngResult::NotPng));
}

TEST(Png, WritingRefusesWhatItCannotWrite) {
    TempDir dir;
    Picture inconsistent = gradient(3, 3);
    // A 3 by 3 picture needs 27 bytes and now has 26.
    inconsistent.rgb.pop_back();
    EXPECT_EQ(writePng(dir.file("empty.png").c_str(), Picture{}), PngResult::CannotWrite);
    EXPECT_EQ(writePng(dir.file("short.png").c_str(), inconsistent), PngResult::CannotWrite);
    EXPECT_EQ(writePng(dir.file("no/such/dir.png").c_str(), gradient(2, 2)), PngResult::CannotOpen);
    // The refusal has to come before the file is created, so nothing is left behind.
    EXPECT_FALSE(std::filesystem::exists(dir.path / "short.png"));
}

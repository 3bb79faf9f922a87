#include "platform/common/window_scale.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

TEST(WindowScale, TheStartWindowFitsTheScreen) {
    const struct {
        int width, height, scale;
    } cases[] = {
        {800, 600, 1},   {1024, 768, 1},  {1920, 1080, 1}, {2047, 1600, 1},
        {2048, 1536, 2}, {2560, 1600, 2}, {3840, 2160, 2}, {3840, 2400, 3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(startScale(c.width, c.height), c.scale) << c.width << "x" << c.height;
}

TEST(WindowScale, TheGameKeepsItsSmallestSize) {
    const struct {
        int chosen, width, height, scale;
    } cases[] = {
        {1, 1024, 768, 1}, {2, 1024, 768, 1},  {3, 1920, 1080, 2}, {2, 1280, 960, 2},
        {3, 1280, 960, 2}, {4, 2048, 1536, 3}, {1, 0, 0, 1},       {5, 100, 100, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fittingScale(c.chosen, c.width, c.height), c.scale)
            << c.chosen << " at " << c.width << "x" << c.height;
}

TEST(WindowScale, TheGameFillsTheTopLeft) {
    const GameArea area = gameArea(2, 2049, 1537);
    EXPECT_EQ(area.scale, 2);
    EXPECT_EQ(area.width, 1024);
    EXPECT_EQ(area.height, 768);
    EXPECT_EQ(area.bottom, 1) << "the row left over is at the bottom";
    const GameArea small = gameArea(3, 800, 600);
    EXPECT_EQ(small.scale, 1);
    EXPECT_EQ(small.bottom, 0);
}

// Each game pixel is read from the centre of its square, into a bitmap's rows.
TEST(WindowScale, CapturedPixelsAreTheGamesOwn) {
    GameArea area;
    area.scale = 3;
    area.width = 2;
    area.height = 2;
    // A 6 x 6 screen, rows bottom first, with padding: every pixel is (x, y, 0) and each
    // square's centre is (x, y, 200).
    const std::size_t rowBytes = 6 * 3 + 2;
    std::vector<uint8_t> screen(rowBytes * 6, 0xEE);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) {
            uint8_t* p = &screen[std::size_t(y) * rowBytes + std::size_t(x) * 3];
            p[0] = uint8_t(x);
            p[1] = uint8_t(y);
            p[2] = x % 3 == 1 && y % 3 == 1 ? 200 : 0;
        }
    // Red first: out comes blue, green, red, the blue being the centre mark.
    const std::vector<uint8_t> expected = {200, 1, 1, 200, 1, 4, 0, 0,  // bottom row, 2 bytes padding
                                           200, 4, 1, 200, 4, 4, 0, 0};
    EXPECT_EQ(gamePixels(screen.data(), rowBytes, area, true), expected);
    const std::vector<uint8_t> asIs = {1, 1, 200, 4, 1, 200, 0, 0, 1, 4, 200, 4, 4, 200, 0, 0};
    EXPECT_EQ(gamePixels(screen.data(), rowBytes, area, false), asIs);
}

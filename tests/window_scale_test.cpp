#include "platform/common/window_scale.h"

#include <gtest/gtest.h>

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

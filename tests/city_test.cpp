#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tools/citycheck/citycheck.h"

static std::string readCity() {
    std::ifstream file(DUSKLIN_SOURCE_DIR "/world/city.txt", std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

static std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    return text;
}

TEST(City, TextPassesEveryCheck) {
    const std::string text = readCity();
    ASSERT_FALSE(text.empty()) << "world/city.txt could not be read";
    const std::vector<std::string> problems = checkCity(text);
    EXPECT_TRUE(problems.empty()) << problems.size() << " problems:\n" << joined(problems);
}

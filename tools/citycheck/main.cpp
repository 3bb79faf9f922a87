// dusklin-citycheck [path]: checks a city level text (by default the repository's own) and prints
// one line per problem.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include "tools/citycheck/citycheck.h"

int main(int argc, char** argv) {
    const std::string path = argc > 1 ? argv[1] : DUSKLIN_SOURCE_DIR "/world/city.txt";
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        std::cerr << path << ": cannot be read\n";
        return 2;
    }
    std::ostringstream text;
    text << file.rdbuf();
    const std::vector<std::string> problems = checkCity(text.str());
    for (const std::string& p : problems) std::cout << p << '\n';
    if (!problems.empty()) return 1;
    std::cout << "city.txt: all checks passed\n";
    return 0;
}

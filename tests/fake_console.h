#pragma once
// A console for unit tests: it records what the game asks of it.
#include <string>
#include <vector>

struct FakeConsole {
    int redraws = 0;
    int quits = 0;
    bool ctrlDown = false;
    int width = 1024, height = 768;
    std::string title;
    std::vector<std::string> debugLines;
};
extern FakeConsole fakeConsole;
void resetFakeConsole();

#include "tools/winplan/run_keys.h"

#include <fstream>

#include "console/vk.h"

const Point planSteps[8] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {-1, 1}, {-1, -1}, {1, -1}};

namespace {
constexpr Point keypadSteps[9] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {0, 0},
                                  {1, 0},   {-1, 1}, {0, 1},  {1, 1}};
}

int keypadKey(Point step) {
    for (int i = 0; i < 9; ++i)
        if (keypadSteps[i] == step) return VK_NUMPAD1 + i;
    return VK_NUMPAD5;
}

std::string keyName(const KeyRecord& key) {
    return std::string(key.ctrl ? "Ctrl+" : "") + "NUMPAD" + std::to_string(key.vk - VK_NUMPAD0);
}

bool parseKeyName(const std::string& word, KeyRecord& key) {
    const bool ctrl = word.rfind("Ctrl+", 0) == 0;
    const std::string name = ctrl ? word.substr(5) : word;
    if (name.size() != 7 || name.rfind("NUMPAD", 0) != 0 || name[6] < '0' || name[6] > '9') return false;
    key = {VK_NUMPAD0 + (name[6] - '0'), ctrl};
    return true;
}

bool readKeyNames(const char* path, std::vector<KeyRecord>& keys, std::string& bad) {
    std::ifstream in(path);
    if (!in) {
        bad = path;
        return false;
    }
    std::string word;
    while (in >> word) {
        KeyRecord key;
        if (!parseKeyName(word, key)) {
            bad = word;
            return false;
        }
        keys.push_back(key);
    }
    return true;
}

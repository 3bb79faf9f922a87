/*
 * Turns the text of key presses into virtual-key codes with a Ctrl flag, and back again.
 * parseKeyText splits a keys file into lines, drops the comments and hands each line to
 * parseKeyPresses, which passes its words to parseKeyPress; that strips a Ctrl+ prefix and
 * resolves the rest through keyCode. keyPressName goes the other way over the same table, so a
 * name added there is both read and written. No state is kept between calls, and a word that is no
 * key ends the parse with an empty optional.
 */
#include "platform/headless/keynames.h"

#include <cctype>
#include <sstream>

#include "console/vk.h"

namespace {

// Names are stored in upper case, because keyCode compares them exactly with a word that
// parseKeyPress has already raised. If two entries shared a code, keyPressName would write the
// earlier one.
struct KeyName {
    const char* name;
    int vk;
};

// The virtual-key names without their VK_ prefix; letters and digits are their own names.
// clang-format off
constexpr KeyName keyNames[] = {
    { "BACK",      VK_BACK },      { "TAB",       VK_TAB },       { "CLEAR",     VK_CLEAR },
    { "RETURN",    VK_RETURN },    { "SHIFT",     VK_SHIFT },     { "CONTROL",   VK_CONTROL },
    { "MENU",      VK_MENU },      { "PAUSE",     0x13 },         { "CAPITAL",   0x14 },
    { "ESCAPE",    VK_ESCAPE },    { "SPACE",     VK_SPACE },     { "PRIOR",     VK_PRIOR },
    { "NEXT",      VK_NEXT },      { "END",       VK_END },       { "HOME",      VK_HOME },
    { "LEFT",      VK_LEFT },      { "UP",        VK_UP },        { "RIGHT",     VK_RIGHT },
    { "DOWN",      VK_DOWN },      { "SELECT",    0x29 },         { "PRINT",     0x2A },
    { "EXECUTE",   0x2B },         { "SNAPSHOT",  0x2C },         { "INSERT",    VK_INSERT },
    { "DELETE",    VK_DELETE },    { "HELP",      0x2F },         { "LWIN",      VK_LWIN },
    { "RWIN",      VK_RWIN },      { "APPS",      VK_APPS },      { "SLEEP",     0x5F },
    { "NUMPAD0",   VK_NUMPAD0 },   { "NUMPAD1",   VK_NUMPAD1 },   { "NUMPAD2",   VK_NUMPAD2 },
    { "NUMPAD3",   VK_NUMPAD3 },   { "NUMPAD4",   VK_NUMPAD4 },   { "NUMPAD5",   VK_NUMPAD5 },
    { "NUMPAD6",   VK_NUMPAD6 },   { "NUMPAD7",   VK_NUMPAD7 },   { "NUMPAD8",   VK_NUMPAD8 },
    { "NUMPAD9",   VK_NUMPAD9 },   { "MULTIPLY",  VK_MULTIPLY },  { "ADD",       VK_ADD },
    { "SEPARATOR", VK_SEPARATOR }, { "SUBTRACT",  VK_SUBTRACT },  { "DECIMAL",   VK_DECIMAL },
    { "DIVIDE",    VK_DIVIDE },    { "NUMLOCK",   VK_NUMLOCK },   { "SCROLL",    VK_SCROLL },
    { "LSHIFT",    VK_LSHIFT },    { "RSHIFT",    VK_RSHIFT },    { "LCONTROL",  VK_LCONTROL },
    { "RCONTROL",  VK_RCONTROL },  { "LMENU",     VK_LMENU },     { "RMENU",     VK_RMENU },
};
// clang-format on

std::string upper(std::string s) {
    // toupper is undefined for a negative char, so bytes above 0x7F go through unsigned char
    // first.
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

bool allDigits(const std::string& s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// Expects an upper-case name. The forms are tried in turn: a single letter or digit is its own
// code ('A' is 65), then #NN, then F1 to F24, then the table. A lone "#" or "F123" fits no form
// and is not found in the table either.
std::optional<int> keyCode(const std::string& name) {
    if (name.size() == 1 && (std::isupper(static_cast<unsigned char>(name[0])) ||
                             std::isdigit(static_cast<unsigned char>(name[0]))))
        return name[0];
    if (name.size() > 1 && name[0] == '#') {
        const std::string digits = name.substr(1);
        // Key codes are bytes; a few digits are enough to tell, and keep stoi in range.
        if (!allDigits(digits) || digits.size() > 3) return std::nullopt;
        const int code = std::stoi(digits);
        if (code > 255) return std::nullopt;
        return code;
    }
    if (name.size() >= 2 && name.size() <= 3 && name[0] == 'F' && allDigits(name.substr(1))) {
        const int n = std::stoi(name.substr(1));
        // F12 gives 0x70 + 12 - 1 = 0x7B, while F0 and F25 are refused.
        if (n >= 1 && n <= 24) return VK_F1 + n - 1;
        return std::nullopt;
    }
    for (const KeyName& k : keyNames)
        if (name == k.name) return k.vk;
    return std::nullopt;
}

}  // namespace

std::optional<KeyPress> parseKeyPress(const std::string& word) {
    std::string name = upper(word);
    bool ctrl = false;
    // rfind from position 0 matches only at the start. One prefix is taken off, so "Ctrl+Ctrl+N"
    // leaves "CTRL+N", which is no key.
    if (name.rfind("CTRL+", 0) == 0) {
        ctrl = true;
        name = name.substr(5);
    }
    const std::optional<int> vk = keyCode(name);
    if (!vk) return std::nullopt;
    return KeyPress{*vk, ctrl};
}

std::optional<std::vector<KeyPress>> parseKeyPresses(const std::string& text, std::string& badWord) {
    std::vector<KeyPress> keys;
    std::istringstream words(text);
    std::string word;
    while (words >> word) {
        const std::optional<KeyPress> key = parseKeyPress(word);
        if (!key) {
            // The word is reported as it was typed, not in the upper case used for the lookup.
            badWord = word;
            return std::nullopt;
        }
        keys.push_back(*key);
    }
    return keys;
}

std::optional<std::vector<KeyPress>> parseKeyText(const std::string& text, std::string& badWord,
                                                  int& badLine) {
    std::vector<KeyPress> keys;
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        // Only a # at the start of a word can open a comment, so "Ctrl+#65" stays whole. "UP #65 #
        // go" gives UP and code 65; a comment that begins with a digit needs a space after its #.
        for (std::size_t at = line.find('#'); at != std::string::npos; at = line.find('#', at + 1)) {
            const bool startsWord = at == 0 || std::isspace(static_cast<unsigned char>(line[at - 1]));
            const bool rawCode =
                at + 1 < line.size() && std::isdigit(static_cast<unsigned char>(line[at + 1]));
            if (startsWord && !rawCode) {
                line.erase(at);
                break;
            }
        }
        const auto words = parseKeyPresses(line, badWord);
        if (!words) {
            badLine = number;
            return std::nullopt;
        }
        keys.insert(keys.end(), words->begin(), words->end());
    }
    return keys;
}

std::string keyPressName(const KeyPress& key) {
    std::string name;
    const int vk = key.vk;
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) {
        name = char(vk);
    } else if (vk >= VK_F1 && vk < VK_F1 + 24) {
        name = "F";
        name += std::to_string(vk - VK_F1 + 1);
    } else {
        name = "#";
        name += std::to_string(vk);
        for (const KeyName& k : keyNames)
            if (k.vk == vk) {
                name = k.name;
                break;
            }
    }
    return key.ctrl ? "Ctrl+" + name : name;
}

std::string printableText(const std::string& text, std::size_t maxShown) {
    static const char digits[] = "0123456789abcdef";
    std::string shown;
    for (const char c : text.substr(0, maxShown)) {
        const auto byte = static_cast<unsigned char>(c);
        // The backslash is escaped as well, so a shown \x1b always stands for the byte 0x1B and
        // never for those four characters in the text.
        if (byte >= 0x20 && byte < 0x7f && byte != '\\') {
            shown += c;
        } else {
            shown += "\\x";
            shown += digits[byte >> 4];
            shown += digits[byte & 15];
        }
    }
    if (text.size() > maxShown) shown += "...";
    return shown;
}

// Lines written on standard error (a recording that cannot be made or written, debug lines)
// would land in the middle of the picture; they are kept and told after the game.
#include <unistd.h>

#include <cstdio>

#include "platform/tty/shell.h"

static FILE* aside = nullptr;
static int saved = -1;

void holdMessages() {
    if (!isatty(STDERR_FILENO)) return;  // a file or a pipe takes them as they come
    std::fflush(stderr);
    aside = std::tmpfile();
    saved = aside ? dup(STDERR_FILENO) : -1;
    if (saved < 0 || dup2(fileno(aside), STDERR_FILENO) < 0) {
        if (saved >= 0) close(saved);
        if (aside) std::fclose(aside);
        aside = nullptr;
        saved = -1;
    }
}

void tellHeldMessages() {
    if (!aside) return;
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    std::rewind(aside);
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, aside)) > 0;)
        std::fwrite(buffer, 1, n, stderr);
    std::fclose(aside);
    aside = nullptr;
    saved = -1;
}

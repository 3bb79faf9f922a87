#pragma once
// The terminal front end's own state and steps, shared by its files.
#include <cstdint>
#include <optional>
#include <string>

// The run's recording, started once the first game exists.
void beginRun();
// While curses owns the screen, standard error, when it is the terminal too, is kept aside in a
// file: what the run says there (a recording that fails, debug lines) is told once the terminal
// is put back.
void holdMessages();
void tellHeldMessages();

// The smallest terminal the game's boxes and prompts fit in.
constexpr int minimumColumns = 64;
constexpr int minimumRows = 18;

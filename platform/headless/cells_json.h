#pragma once
// The last painted frame as the cells a terminal shows, for comparing with one and for bug reports.
#include <string>

#include "platform/headless/headless.h"

// {"columns": C, "rows": R, "cells": [row, ...]} with the top row first, each row an array of
// [glyph, foreground, background] with palette indices; one row per line.
std::string formatCells(const Frame& frame);

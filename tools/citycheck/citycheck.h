#pragma once
// Holds a city level text to everything the game expects of it: its shape, its character counts,
// the drawn excerpts and layout, the terrain of every placed square, the routes and the loot.
#include <string>
#include <vector>

// One line per problem, naming the row and column (design coordinates, from 1) where there is one.
// Empty when the text passes. Builds the level on the game's map and puts the map back afterwards.
std::vector<std::string> checkCity(const std::string& fileText);

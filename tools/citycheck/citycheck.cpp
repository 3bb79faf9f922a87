/*
 * Runs the text checks first, then, for a text of full size, the two checks that rebuild the
 * game's global map, which is saved before them and put back afterwards.
 */
#include "tools/citycheck/citycheck.h"

#include "tools/citycheck/citycheck_local.h"
#include "world/map.h"

std::vector<std::string> checkCity(const std::string& fileText) {
    Problems problems;
    const CityText text = splitCityText(fileText, problems);
    checkCharacterCounts(text, problems);
    checkExcerpts(text, problems);
    checkLayout(text, problems);
    if (!text.wellShaped) {
        problems.add("the map checks wait until the text is 43 lines of 98 characters");
        return problems.lines;
    }
    const Map saved = map;
    checkPlacedSquares(text, problems);
    checkReachability(text, problems);
    map = saved;
    return problems.lines;
}

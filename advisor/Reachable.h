#pragma once
// Which moments a game can come to. The solver's tables cover more than a
// game reaches (any score from -1500 up with any farkle count, any round
// total with any number of dice); these checks say whether real play gets
// there: the rounds before this one each bank at least 300 or farkle, and
// the rows of this round were set aside from its throws one after another.
#include "advisor/Advice.h"

namespace rb::advisor {

// Throws std::invalid_argument, in one line naming what is possible, unless
// some game starts round `situation.round + 1` with that game score and
// farkle count. The situation must pass checkSituation.
void checkReachable(const GameSituation& situation);

// Throws std::invalid_argument, in one line, unless some round holds the
// round total `total` (a multiple of 50 from 0 up) with `dice` (1 to 6) to
// throw next: six at the round's start and after a board emptied with every
// die counting, otherwise the dice not yet set aside.
void checkReachable(int total, int dice);

}  // namespace rb::advisor
